#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

// The window's child control of that type and object name. A missing one
// stops the test at once with its name, rather than crashing later on a null
// pointer.
template <typename T>
T* RequireControl(const QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no control %s", name);
    return found;
}

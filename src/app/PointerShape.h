#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows a mouse pointer shape over the whole application for one scope and
// always puts the previous one back, however the scope is left.
class PointerShape final
{
public:
    explicit PointerShape(Qt::CursorShape shape)
    {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~PointerShape() { QGuiApplication::restoreOverrideCursor(); }
    PointerShape(const PointerShape&) = delete;
    PointerShape& operator=(const PointerShape&) = delete;
};

#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

// Ends the program once its top-level window is on screen and painted: the
// end of start-up as a user sees it. The start-up probes measure the whole
// process from outside, so the time and peak memory they report are those
// of a start that stops at the first picture.
class QuitWhenShown final : public QObject
{
public:
    explicit QuitWhenShown(QWidget& window) : QObject(&window), m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first paint of an exposed window is what reaches the screen;
        // quitting from the next turn of the loop lets it be flushed.
        if (watched == &m_window && event->type() == QEvent::Paint && !m_quitting &&
            m_window.windowHandle() && m_window.windowHandle()->isExposed()) {
            m_quitting = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_quitting = false;
};

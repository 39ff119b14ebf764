#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// What a message box showed before a test closed it.
struct MessageBoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // captions as shown, without their mnemonic '&'
    int shownLines = 0;  // lines of text as the box lays them out
};

// A button's caption as the user reads it.
inline QString ShownCaption(const QAbstractButton* button)
{
    return button->text().remove(QLatin1Char('&'));
}

// Reads a message box and closes it with a real click on its first button;
// any other modal widget is just closed.
inline MessageBoxSeen ReadAndCloseMessageBox(QWidget* widget)
{
    MessageBoxSeen seen;
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || box->buttons().isEmpty()) {
        seen.title = QStringLiteral("not a message box: ") + widget->metaObject()->className();
        widget->close();
        return seen;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        seen.shownLines = label->sizeHint().height() / label->fontMetrics().lineSpacing();
    for (const QAbstractButton* button : box->buttons())
        seen.buttons << ShownCaption(button);
    QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
    return seen;
}

// Polls for modal widgets while it lives and hands each new one, in order, to
// the next action. A modal widget that no action expects is read, recorded
// and closed, so a test never hangs on a box it did not foresee. Menus (popup
// widgets) are handed over too when the driver is asked to watch them.
//
// The driver waits for what it expects for a bounded time only: once the
// bound has passed with an action still waiting for its widget, or with a
// widget it handed over still open, it gives up, closes whatever modal widget
// or menu is open so that the call blocked in it returns, and says so in
// timedOut(). A test then fails on its own checks instead of hanging until
// the suite's time-out.
class ModalDriver final : public QObject
{
public:
    using Action = std::function<void(QWidget*)>;

    enum class Watch
    {
        ModalWidgets,
        ModalWidgetsAndMenus,
    };

    static constexpr int DefaultBoundMs = 60000;

    explicit ModalDriver(QList<Action> actions = {}, Watch watch = Watch::ModalWidgets,
                         int boundMs = DefaultBoundMs)
        : m_actions(std::move(actions)), m_watch(watch), m_deadline(boundMs)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    QList<MessageBoxSeen> unexpected;
    int handled() const { return m_next; }
    bool timedOut() const { return m_timedOut; }

private:
    QWidget* openWidget() const
    {
        QWidget* widget = nullptr;
        if (m_watch == Watch::ModalWidgetsAndMenus)
            widget = QApplication::activePopupWidget();
        return widget ? widget : QApplication::activeModalWidget();
    }

    void poll()
    {
        if (m_deadline.hasExpired()) {
            const bool waiting = m_next < m_actions.size();
            const bool stillOpen = m_current && m_current->isVisible();
            if (waiting || stillOpen)
                giveUp();
            return;
        }
        QWidget* widget = openWidget();
        if (!widget || widget == m_current || !widget->isVisible())
            return;
        m_current = widget;
        if (m_next < m_actions.size())
            m_actions.at(m_next++)(widget);
        else
            unexpected << ReadAndCloseMessageBox(widget);
    }

    void giveUp()
    {
        m_timedOut = true;
        m_timer.stop();
        // Innermost first; a widget that refuses to close ends the attempt.
        for (int i = 0; i < 16; ++i) {
            QWidget* open = QApplication::activePopupWidget();
            if (!open)
                open = QApplication::activeModalWidget();
            if (!open || !open->close())
                break;
        }
    }

    QList<Action> m_actions;
    Watch m_watch;
    QDeadlineTimer m_deadline;
    int m_next = 0;
    bool m_timedOut = false;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

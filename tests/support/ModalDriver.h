#pragma once

#include <QAbstractButton>
#include <QApplication>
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
// and closed, so a test never hangs on a box it did not foresee.
class ModalDriver final : public QObject
{
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalDriver(QList<Action> actions = {}) : m_actions(std::move(actions))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    QList<MessageBoxSeen> unexpected;
    int handled() const { return m_next; }

private:
    void poll()
    {
        QWidget* widget = QApplication::activeModalWidget();
        if (!widget || widget == m_current || !widget->isVisible())
            return;
        m_current = widget;
        if (m_next < m_actions.size())
            m_actions.at(m_next++)(widget);
        else
            unexpected << ReadAndCloseMessageBox(widget);
    }

    QList<Action> m_actions;
    int m_next = 0;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

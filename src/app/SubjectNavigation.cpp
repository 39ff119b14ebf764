#include "SubjectNavigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>

SubjectNavigation::SubjectNavigation(QWidget& window, QAbstractButton& back,
                                     QAbstractButton& forward)
    : QObject(&window), m_window(window), m_back(back), m_forward(forward)
{
    m_back.setToolTip(QStringLiteral("Indietro (Alt+Freccia sinistra)"));
    m_forward.setToolTip(QStringLiteral("Avanti (Alt+Freccia destra)"));
    connect(&m_back, &QAbstractButton::clicked, this, &SubjectNavigation::requestBack);
    connect(&m_forward, &QAbstractButton::clicked, this, &SubjectNavigation::requestForward);

    // Alt+Left and Alt+Right wherever the keyboard is in the window; the
    // desktop's own Back and Forward keys too.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, &m_window);
        connect(shortcut, &QShortcut::activated, this, &SubjectNavigation::requestBack);
    }
    for (const QKeySequence& keys :
         {QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)}) {
        auto* shortcut = new QShortcut(keys, &m_window);
        connect(shortcut, &QShortcut::activated, this, &SubjectNavigation::requestForward);
    }
    // The mouse's side buttons go to whatever control lies under the
    // pointer, which may keep them: they are caught on their way there.
    qApp->installEventFilter(this);
    setOpen(false, false);
}

void SubjectNavigation::setOpen(bool back, bool forward)
{
    m_back.setEnabled(back);
    m_forward.setEnabled(forward);
}

void SubjectNavigation::requestBack()
{
    if (m_back.isEnabled())
        emit backRequested();
}

void SubjectNavigation::requestForward()
{
    if (m_forward.isEnabled())
        emit forwardRequested();
}

bool SubjectNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_window || !widget->isEnabled())
        return false;
    // One step per click: on its release, as a click ends; the press is
    // kept from the control so that nothing else reads it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() == Qt::BackButton)
            requestBack();
        else
            requestForward();
    }
    return true;
}

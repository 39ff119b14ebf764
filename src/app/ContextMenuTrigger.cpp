/*
 * Filters a view and its viewport to turn right-clicks and menu-key presses into one requested
 * signal, carrying a model index and a global position. Key presses are watched on the view
 * itself; mouse context-menu events are answered from the viewport. Every context-menu event that
 * reaches either is consumed. Those with a keyboard reason emit nothing, because the key press has
 * already emitted.
 */
#include "ContextMenuTrigger.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>

// The view is the parent, so the trigger is destroyed together with the view.
ContextMenuTrigger::ContextMenuTrigger(QAbstractItemView* view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

QPoint ContextMenuTrigger::KeyboardMenuPosition(const QAbstractItemView& view)
{
    // Below the start of the current cell, where the eye already is.
    const QRect cell = view.visualRect(view.currentIndex());
    const QRect room = view.viewport()->rect();
    // For example, a cell at (10,40) sized 100×20 gives the point (20,59): left plus half the
    // height, and the bottom row. An invalid current index, or a cell scrolled out of sight, gives
    // the viewport's centre instead.
    const QPoint at = cell.isValid() && room.intersects(cell)
                          ? QPoint(cell.left() + cell.height() / 2, cell.bottom())
                          : room.center();
    return view.viewport()->mapToGlobal(at);
}

bool ContextMenuTrigger::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_view) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out so it does not make an otherwise plain key press count as
        // modified.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool menuKey = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
        if (menuKey || shiftF10) {
            emit requested(m_view->currentIndex(), KeyboardMenuPosition(*m_view));
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               (watched == m_view || watched == m_view->viewport())) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // The keyboard's request has been answered by its key press.
        if (menu->reason() != QContextMenuEvent::Keyboard && watched == m_view->viewport())
            emit requested(m_view->indexAt(menu->pos()), menu->globalPos());
        // The event is consumed even on the view, where nothing is emitted, so the view's own
        // handling never opens a second menu.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

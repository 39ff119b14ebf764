#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>

class QAbstractItemView;

// One way to ask for a cell's context menu, from the mouse or the keyboard:
// the right button on a cell; the menu key or Shift+F10 on the current
// cell. The view's own context-menu events are taken here, so a platform
// that turns the menu key into such an event as well never opens two menus.
class ContextMenuTrigger final : public QObject
{
    Q_OBJECT
public:
    // Watches the view and lives as long as it.
    explicit ContextMenuTrigger(QAbstractItemView* view);

    // Where a menu asked for from the keyboard opens: at the start of the
    // current cell's lower edge, or in the middle of the view.
    static QPoint KeyboardMenuPosition(const QAbstractItemView& view);

signals:
    // index: the cell under the mouse, or the current cell (either maybe
    // invalid), in the view's own model, which may be a proxy's.
    void requested(const QModelIndex& index, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
};

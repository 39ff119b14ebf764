/*
 * Paints a cell in layers: the style's panel over the whole cell, the item inside a rectangle
 * narrowed by the cell padding, then solid grid lines over the right and bottom edges. sizeHint
 * adds the same padding and line width to the base size. isTextCut repeats the style's text layout
 * so that helpEvent adds the full text to the tooltip only when the cell cuts it.
 */
#include "GridItemDelegate.h"

#include "GridText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

GridItemDelegate::GridItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // Drawn on the full rectangle, so background and selection fill the padding too.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem inner = opt;
    inner.rect.adjust(m_look.cellPadding, 0, -m_look.cellPadding, 0);
    style->drawControl(QStyle::CE_ItemViewItem, &inner, painter, widget);

    if (m_look.lineWidth > 0 && m_look.lineColor.isValid()) {
        const QRect r = opt.rect;
        // The line is capped by the cell's size: a 3-pixel line in a 2-pixel-wide cell is drawn 2
        // pixels wide.
        const int w = std::min(m_look.lineWidth, std::max(r.width(), 1));
        const int h = std::min(m_look.lineWidth, std::max(r.height(), 1));
        painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), m_look.lineColor);
        painter->fillRect(QRect(r.left(), r.bottom() - h + 1, r.width(), h), m_look.lineColor);
    }
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The height never drops below 1: a 16-pixel row with rowPadding -20 and a 1-pixel line gives
    // 16 - 20 + 1 = -3, so 1.
    return QSize(base.width() + 2 * m_look.cellPadding + m_look.lineWidth,
                 std::max(base.height() + m_look.rowPadding + m_look.lineWidth, 1));
}

bool GridItemDelegate::isTextCut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.text.isEmpty())
        return false;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style lays the text out in when it draws the cell.
    opt.rect.adjust(m_look.cellPadding, 0, -m_look.cellPadding, 0);
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Each side loses the focus frame's margin plus one pixel before the text is measured.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    const QRect room = textRect.adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(opt.font);
    // Wrapped text is laid out at the room's width on an unbounded height; it is cut when wider
    // (an unbreakable word) or taller than the room.
    if (opt.features & QStyleOptionViewItem::WrapText) {
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, opt.text);
        return needed.width() > room.width() || needed.height() > room.height();
    }
    // The delegate hands line breaks to the style as line separators.
    const QStringList lines =
        QString(opt.text).replace(QChar::LineSeparator, QLatin1Char('\n')).split(QLatin1Char('\n'));
    // Several lines are cut when their total height exceeds the room; any line is cut when too
    // wide.
    if (lines.size() > 1 && lines.size() * metrics.height() > room.height())
        return true;
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > room.width())
            return true;
    }
    return false;
}

bool GridItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The whole text when the cell cuts it, then the cell's note, if any.
    QStringList parts;
    if (isTextCut(option, index))
        parts << index.data(Qt::DisplayRole).toString();
    const QString note = index.data(Qt::ToolTipRole).toString();
    if (!note.isEmpty())
        parts << note;
    // With nothing to show, any open tooltip is hidden and the event is consumed.
    if (parts.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tooltip closes once the mouse leaves the cell's rectangle.
    QToolTip::showText(event->globalPos(), GridText::ToolTip(parts.join(QLatin1Char('\n'))),
                       view->viewport(), option.rect);
    return true;
}

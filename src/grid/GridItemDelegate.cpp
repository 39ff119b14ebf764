#include "GridItemDelegate.h"

#include <QApplication>
#include <QPainter>

GridItemDelegate::GridItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QStyleOptionViewItem inner = opt;
    inner.rect.adjust(m_look.cellPadding, 0, -m_look.cellPadding, 0);
    style->drawControl(QStyle::CE_ItemViewItem, &inner, painter, widget);

    if (m_look.lineWidth > 0 && m_look.lineColor.isValid()) {
        const QRect r = opt.rect;
        const int w = std::min(m_look.lineWidth, std::max(r.width(), 1));
        const int h = std::min(m_look.lineWidth, std::max(r.height(), 1));
        painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), m_look.lineColor);
        painter->fillRect(QRect(r.left(), r.bottom() - h + 1, r.width(), h), m_look.lineColor);
    }
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return base +
           QSize(2 * m_look.cellPadding + m_look.lineWidth, m_look.rowPadding + m_look.lineWidth);
}

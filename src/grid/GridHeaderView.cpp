#include "GridHeaderView.h"

#include <QPainter>

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GridHeaderView::setLineColor(const QColor& color)
{
    if (color == m_lineColor)
        return;
    m_lineColor = color;
    viewport()->update();
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!m_lineColor.isValid() || !rect.isValid())
        return;
    painter->save();
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), m_lineColor);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), m_lineColor);
    painter->restore();
}

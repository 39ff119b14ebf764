#pragma once

#include <QColor>
#include <QHeaderView>

// The title row of a grid: the style's header sections with lines of the
// grid's own colour along their right and bottom edges.
class GridHeaderView final : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    void setLineColor(const QColor& color);
    QColor lineColor() const { return m_lineColor; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor m_lineColor;
};

#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws a grid cell: its background over the whole cell, its text inset by
// the cell padding, and the grid lines on its right and bottom edges. A text
// longer than its cell ends in "…"; the cell's tooltip then shows it whole,
// followed by the cell's note (Qt::ToolTipRole) when it has one. Both are
// shown as plain text.
class GridItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Look
    {
        QColor lineColor;
        int lineWidth = 1;   // pixels; 0 draws no lines
        int cellPadding = 0; // pixels left and right of the text
        int rowPadding = 0;  // pixels added to the row height; negative takes them off
    };

    explicit GridItemDelegate(QObject* parent = nullptr);

    void setLook(const Look& look) { m_look = look; }
    const Look& look() const { return m_look; }

    // True when the cell, drawn in option's rectangle, cannot show all of
    // its text.
    bool isTextCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    Look m_look;
};

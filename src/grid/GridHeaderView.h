#pragma once

#include <QColor>
#include <QHeaderView>

class QStyleOptionHeaderV2;

// The title row of a grid: the style's header sections with lines of the
// grid's own colour along their right and bottom edges.
//
// A title longer than its section breaks into lines at its blanks and at
// its line breaks, as many as the row's height holds; what still does not
// fit ends in "…", and the section's tooltip then shows the whole title.
class GridHeaderView final : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    void setLineColor(const QColor& color);
    QColor lineColor() const { return m_lineColor; }

    // The row's height in pixels; 0 or less fits the titles on one line.
    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }

    // The title as the section shows it, lines joined by "\n"; cut is set
    // when part of the title could not be shown.
    QString shownText(int logicalIndex, bool* cut = nullptr) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    bool viewportEvent(QEvent* event) override;

private:
    // The style option of a section in rect, its title fitted to the room
    // the style gives the label.
    void sectionOption(QStyleOptionHeaderV2* option, const QRect& rect, int logicalIndex,
                       bool* cut) const;
    QRect sectionRect(int logicalIndex) const;

    QColor m_lineColor;
    int m_rowHeight = 0;
};

#include "Library.h"

#include "TextGrid.h"

#include <QColor>
#include <QPalette>

namespace {

const QString kStyledMarker = QStringLiteral("1");

} // namespace

namespace Library {

// The settings go on in a fixed order, the font before the outline indent;
// the marker comes last, so a grid that failed half-way is styled again.
void ApplyOwnedGridStyle(TextGrid& grid)
{
    if (grid.tag() == kStyledMarker)
        return;
    grid.setSetting(GridSetting::AlternateRows, false);
    grid.setBackColor(QColor(234, 232, 238));
    grid.setSetting(GridSetting::AlternateRowColor, QColor(255, 255, 255));
    grid.setSetting(GridSetting::GridLineColor, QColor(212, 212, 208));
    grid.setForeColor(QColor(0, 51, 153));
    grid.setSetting(GridSetting::RowPadding, 1);
    // The system's button shadow, looked up in the palette when drawn.
    grid.setSetting(GridSetting::FixedLineColor, QVariant::fromValue(QPalette::Dark));
    grid.setSetting(GridSetting::SelectionBackColor, QColor(153, 255, 255));
    grid.setSetting(GridSetting::SelectionForeColor, QColor(0, 51, 153));
    grid.setFontFamily(QStringLiteral("Tahoma"));
    grid.setSetting(GridSetting::WordWrap, false);
    grid.setFontPointSize(8.25);
    grid.setSetting(GridSetting::OutlineIndent, 12);
    grid.setSetting(GridSetting::AnimateOutline, false);
    grid.setSetting(GridSetting::GridLineWidth, 1);
    grid.setSetting(GridSetting::CellPadding, 4);
    grid.setSetting(GridSetting::SelectionMode, 1);
    grid.setSetting(GridSetting::OutlineLines, 0);
    grid.setSetting(GridSetting::CellAlignment, 5);
    grid.setTag(kStyledMarker);
}

void ApplyPedigreeGridStyle(TextGrid& grid)
{
    if (grid.tag() == kStyledMarker)
        return;
    grid.setSetting(GridSetting::AlternateRows, false);
    grid.setSetting(GridSetting::GridLineColor, QColor(204, 204, 204));
    grid.setSetting(GridSetting::RowPadding, 6);
    grid.setSetting(GridSetting::OutlineIndent, 12);
    grid.setSetting(GridSetting::AnimateOutline, false);
    grid.setSetting(GridSetting::GridLineWidth, 1);
    grid.setSetting(GridSetting::CellPadding, 4);
    grid.setSetting(GridSetting::SelectionMode, 0);
    grid.setSetting(GridSetting::OutlineLines, 0);
    grid.setSetting(GridSetting::CellAlignment, 0);
    grid.setTag(kStyledMarker);
}

} // namespace Library

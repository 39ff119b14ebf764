#pragma once

// The numbered further display settings of a grid. Each number has one role,
// the same in every grid; docs/architecture.md (section "Grid settings")
// lists what each one does on screen. GridLook holds them; TextGridView gives
// them their effect.
enum class GridSetting : int
{
    AlternateRows = 1,      // on/off: stripe every other data row
    AlternateRowColor = 2,  // colour of the stripes
    GridLineColor = 3,      // colour of the lines between cells
    RowPadding = 4,         // number: extra pixels added to each row's height
    FixedLineColor = 5,     // colour of the lines around the fixed (title) row
    SelectionBackColor = 6, // colour: background of selected cells
    SelectionForeColor = 7, // colour: text of selected cells
    WordWrap = 8,           // on/off: wrap long texts inside their cell
    OutlineIndent = 9,      // number: pixels of indentation per outline level
    AnimateOutline = 10,    // on/off: animate expanding and collapsing nodes
    GridLineWidth = 11,     // number: width of the lines between cells, pixels (0 = none)
    CellPadding = 12,       // number: pixels of space left and right of a cell's text
    SelectionMode = 13,     // number: 0 = one cell, 1 = whole row
    OutlineLines = 14,      // number: 0 = no tree lines, 1 = solid, 2 = dotted
    CellAlignment = 15,     // number: 0 = general, 1..9 = left/centre/right x top/centre/bottom
};

inline constexpr int GridSettingCount = 15; // the highest number

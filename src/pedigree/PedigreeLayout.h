#pragma once

class TextGrid;

// Layout of the pedigree grid (fg) and the index panel below it (fg2).
namespace PedigreeLayout {

// Columns of the pedigree grid.
enum PedigreeColumn : int
{
    ColRelation = 0, // relation label; the tree column
    ColPosition = 1, // pedigree position, zero width
    ColCountry = 2,  // "Sigla"
    ColNumber = 3,   // "Matricola"
    ColName = 4,
    ColBirth = 5,
    ColBreed = 6,
    ColBook = 7,
    ColIrcm = 8,
};
inline constexpr int PedigreeColumnCount = 9;
inline constexpr int PanelRowCount = 13;
inline constexpr int PanelColumnCount = 10;

// The cell of the index panel whose caption depends on the subject's breed.
inline constexpr int UdderCaptionRow = 7;
inline constexpr int UdderCaptionColumn = 0;
inline constexpr char UdderCaption[] = "Indice mammella";
inline constexpr char FightingCaption[] = "Indice combattivit\u00e0";

// What the grids are before the window loads: fonts, the title row of fg,
// the 13 x 10 sheet of fg2.
void DesignPedigreeGrid(TextGrid& fg);
void DesignIndexPanel(TextGrid& fg2);

// Start-up configuration of fg: only the title row, nine columns, and its
// display settings. Runs before LayoutPedigreeGrids and the pedigree preset.
void ConfigurePedigreeGrid(TextGrid& fg);

// Titles, widths and settings of fg; static labels, emphasis, colours and
// widths of fg2. Adds and removes no rows and leaves fg2's value cells alone,
// except that the identifier and name cells of row 0 are emptied.
void LayoutPedigreeGrids(TextGrid& fg, TextGrid& fg2);

// The four steps above in the window's order: two grids ready for a query
// run without the window (tests, benchmarks, fuzz targets).
void SetUpPedigreeGrids(TextGrid& fg, TextGrid& fg2);

} // namespace PedigreeLayout

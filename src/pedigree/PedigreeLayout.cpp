#include "PedigreeLayout.h"

#include "TextGrid.h"

#include <QColor>

#include <array>
#include <iterator>

namespace PedigreeLayout {

namespace {

struct Column
{
    const char* title;
    int width; // twips
};

constexpr Column PedigreeColumns[PedigreeColumnCount] = {
    {"Relazione", 3300}, {"NN", 0},      {"Sigla", 885},  {"Matricola", 2200}, {"Nome", 1800},
    {"Nasc.", 1900},     {"Razza", 900}, {"Libro", 1100}, {"IRCM", 1470},
};

struct Label
{
    int row;
    int column;
    const char* text;
};

// The static texts of the index panel. Several end or contain blanks on
// purpose ("Indice % grasso ", "Mole :").
constexpr Label PanelLabels[] = {
    {1, 3, "Indici Produttivi:"},
    {1, 6, "Punteggi:"},
    {2, 0, "INDICE GENETICO"},
    {2, 3, "Indice Resa casearia"},
    {2, 6, "Giud. comp.:"},
    {3, 0, "Indice IRCM-C"},
    {4, 3, "Indice KG latte"},
    {4, 6, "Giud. comp.esp:"},
    {5, 0, "Indici Morfologici:"},
    {6, 0, "Indice muscolosit\u00e0"},
    {6, 3, "Indice KG grasso"},
    {6, 6, "Mole :"},
    {UdderCaptionRow, UdderCaptionColumn, UdderCaption},
    {7, 3, "Indice % grasso "},
    {7, 6, "Muscolosit\u00e0"},
    {8, 6, "Forma"},
    {9, 3, "Indice KG proteine"},
    {9, 6, "Mammella"},
    {10, 3, "Indice % proteine"},
    {12, 3, "Accuratezza"},
};

struct Cell
{
    int row;
    int column;
};

constexpr Cell SectionTitles[] = {{2, 0}, {5, 0}, {1, 3}, {1, 6}};

// Label columns are wide, value columns narrower, and the spacers between
// the three blocks thin; column 9 keeps the grid's default width.
constexpr int PanelWidths[] = {2700, 1800, 200, 2700, 1800, 200, 2700, 1800, 200};

constexpr int PanelRowPadding = -1;
constexpr int PanelSelectionMode = 2; // none

// The texts above as QStrings, made once: every query lays the grids out.
template <typename Item, std::size_t N>
std::array<QString, N> Texts(const Item (&items)[N], const char* Item::*text)
{
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = QString::fromUtf8(items[i].*text);
    return texts;
}

const QColor SectionRed(255, 0, 0);
const QColor GeneticYellow(255, 255, 0);
const QColor MorphologyGreen(128, 255, 128);
const QColor ProductiveCyan(200, 251, 245);
const QColor ScoreGrey(204, 204, 204);

} // namespace

void DesignPedigreeGrid(TextGrid& fg)
{
    fg.setFontFamily(QStringLiteral("Verdana"));
    fg.setFontPointSize(12);
    fg.setFontBold(true);
    fg.setColumnCount(PedigreeColumnCount);
    fg.setRowCount(1);
    fg.setFixedRows(1);
}

void DesignIndexPanel(TextGrid& fg2)
{
    fg2.setFontFamily(QStringLiteral("Verdana"));
    fg2.setFontPointSize(12);
    fg2.setFontBold(false);
    fg2.setFixedRows(0);
    fg2.setColumnCount(PanelColumnCount);
    fg2.setRowCount(PanelRowCount);
}

void ConfigurePedigreeGrid(TextGrid& fg)
{
    fg.setRowCount(1);
    fg.setColumnCount(PedigreeColumnCount);
    fg.setSetting(GridSetting::RowPadding, 8);
    fg.setSetting(GridSetting::AnimateOutline, false);
    fg.setSetting(GridSetting::OutlineLines, 2);
}

void LayoutPedigreeGrids(TextGrid& fg, TextGrid& fg2)
{
    static const auto titles = Texts(PedigreeColumns, &Column::title);
    for (int column = 0; column < PedigreeColumnCount; ++column)
        fg.setText(0, column, titles[std::size_t(column)]);
    for (int column = 0; column < PedigreeColumnCount; ++column)
        fg.setColumnWidth(column, PedigreeColumns[column].width);
    fg.setSetting(GridSetting::CellAlignment, 0);

    fg2.setColumnCount(PanelColumnCount);
    fg2.setText(0, 0, QString());
    fg2.setText(0, 1, QString());
    fg2.setCellBold(0, 0, 0, 1, true);
    static const auto labels = Texts(PanelLabels, &Label::text);
    for (std::size_t i = 0; i < std::size(PanelLabels); ++i)
        fg2.setText(PanelLabels[i].row, PanelLabels[i].column, labels[i]);
    for (const Cell& title : SectionTitles) {
        fg2.setCellForeColor(title.row, title.column, title.row, title.column, SectionRed);
        fg2.setCellBold(title.row, title.column, title.row, title.column, true);
    }
    fg2.setCellBackColor(2, 0, 3, 1, GeneticYellow);
    fg2.setCellBackColor(5, 0, 7, 1, MorphologyGreen);
    fg2.setCellBackColor(1, 3, 12, 4, ProductiveCyan);
    fg2.setCellBackColor(1, 6, 12, 7, ScoreGrey);
    // The panel is a sheet, not a tree: no room for outline marks, and values
    // stand beside their labels, where the narrow last block keeps them in view.
    fg2.setSetting(GridSetting::OutlineIndent, 0);
    fg2.setSetting(GridSetting::CellAlignment, 2);
    // Thirteen rows of the panel's font only fit its height when each gives
    // up a pixel of the font's line spacing; no letter reaches that far.
    fg2.setSetting(GridSetting::RowPadding, PanelRowPadding);
    // The member reads the panel, never picks from it: no selection colour.
    fg2.setSetting(GridSetting::SelectionMode, PanelSelectionMode);
    for (int column = 0; column < int(std::size(PanelWidths)); ++column)
        fg2.setColumnWidth(column, PanelWidths[column]);
}

void SetUpPedigreeGrids(TextGrid& fg, TextGrid& fg2)
{
    DesignPedigreeGrid(fg);
    DesignIndexPanel(fg2);
    ConfigurePedigreeGrid(fg);
    LayoutPedigreeGrids(fg, fg2);
}

} // namespace PedigreeLayout

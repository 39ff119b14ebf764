#include "OwnedGridLayout.h"

#include "TextGrid.h"

#include <array>

namespace OwnedGridLayout {

namespace {

struct Column
{
    const char* header;
    int widthTwips;
};

constexpr std::array<Column, 14> Columns{{
    {"Matricola", 2250},
    {"Sesso", 750},
    {"Razza", 750},
    {"Nascita", 1400},
    {"IRCM", 1065},
    {"IRC", 1150},
    {"Musc.", 765},
    {"Mamm/Comb", 1620},
    {"Giud.CO", 1095},
    {"Giud.COE", 1185},
    {"Pnt.Mole", 1245},
    {"Pnt.Musc.", 1245},
    {"Pnt.Forma", 1245},
    {"Pnt.Mammella", 1245},
}};

// Cells centred in both directions: the two-line title of column 0
// ("Matricola" over the update note) then sits like the one-line ones.
constexpr int CentredAlignment = 5;

// Room for "Matricola" over the update note, which itself takes two lines in
// the column's width.
constexpr int TitleRowHeightTwips = 960;

} // namespace

void Apply(TextGrid& owned)
{
    owned.setColumnCount(static_cast<int>(Columns.size()));
    for (int column = 0; column < static_cast<int>(Columns.size()); ++column)
        owned.setColumnWidth(column, Columns[column].widthTwips);
    owned.setFixedRowHeight(TitleRowHeightTwips);
    for (int column = 0; column < static_cast<int>(Columns.size()); ++column)
        owned.setText(0, column, QString::fromLatin1(Columns[column].header));
    owned.setSetting(GridSetting::CellAlignment, CentredAlignment);
}

} // namespace OwnedGridLayout

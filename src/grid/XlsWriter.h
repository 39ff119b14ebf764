#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class TextGridStore;

// Writes a grid's cells as an Excel 97-2003 workbook: one sheet in the BIFF8 format,
// inside an OLE2 compound document whose only stream is "Workbook".
//
// Rows go out in grid order and keep their indexes, the fixed title row in
// bold, like every cell that is bold by itself or by the grid's font
// (boldByDefault) when it sets nothing of its own. Plain decimal numbers become number cells and
// real dd-mm-yyyy dates become date cells; every other text stays a text cell, exactly as the grid
// holds it (a carriage return becomes a line break in the cell).
class XlsWriter final
{
public:
    enum class CellKind
    {
        Empty,
        Number,
        Date,
        Text
    };

    // How a cell's text goes into the sheet. For numbers and dates *value is
    // the number that the cell holds (days since 1899-12-30 for a date, as
    // spreadsheets count them).
    static CellKind classify(const QString& text, double* value);

    // The whole file in memory. includeFixedRows false leaves the title row
    // out. Fails (with a reason) when the grid does not fit in a sheet.
    bool build(const TextGridStore& cells, bool boldByDefault, bool includeFixedRows,
               QByteArray* file, QString* error = nullptr) const;
    // The same for the given grid rows, in that order: the sheet's rows follow
    // the list (a sorted or filtered view of the grid, the title row first),
    // read from the store without copying it. Rows outside the grid are
    // passed over.
    bool build(const TextGridStore& cells, const std::vector<int>& rows, bool boldByDefault,
               QByteArray* file, QString* error = nullptr) const;

    // The BIFF8 stream alone, without the compound document around it.
    bool workbookStream(const TextGridStore& cells, bool boldByDefault, bool includeFixedRows,
                        QByteArray* stream, QString* error = nullptr) const;
    bool workbookStream(const TextGridStore& cells, const std::vector<int>& rows,
                        bool boldByDefault, QByteArray* stream, QString* error = nullptr) const;

    // Every row from the first (0, or the first after the fixed rows) to the last.
    static std::vector<int> AllRows(const TextGridStore& cells, bool includeFixedRows);
};

#pragma once

#include <QColor>
#include <QString>

#include <vector>

// One cell of a grid: its text and the look that was set on that cell alone.
// Kept small: a pedigree holds ten thousand of them.
struct TextGridCell
{
    QString text;
    QRgb fore = 0;
    QRgb back = 0;
    bool hasFore = false;  // false: the grid's text colour
    bool hasBack = false;  // false: the grid's background
    signed char bold = -1; // -1: the grid's font, 0 or 1: set on the cell

    QColor foreColor() const { return hasFore ? QColor::fromRgba(fore) : QColor(); }
    QColor backColor() const { return hasBack ? QColor::fromRgba(back) : QColor(); }
    void setForeColor(const QColor& c)
    {
        hasFore = c.isValid();
        fore = hasFore ? c.rgba() : 0;
    }
    void setBackColor(const QColor& c)
    {
        hasBack = c.isValid();
        back = hasBack ? c.rgba() : 0;
    }
};

// One row with its outline data. Cells past the end of the vector are empty;
// the vector only grows when a cell beyond it is written.
struct TextGridRow
{
    std::vector<TextGridCell> cells;
    QString key;
    int level = 0;
    bool node = false;
    bool collapsed = false;
};

// The cells of a grid and their outline rows, column widths and the number
// of fixed rows: what a grid holds, without any notion of who shows it.
// TextGridModel keeps one and tells the views; XlsWriter reads one.
//
// Reads outside the grid give empty values; the writers expect a row and
// column inside it.
class TextGridStore final
{
public:
    TextGridStore(); // one row (the title row) and one column
    ~TextGridStore();
    TextGridStore(const TextGridStore&) = delete;
    TextGridStore& operator=(const TextGridStore&) = delete;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    void setRowCount(int rows); // drops rows at the end or appends empty ones
    int columnCount() const { return m_columns; }
    void setColumnCount(int columns); // cells beyond the last column go
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows) { m_fixedRows = rows; }

    const TextGridCell* cell(int row, int column) const; // nullptr when never written
    const QString& text(int row, int column) const;
    TextGridCell& writableCell(int row, int column);

    int columnWidth(int column) const; // twips; -1 the default, also outside the grid
    void setColumnWidth(int column, int twips);

    const TextGridRow* row(int row) const; // nullptr outside the grid
    TextGridRow& writableRow(int row) { return *m_rows[row]; }
    void insertRow(int at, TextGridRow&& row);
    void removeRow(int row);

private:
    // Rows by pointer: inserting a child in the middle of a thousand rows
    // then moves pointers, not rows.
    std::vector<TextGridRow*> m_rows;
    std::vector<int> m_widths; // twips, -1 default
    int m_columns = 1;
    int m_fixedRows = 1;
};

/*
 * Keeps the grid's rows as heap-allocated TextGridRow objects owned through m_rows, freed in the
 * destructor, when setRowCount shrinks and in removeRow. A row's cell vector grows only when
 * writableCell writes past its end, so cell and text treat columns beyond it as never written.
 * m_columns bounds every read, and m_widths holds one width per column, -1 for the default.
 */
#include "TextGridStore.h"

#include <QtAlgorithms>

#include <algorithm>

TextGridStore::TextGridStore()
{
    // The title row; m_widths matches the initial m_columns of 1.
    m_rows.push_back(new TextGridRow);
    m_widths.assign(1, -1);
}

TextGridStore::~TextGridStore()
{
    qDeleteAll(m_rows);
}

void TextGridStore::setRowCount(int rows)
{
    // A negative count becomes zero.
    rows = std::max(rows, 0);
    const int old = rowCount();
    if (rows < old) {
        // Dropped rows are deleted before the vector shrinks, since it holds owning pointers.
        qDeleteAll(m_rows.begin() + rows, m_rows.end());
        m_rows.resize(rows);
    } else {
        m_rows.reserve(rows);
        for (int i = old; i < rows; ++i)
            m_rows.push_back(new TextGridRow);
    }
}

void TextGridStore::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    m_columns = columns;
    // New columns get the default width -1; rows are only trimmed, never padded, so a new column
    // reads as empty.
    m_widths.resize(columns, -1);
    for (TextGridRow* r : m_rows) {
        if (static_cast<int>(r->cells.size()) > columns)
            r->cells.resize(columns);
    }
}

const TextGridCell* TextGridStore::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return nullptr;
    const std::vector<TextGridCell>& cells = m_rows[row]->cells;
    // A column inside the grid but past the row's vector counts as never written.
    return column < static_cast<int>(cells.size()) ? &cells[column] : nullptr;
}

const QString& TextGridStore::text(int row, int column) const
{
    // A shared empty string lets text return a reference even for a missing cell.
    static const QString empty;
    const TextGridCell* c = cell(row, column);
    return c ? c->text : empty;
}

TextGridCell& TextGridStore::writableCell(int row, int column)
{
    std::vector<TextGridCell>& cells = m_rows[row]->cells;
    if (column >= static_cast<int>(cells.size())) {
        // A row that grows is being filled across: room for all its cells at
        // once, instead of the vector doubling cell by cell to sixteen for a
        // row of nine (a thousand rows of a pedigree).
        cells.reserve(std::max<std::size_t>(std::size_t(m_columns), std::size_t(column) + 1));
        cells.resize(std::size_t(column) + 1);
    }
    return cells[column];
}

int TextGridStore::columnWidth(int column) const
{
    if (column < 0 || column >= m_columns)
        return -1;
    return m_widths[column];
}

void TextGridStore::setColumnWidth(int column, int twips)
{
    if (column < 0 || column >= m_columns)
        return;
    // Any value below -1 is stored as the default, -1.
    m_widths[column] = std::max(twips, -1);
}

const TextGridRow* TextGridStore::row(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_rows[row];
}

void TextGridStore::insertRow(int at, TextGridRow&& row)
{
    // The moved-from row's contents go into a new heap row that m_rows owns.
    m_rows.insert(m_rows.begin() + at, new TextGridRow(std::move(row)));
}

void TextGridStore::removeRow(int row)
{
    // The row is deleted before its owning pointer is erased.
    delete m_rows[row];
    m_rows.erase(m_rows.begin() + row);
}

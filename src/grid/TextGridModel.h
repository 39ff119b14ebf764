#pragma once

#include "TextGrid.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QString>
#include <QVariant>

#include <array>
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

// The store of a TextGrid and the tree model that Qt's item views show.
//
// Grid row 0 is the title row when fixedRows() is 1: it is not a model row
// but the horizontal header. The other rows form an outline: a row hangs
// under the nearest node row above it whose level is smaller and whose
// sub-tree (the rows that follow it with a greater level) still reaches it.
// The parent and child tables behind the model indexes are rebuilt lazily,
// in one pass, after a structural change.
class TextGridModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        GridRowRole = Qt::UserRole + 1, // int: the grid row of an index
        NodeRole,                       // bool
        CollapsedRole,                  // bool
        OutlineLevelRole,               // int
    };

    explicit TextGridModel(QObject* parent = nullptr);
    ~TextGridModel() override;
    TextGridModel(const TextGridModel&) = delete;
    TextGridModel& operator=(const TextGridModel&) = delete;

    // --- QAbstractItemModel ------------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- mapping between grid rows and model indexes -----------------------
    int gridRow(const QModelIndex& index) const;        // -1 for an index that is no data row
    QModelIndex indexOfCell(int row, int column) const; // invalid for row 0 when fixed

    // --- store --------------------------------------------------------------
    int gridRowCount() const { return static_cast<int>(m_rows.size()); }
    void setGridRowCount(int rows);
    int gridColumnCount() const { return m_columns; }
    void setGridColumnCount(int columns);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);

    const QString& text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    const TextGridCell* cell(int row, int column) const; // nullptr when never written
    // Calls edit on every cell of the rectangle that exists in the grid and
    // tells the views once per row.
    template <typename Edit>
    void editCells(int row1, int col1, int row2, int col2, Edit edit);

    int columnWidth(int column) const;
    void setColumnWidth(int column, int twips);

    void appendGridRow(const QString& column0Text);
    void removeGridRow(int row);
    int addChildNode(int parentRow, const QString& text, const QString& key);

    const TextGridRow* row(int row) const; // nullptr outside the grid
    void setOutlineLevel(int row, int level);
    void setNode(int row, bool node);
    void setCollapsed(int row, bool collapsed);
    int parentRow(int row) const;
    bool isRowShown(int row) const;

    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    bool setCurrentRow(int row); // false when out of range or unchanged
    bool setCurrentColumn(int column);

    // --- appearance ---------------------------------------------------------
    QString tag;
    QColor backColor;
    QColor foreColor;
    QString fontFamily;
    qreal fontPointSize = 0; // 0: the platform's default size
    bool fontBold = false;
    int fixedRowHeight = -1; // twips; -1: as high as the title texts need
    QVariant setting(GridSetting which) const;
    void setSetting(GridSetting which, const QVariant& value);

    // --- bulk changes -------------------------------------------------------
    bool suspended() const { return m_suspended; }
    void setSuspended(bool suspended); // resuming resets the model once

private:
    void beginStructureChange();
    void endStructureChange();
    void ensureTables() const;
    void clampCurrent();
    void cellChanged(int row, int col1, int col2, const QVector<int>& roles = {});
    TextGridCell* writableCell(int row, int column);
    QVariant cellData(int row, int column, int role) const;

    // Rows by pointer: inserting a child in the middle of a thousand rows
    // then moves pointers, not rows.
    std::vector<TextGridRow*> m_rows;
    std::vector<int> m_widths; // twips, -1 default
    int m_columns = 1;
    int m_fixedRows = 1;
    int m_currentRow = 0;
    int m_currentColumn = 0;
    std::array<QVariant, 16> m_settings;
    bool m_suspended = false;
    bool m_inStructureChange = false;

    // Outline tables. m_children[p + 1] lists the data rows under grid row p
    // (m_children[0] the top-level rows); a model index keeps p + 1 as its
    // internal id.
    mutable bool m_tablesValid = false;
    mutable std::vector<int> m_parentOf;
    mutable std::vector<int> m_positionInParent;
    mutable std::vector<std::vector<int>> m_children;
};

template <typename Edit>
void TextGridModel::editCells(int row1, int col1, int row2, int col2, Edit edit)
{
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, gridRowCount() - 1);
    col2 = std::min(col2, m_columns - 1);
    if (row1 > row2 || col1 > col2)
        return;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c)
            edit(*writableCell(r, c));
        cellChanged(r, col1, col2, {Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole});
    }
}

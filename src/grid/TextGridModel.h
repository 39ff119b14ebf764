#pragma once

#include "GridLook.h"
#include "GridRowLooks.h"
#include "TextGridStore.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <vector>

// The tree model that Qt's item views show of a TextGrid: it keeps the grid's
// cell store and look and tells the views what changes.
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
    const TextGridStore& store() const { return m_store; }
    int gridRowCount() const { return m_store.rowCount(); }
    void setGridRowCount(int rows);
    int gridColumnCount() const { return m_store.columnCount(); }
    void setGridColumnCount(int columns);
    int fixedRows() const { return m_store.fixedRows(); }
    void setFixedRows(int rows);

    const QString& text(int row, int column) const { return m_store.text(row, column); }
    void setText(int row, int column, const QString& text);
    const TextGridCell* cell(int row, int column) const { return m_store.cell(row, column); }
    // The source of the data rows' looks, or nullptr; not owned. Setting it
    // refreshes the views (once, when the grid is suspended).
    const GridRowLooks* rowLooks() const { return m_rowLooks; }
    void setRowLooks(const GridRowLooks* looks);
    GridRowLook rowLook(int row) const; // none for the title row or without a source
    QString rowNote(int row) const;     // likewise
    void rowLookChanged(int row);       // tells the views about one row
    // Calls edit on every cell of the rectangle that exists in the grid and
    // tells the views once per row.
    template <typename Edit>
    void editCells(int row1, int col1, int row2, int col2, Edit edit);

    int columnWidth(int column) const { return m_store.columnWidth(column); }
    void setColumnWidth(int column, int twips) { m_store.setColumnWidth(column, twips); }

    void appendGridRow(const QString& column0Text);
    void removeGridRow(int row);
    int addChildNode(int parentRow, const QString& text, const QString& key);

    const TextGridRow* row(int row) const { return m_store.row(row); } // nullptr outside
    void setNodeKey(int row, const QString& key);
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
    const GridLook& look() const { return m_look; }
    GridLook& look() { return m_look; }

    // --- bulk changes -------------------------------------------------------
    bool suspended() const { return m_suspended; }
    void setSuspended(bool suspended); // resuming resets the model once

private:
    void beginStructureChange();
    void endStructureChange();
    // A change of the rows or columns, with the views told around it.
    template <typename Change>
    void structureChange(Change change)
    {
        beginStructureChange();
        change();
        endStructureChange();
    }
    void ensureTables() const;
    void clampCurrent();
    void cellChanged(int row, int col1, int col2, const QVector<int>& roles = {});
    // The roles each kind of change touches, made once: a list made at every
    // call costs an allocation per cell written, with the views told or not.
    static const QVector<int>& TextRoles();
    static const QVector<int>& LookRoles();
    static const QVector<int>& RowLookRoles();
    static const QVector<int>& CollapsedRoles();
    QVariant cellData(int row, int column, int role) const;

    TextGridStore m_store;
    GridLook m_look;
    int m_currentRow = 0;
    int m_currentColumn = 0;
    bool m_suspended = false;
    const GridRowLooks* m_rowLooks = nullptr;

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
    col2 = std::min(col2, gridColumnCount() - 1);
    if (row1 > row2 || col1 > col2)
        return;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c)
            edit(m_store.writableCell(r, c));
        cellChanged(r, col1, col2, LookRoles());
    }
}

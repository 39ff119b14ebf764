#pragma once

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

class TextGridModel;

// The data rows of a flat grid (no outline) as a view shows them sorted by a
// column and without the rows a filter leaves out. It holds the grid rows in
// the order shown, never a copy of a cell: the cells stay in the grid's
// store, and an index of this model maps to the grid's cell.
//
// Sorting compares a column's cells by what they hold: numbers as numbers
// (a "." or "," before the decimals), dd-mm-yyyy dates as dates, any other
// text as text regardless of case; numbers come before dates and dates
// before texts, and empty cells come last either way. Rows that compare
// equal keep the grid's order. Column -1 is the grid's own order.
//
// The filter keeps the rows with at least one cell that contains its text,
// without regard to case (accents count as typed). The text is only text:
// no character has a meaning of its own.
//
// The grid's rows are taken again (and sorted and filtered as before)
// whenever rows come or go; a cell written later keeps its row where it
// stands until the next sort or filter.
class TextGridSortFilter final : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit TextGridSortFilter(TextGridModel* grid, QObject* parent = nullptr);
    ~TextGridSortFilter() override;

    // --- sort and filter --------------------------------------------------
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filter; }
    bool isFiltered() const { return !m_filter.isEmpty(); }

    int shownRowCount() const { return static_cast<int>(m_shown.size()); }
    int dataRowCount() const { return static_cast<int>(m_order.size()); }
    // The grid row shown at a row of this model, or -1.
    int gridRowAt(int row) const;
    // The grid rows a reader of the list gets, in the order shown: the
    // fixed title row first, then the data rows shown.
    std::vector<int> shownGridRows() const;

    // --- QAbstractProxyModel ----------------------------------------------
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Which rows are shown, or their order, has changed.
    void shownRowsChanged();

private:
    void takeRows();   // every data row of the grid, in grid order
    void sortRows();   // m_order by the sort column
    void filterRows(); // m_shown from m_order
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    TextGridModel* m_grid;
    std::vector<int> m_order;   // every data row, in the sorted order
    std::vector<int> m_shown;   // the rows of m_order the filter keeps
    std::vector<int> m_shownAt; // grid row -> row of this model, -1 when not shown
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filter;
};

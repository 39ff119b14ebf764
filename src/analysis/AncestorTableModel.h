#pragma once

#include "PedigreeAnalysis.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The common and repeated ancestors of one analysis as a table: one row per
// listed ancestor, Italian texts, sortable by any column. Sorting starts
// from the analysis's own order (largest contribution first, then first
// position), so rows that tie keep that order whatever was sorted before.
// Texts from the answer are shown on one line, as plain text.
class AncestorTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column : int
    {
        CountryColumn,
        NumberColumn,
        NameColumn,
        OccurrencesColumn,
        GenerationsColumn,
        SideColumn,
        ContributionColumn,
        BloodShareColumn,
        OwnInbreedingColumn,
        ColumnCount,
    };

    explicit AncestorTableModel(QObject* parent = nullptr);

    // Replaces the rows, sorted as the table is sorted now.
    void setAncestors(std::vector<RepeatedAncestor> ancestors);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The row's index into the analysis's ancestors, or -1.
    int ancestorAt(int row) const;
    // The analysis's ancestor of that index, or nullptr.
    const RepeatedAncestor* ancestor(int index) const;
    QString text(int row, int column) const;
    // The rows, in the order given, each as its texts separated by tabs and
    // ended by a line break: what a spreadsheet takes from the clipboard.
    QString rowsText(const std::vector<int>& rows) const;

private:
    void applySort();
    bool before(int a, int b) const; // ancestors' order under the sort column, ascending

    std::vector<RepeatedAncestor> m_ancestors;
    std::vector<int> m_order; // row -> ancestor
    int m_sortColumn = ContributionColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

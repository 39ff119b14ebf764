#pragma once

#include "MatingRun.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <vector>

class TextGrid;

// The results of one ranking as the tab's table shows them, copies them and
// exports them: one row per bull, computed rows in the ranking's order (the
// calf's F ascending) unless another column was chosen, rows without a
// result after them, in the order the bulls were listed, with their reason.
// Every text is plain text on one line; numbers as the analysis writes them
// ("3,13 %").
class MatingTable final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        BullColumn, // "IT 001234567890"
        NameColumn, // the bull's name
        InbreedingColumn,
        FirstAncestorColumn,
        FirstShareColumn,
        SecondAncestorColumn,
        SecondShareColumn,
        CompletenessColumn, // the calf's complete generations equivalent
        NotesColumn,        // warnings, or the reason there is no result
        ColumnCount
    };

    explicit MatingTable(QObject* parent = nullptr);

    // Empties the table for the ranking of a new cow.
    void reset(const QString& cowCountry, const QString& cowNumber);
    void setCowName(const QString& name);
    QString cowCountry() const { return m_cowCountry; }
    QString cowNumber() const { return m_cowNumber; }
    // "IT 001234567890 NAME": the cow of these results.
    QString cowText() const;

    // Adds the bull's row where the current order puts it. listIndex is his
    // place in the run, for rows that tie and rows without a result.
    void addBull(const MatingRun::Outcome& bull, int listIndex);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Any column, either way; rows without a result stay last. Ties keep the
    // ranking's order. Views keep their selection and current cell.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    QString text(int row, int column) const;
    static QString Title(int column);
    // The title line and the given rows (all when empty), in the table's
    // order, a tab between cells and a line break after each line, as a
    // spreadsheet takes them from the clipboard.
    QString tabSeparated(const QList<int>& rows = {}) const;
    // The export: a title row, then every row in the table's order, each
    // led by the cow's identifier (column "Vacca"), so the file tells whose
    // ranking it is once it leaves the window.
    void fillGrid(TextGrid& grid) const;

private:
    struct Row
    {
        std::array<QString, ColumnCount> texts;
        bool computed = false;
        int listIndex = 0;
        // What the columns sort by besides their texts.
        VirtualMating::MatingResult rank; // identity and F only
        double firstShare = 0;
        double secondShare = 0;
        double completeness = 0;
    };

    bool before(const Row& a, const Row& b, int column, Qt::SortOrder order) const;
    void order();

    std::vector<Row> m_rows;
    QString m_cowCountry;
    QString m_cowNumber;
    QString m_cowName;
    int m_sortColumn = InbreedingColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

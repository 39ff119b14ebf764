#pragma once

#include "PedigreeAnalysis.h"

#include <QAbstractTableModel>

#include <array>

// The known ancestors of each generation of one analysis as a table: the
// generation, "12 su 16" and the percentage. Empty until an analysis with a
// pedigree is set.
class GenerationTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column : int
    {
        GenerationColumn,
        KnownColumn,
        ShareColumn,
        ColumnCount,
    };

    explicit GenerationTableModel(QObject* parent = nullptr);

    // The nine generations of the analysis (index 0 unused).
    void
    setGenerations(const std::array<GenerationCount, PedigreeAnalysis::Generations + 1>& counts);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::array<GenerationCount, PedigreeAnalysis::Generations + 1> m_counts{};
    bool m_shown = false;
};

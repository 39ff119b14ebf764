/*
 * Shows the per-generation ancestor counts of one analysis as a three-column table.
 * setGenerations() copies the counts and marks them shown inside a model reset. clear() only hides
 * them, so no rows appear until the next set. data() maps row r to generation r + 1, because index
 * 0 of the counts is unused.
 */
#include "GenerationTableModel.h"

#include "AnalysisText.h"

GenerationTableModel::GenerationTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void GenerationTableModel::setGenerations(
    const std::array<GenerationCount, PedigreeAnalysis::Generations + 1>& counts)
{
    beginResetModel();
    m_counts = counts;
    m_shown = true;
    endResetModel();
}

void GenerationTableModel::clear()
{
    // When nothing is shown, the reset is skipped, so views get no notice of an unchanged model.
    if (!m_shown)
        return;
    beginResetModel();
    m_shown = false;
    endResetModel();
}

int GenerationTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_shown ? 0 : PedigreeAnalysis::Generations;
}

int GenerationTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GenerationTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The array holds Generations + 1 counts, so row 0 reads m_counts[1] and the last row reads
    // m_counts[Generations].
    const int generation = index.row() + 1;
    const GenerationCount& count = m_counts[std::size_t(generation)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (Column(index.column())) {
        case GenerationColumn:
            return QString::number(generation);
        case KnownColumn:
            return AnalysisText::Known(count);
        case ShareColumn:
            return AnalysisText::Percent(count.share());
        case ColumnCount:
            break;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == GenerationColumn
                                       ? Qt::Alignment(Qt::AlignCenter)
                                       : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant GenerationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Titles are indexed by Column. Any other orientation, role or section goes to the base class.
    static const char* const Titles[ColumnCount] = {"Generazione", "Antenati noti", "Completezza"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromLatin1(Titles[section]);
}

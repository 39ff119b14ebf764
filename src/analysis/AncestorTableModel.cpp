/*
 * Presents a list of RepeatedAncestor as a nine-column Qt table. The ancestors are stored once in
 * m_ancestors and are never reordered; sorting only rebuilds m_order, which maps a view row to an
 * ancestor index, so ancestorAt, text, data and rowsText all go through that map. setAncestors
 * resets the model and applies the current sort, while sort() keeps persistent indexes on the same
 * ancestors across the reorder. Cell texts come from AnalysisText, and text() serves display,
 * accessibility and clipboard export alike, so all three show the same strings.
 */
#include "AncestorTableModel.h"

#include "AnalysisText.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace {

// Indexed by Column, so these titles must stay in the order of the enum; headerData decodes them
// as UTF-8.
const char* const Titles[AncestorTableModel::ColumnCount] = {
    "Sigla",           "Matricola",       "Nome", "Volte", "Generazioni", "Lato", "Contributo a F",
    "Quota di sangue", "F dell'antenato",
};

// Shares compared on a grid far finer than anything shown, as the analysis
// ranks them, so equal shares reached by different sums tie.
long long Key(double share)
{
    // Example: 0.1 + 0.2 and 0.3 differ in the last binary digit, but both give 300000000000 here,
    // so they tie and the stable sort keeps their analysis order.
    return std::llround(share * 1e12);
}

// Used both for showing and for sorting the text columns, so the sort order follows what is seen.
QString Shown(const QString& received)
{
    return AnalysisText::Safe(received.trimmed()).trimmed();
}

} // namespace

AncestorTableModel::AncestorTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void AncestorTableModel::setAncestors(std::vector<RepeatedAncestor> ancestors)
{
    // Skips the reset when empty replaces empty, so clear() on an empty table emits no signals.
    // beginResetModel has to come before m_ancestors changes, and endResetModel after m_order is
    // rebuilt.
    if (ancestors.empty() && m_ancestors.empty())
        return;
    beginResetModel();
    m_ancestors = std::move(ancestors);
    applySort();
    endResetModel();
}

void AncestorTableModel::clear()
{
    setAncestors({});
}

int AncestorTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int AncestorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

int AncestorTableModel::ancestorAt(int row) const
{
    // Rows outside the table give -1; callers test for it before indexing m_ancestors.
    return row >= 0 && row < int(m_order.size()) ? m_order[std::size_t(row)] : -1;
}

const RepeatedAncestor* AncestorTableModel::ancestor(int index) const
{
    return index >= 0 && index < int(m_ancestors.size()) ? &m_ancestors[std::size_t(index)]
                                                         : nullptr;
}

QString AncestorTableModel::text(int row, int column) const
{
    const int a = ancestorAt(row);
    if (a < 0)
        return QString();
    const RepeatedAncestor& ancestor = m_ancestors[std::size_t(a)];
    switch (Column(column)) {
    case CountryColumn:
        return Shown(ancestor.country);
    case NumberColumn:
        return Shown(ancestor.identifier);
    case NameColumn:
        return Shown(ancestor.name);
    case OccurrencesColumn:
        return QString::number(ancestor.positions.size());
    case GenerationsColumn:
        return AnalysisText::GenerationList(ancestor.generations);
    case SideColumn:
        return AnalysisText::Side(ancestor);
    case ContributionColumn:
        return AnalysisText::Percent(ancestor.contribution);
    case BloodShareColumn:
        return AnalysisText::Percent(ancestor.bloodShare);
    case OwnInbreedingColumn:
        // Own inbreeding is shown only for common ancestors; other rows get an empty cell, just as
        // they count as -1 when sorted.
        return ancestor.common() ? AnalysisText::Percent(ancestor.ownInbreeding) : QString();
    case ColumnCount:
        break;
    }
    return QString();
}

QVariant AncestorTableModel::data(const QModelIndex& index, int role) const
{
    // The row check turns away indexes beyond the current rows, so ancestorAt in the tooltip
    // branch below always names an ancestor.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        // A long list of generations is cut in its column.
        if (index.column() == GenerationsColumn)
            return AnalysisText::Occurrences(
                m_ancestors[std::size_t(ancestorAt(index.row()))].generations);
        return {};
    case Qt::TextAlignmentRole:
        // Right-aligned are the counts and shares (occurrences, contribution, blood share, own
        // inbreeding); side and generations stay left with the texts.
        return QVariant::fromValue(
            Qt::Alignment((index.column() >= OccurrencesColumn && index.column() != SideColumn &&
                                   index.column() != GenerationsColumn
                               ? Qt::AlignRight
                               : Qt::AlignLeft) |
                          Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant AncestorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are supplied here; vertical headers and every other role fall
    // back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount ||
        role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Titles[section]);
}

// a and b are ancestor indexes, not rows. Generations compare lexicographically: {4} < {4, 5} <
// {4, 6} < {5}. Side compares the Italian words, so empty < "entrambi i lati" < "lato materno" <
// "lato paterno".
bool AncestorTableModel::before(int a, int b) const
{
    const RepeatedAncestor& x = m_ancestors[std::size_t(a)];
    const RepeatedAncestor& y = m_ancestors[std::size_t(b)];
    const auto byText = [](const QString& p, const QString& q) {
        return QString::compare(Shown(p), Shown(q), Qt::CaseInsensitive) < 0;
    };
    switch (Column(m_sortColumn)) {
    case CountryColumn:
        return byText(x.country, y.country);
    case NumberColumn:
        return byText(x.identifier, y.identifier);
    case NameColumn:
        return byText(x.name, y.name);
    case OccurrencesColumn:
        return x.positions.size() < y.positions.size();
    case GenerationsColumn:
        return x.generations < y.generations;
    case SideColumn:
        return AnalysisText::Side(x) < AnalysisText::Side(y);
    case ContributionColumn:
        return Key(x.contribution) < Key(y.contribution);
    case BloodShareColumn:
        return Key(x.bloodShare) < Key(y.bloodShare);
    case OwnInbreedingColumn:
        return Key(x.common() ? x.ownInbreeding : -1) < Key(y.common() ? y.ownInbreeding : -1);
    case ColumnCount:
        break;
    }
    return false;
}

void AncestorTableModel::applySort()
{
    // m_order is rebuilt as 0..n-1, the analysis's order, on every call, so ties fall back to that
    // order whatever was sorted before. Descending swaps the arguments rather than reversing the
    // result, so tied rows keep ascending index order. Example: contributions 2 %, 1 %, 1 % at
    // indexes 0, 1, 2 sort descending as 0, 1, 2 and ascending as 1, 2, 0.
    m_order.resize(m_ancestors.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](int a, int b) { return before(a, b); });
    else
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](int a, int b) { return before(b, a); });
}

void AncestorTableModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column is ignored without emitting any signal.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index's ancestor is recorded after layoutAboutToBeChanged and before m_order
    // changes. rowOf inverts the new order, so each index moves to its ancestor's new row and
    // keeps its column; one whose row named no ancestor becomes invalid.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ancestorsBefore;
    for (const QModelIndex& index : before)
        ancestorsBefore.push_back(ancestorAt(index.row()));
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    std::vector<int> rowOf(m_order.size());
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowOf[std::size_t(m_order[row])] = int(row);
    QModelIndexList after;
    for (std::size_t i = 0; i < std::size_t(before.size()); ++i) {
        const int a = ancestorsBefore[i];
        after << (a < 0 ? QModelIndex()
                        : index(rowOf[std::size_t(a)], before[qsizetype(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// rows are view rows; any without an ancestor is skipped. Every row ends with a line break, the
// last one included, and the values are those of text(), so the copy reads "6,25 %" just as the
// cell does.
QString AncestorTableModel::rowsText(const std::vector<int>& rows) const
{
    QString text;
    for (int row : rows) {
        if (ancestorAt(row) < 0)
            continue;
        for (int column = 0; column < ColumnCount; ++column) {
            if (column > 0)
                text += QLatin1Char('\t');
            text += this->text(row, column);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

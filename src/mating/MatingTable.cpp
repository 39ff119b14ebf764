/*
 * Holds one row per bull of a mating run as a Qt table model: addBull turns a run's outcome into
 * display texts plus the numbers the sort compares, and inserts the row at its sorted place.
 * sort() and order() reorder the whole list under the chosen column, and before() is the single
 * ordering rule both use. tabSeparated and fillGrid read the same texts back out for copying and
 * for export, the export adding a first column with the cow. reset() must precede a new run, since
 * rows from the last one stay until it is called.
 */
#include "MatingTable.h"

#include "AnalysisText.h"
#include "MatingText.h"
#include "TextGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Widths of the export's columns in twips, the cow's first.
constexpr int ExportWidths[MatingTable::ColumnCount + 1] = {2100, 2100, 2600, 1200, 3600,
                                                            1300, 3600, 1300, 1000, 6000};

// A text for one cell of one line: a received text can hold tabs and line
// breaks, which would split a copied row.
QString OneLine(const QString& text)
{
    return AnalysisText::Safe(text, 1000);
}

// Three-way comparison of two numbers: -1, 1, or 0 when neither is less, so a NaN compares equal
// to anything.
int Compare(double a, double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

MatingTable::MatingTable(QObject* parent) : QAbstractTableModel(parent) {}

// Clears every row inside a model reset so views drop their indexes; the cow's name is cleared too
// and shows again only after setCowName.
void MatingTable::reset(const QString& cowCountry, const QString& cowNumber)
{
    beginResetModel();
    m_rows.clear();
    m_cowCountry = cowCountry.trimmed();
    m_cowNumber = cowNumber.trimmed();
    m_cowName.clear();
    endResetModel();
}

// Emits no signal: views and cowText pick the name up on their next read.
void MatingTable::setCowName(const QString& name)
{
    m_cowName = name;
}

QString MatingTable::cowText() const
{
    return AnalysisText::Animal(m_cowCountry, m_cowNumber, m_cowName);
}

QString MatingTable::Title(int column)
{
    switch (column) {
    case BullColumn:
        return QStringLiteral("Toro");
    case NameColumn:
        return QStringLiteral("Nome");
    case InbreedingColumn:
        return QStringLiteral("F vitello");
    case FirstAncestorColumn:
        return QStringLiteral("1\u00b0 antenato comune");
    case FirstShareColumn:
        return QStringLiteral("Contributo 1\u00b0");
    case SecondAncestorColumn:
        return QStringLiteral("2\u00b0 antenato comune");
    case SecondShareColumn:
        return QStringLiteral("Contributo 2\u00b0");
    case CompletenessColumn:
        return QStringLiteral("ECG vitello");
    case NotesColumn:
        return QStringLiteral("Avvertenze");
    default:
        return QString();
    }
}

// A row without a result gets only its asked identifier and its reason under Avvertenze; a
// computed row takes the identifier the result gives in place of the asked one.
void MatingTable::addBull(const MatingRun::Outcome& bull, int listIndex)
{
    Row row;
    row.listIndex = listIndex;
    row.texts[BullColumn] = MatingText::Identifier(bull.asked.country, bull.asked.number);
    if (bull.result) {
        const VirtualMating::MatingResult& result = *bull.result;
        row.computed = true;
        row.rank.bullCountry = result.bullCountry;
        row.rank.bullIdentifier = result.bullIdentifier;
        row.rank.calfInbreeding = result.calfInbreeding;
        row.texts[BullColumn] = MatingText::Identifier(result.bullCountry, result.bullIdentifier);
        row.texts[NameColumn] = OneLine(result.bullName.trimmed());
        row.texts[InbreedingColumn] = AnalysisText::Percent(result.calfInbreeding);
        // With fewer than two common ancestors the missing columns stay empty and their shares are
        // left as the row holds them.
        const auto& top = result.topAncestors;
        if (!top.empty()) {
            row.texts[FirstAncestorColumn] =
                AnalysisText::Animal(top[0].country, top[0].identifier, top[0].name);
            row.texts[FirstShareColumn] = AnalysisText::Percent(top[0].contribution);
            row.firstShare = top[0].contribution;
        }
        if (top.size() > 1) {
            row.texts[SecondAncestorColumn] =
                AnalysisText::Animal(top[1].country, top[1].identifier, top[1].name);
            row.texts[SecondShareColumn] = AnalysisText::Percent(top[1].contribution);
            row.secondShare = top[1].contribution;
        }
        row.completeness = result.calfEquivalentGenerations;
        row.texts[CompletenessColumn] = AnalysisText::Decimal(result.calfEquivalentGenerations, 2);
        row.texts[NotesColumn] = AnalysisText::MatingWarnings(result).join(QStringLiteral("; "));
    } else {
        row.texts[NotesColumn] = MatingText::Reason(bull.reason);
    }

    // m_rows is always sorted under the current column, so upper_bound finds the place without a
    // full sort, and a row equal to some already shown goes after them.
    const auto at =
        std::upper_bound(m_rows.begin(), m_rows.end(), row, [this](const Row& a, const Row& b) {
            return before(a, b, m_sortColumn, m_sortOrder);
        });
    const int position = int(at - m_rows.begin());
    beginInsertRows(QModelIndex(), position, position);
    m_rows.insert(at, std::move(row));
    endInsertRows();
}

int MatingTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MatingTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString MatingTable::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QString();
    return m_rows[std::size_t(row)].texts[std::size_t(column)];
}

QVariant MatingTable::data(const QModelIndex& index, int role) const
{
    // Negative rows or columns need no check here: text() turns them into an empty string.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole: {
        // The long texts are cut by their columns; the tooltip has them whole.
        const QString shown = text(index.row(), index.column());
        // Texts of up to 20 characters get no tooltip.
        return shown.size() > 20 ? shown : QVariant();
    }
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case InbreedingColumn:
        case FirstShareColumn:
        case SecondShareColumn:
        case CompletenessColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant MatingTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return Title(section);
}

// Strict ordering shared by insertion and sorting. The computed test comes before the order is
// applied, so under descending F a failed bull still sorts after every computed one, and failed
// bulls keep the order of the list given.
bool MatingTable::before(const Row& a, const Row& b, int column, Qt::SortOrder order) const
{
    // Rows without a result say why under any order, after the others.
    if (a.computed != b.computed)
        return a.computed;
    if (!a.computed)
        return a.listIndex < b.listIndex;

    int c = 0;
    switch (column) {
    case InbreedingColumn: {
        // Equal F as the ranking sees it: to 1e-12, however the sums were
        // reached. Ties then keep the ranking's own order either way.
        const long long fa = std::llround(a.rank.calfInbreeding * 1e12);
        const long long fb = std::llround(b.rank.calfInbreeding * 1e12);
        c = fa < fb ? -1 : (fb < fa ? 1 : 0);
        break;
    }
    case FirstShareColumn:
        c = Compare(a.firstShare, b.firstShare);
        break;
    case SecondShareColumn:
        c = Compare(a.secondShare, b.secondShare);
        break;
    case CompletenessColumn:
        c = Compare(a.completeness, b.completeness);
        break;
    // The identifier is compared code unit by code unit, every other text with the locale's rules.
    case BullColumn:
        c = a.texts[BullColumn].compare(b.texts[BullColumn]);
        break;
    default:
        c = a.texts[std::size_t(column)].localeAwareCompare(b.texts[std::size_t(column)]);
        break;
    }
    // Only the column comparison is reversed: the tie-breaks below run the same way under either
    // order.
    if (order == Qt::DescendingOrder)
        c = -c;
    if (c != 0)
        return c < 0;
    // Ties keep the ranking, then the list's order.
    if (VirtualMating::RanksBefore(a.rank, b.rank))
        return true;
    if (VirtualMating::RanksBefore(b.rank, a.rank))
        return false;
    return a.listIndex < b.listIndex;
}

// A column outside the table is ignored and the previous sort stays.
void MatingTable::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    this->order();
}

// Sorts indexes instead of rows so the old-to-new map can be built; persistent indexes, such as a
// selection, are moved to their rows' new places before layoutChanged tells the views.
void MatingTable::order()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> sorted(m_rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // Stable, although before() already orders every pair apart from rows equal in every key.
    std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int b) {
        return before(m_rows[std::size_t(a)], m_rows[std::size_t(b)], m_sortColumn, m_sortOrder);
    });
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    std::vector<int> newRowOf(m_rows.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        newRowOf[std::size_t(sorted[i])] = int(i);
        rows.push_back(std::move(m_rows[std::size_t(sorted[i])]));
    }
    m_rows = std::move(rows);
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& index : persistent) {
        changePersistentIndex(index,
                              this->index(newRowOf[std::size_t(index.row())], index.column()));
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// An empty list means every row. The rows are sorted and deduplicated so the copy follows the
// table's order whatever the selection order; rows outside the table are skipped, yet the title
// line is always there.
QString MatingTable::tabSeparated(const QList<int>& rows) const
{
    QList<int> chosen = rows;
    if (chosen.isEmpty()) {
        for (int r = 0; r < rowCount(); ++r)
            chosen << r;
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    QStringList lines;
    QStringList titles;
    for (int c = 0; c < ColumnCount; ++c)
        titles << Title(c);
    lines << titles.join(QLatin1Char('\t'));
    for (const int r : chosen) {
        if (r < 0 || r >= rowCount())
            continue;
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << OneLine(text(r, c));
        lines << cells.join(QLatin1Char('\t'));
    }
    // Ends with a line break after the last row as well.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// The grid has one more column than the table: column 0 repeats the cow's identifier on every row,
// under the title Vacca, and row 0 is its single fixed title row.
void MatingTable::fillGrid(TextGrid& grid) const
{
    grid.setColumnCount(ColumnCount + 1);
    grid.setFixedRows(1);
    grid.setRowCount(1 + rowCount());
    grid.setText(0, 0, QStringLiteral("Vacca"));
    for (int c = 0; c < ColumnCount; ++c)
        grid.setText(0, c + 1, Title(c));
    // ExportWidths holds ColumnCount + 1 widths, so the loop runs to ColumnCount inclusive.
    for (int c = 0; c <= ColumnCount; ++c)
        grid.setColumnWidth(c, ExportWidths[c]);
    const QString cow = MatingText::Identifier(m_cowCountry, m_cowNumber);
    for (int r = 0; r < rowCount(); ++r) {
        grid.setText(r + 1, 0, cow);
        for (int c = 0; c < ColumnCount; ++c)
            grid.setText(r + 1, c + 1, OneLine(text(r, c)));
    }
}

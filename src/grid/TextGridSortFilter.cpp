/*
 * Presents the grid's data rows, those below its fixed rows, as a flat proxy over TextGridModel,
 * sorted by one column and narrowed by a filter text. takeRows lists every data row, sortRows
 * reorders that list (m_order) by keys built from each cell's text, and filterRows copies the
 * matching rows into m_shown and builds m_shownAt, the reverse map that mapFromSource uses. sort
 * and setFilterText re-run only the later steps and tell views through a layout change or a reset.
 * Rows or columns coming or going in the grid rebuild everything.
 */
#include "TextGridSortFilter.h"

#include "TextGridModel.h"

#include <QDate>
#include <QStringMatcher>

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {

// What a cell is sorted by. Kinds in the order they come in an ascending
// sort; empty cells come last whatever the order.
struct SortKey
{
    // The enumerator order is the order of kinds that Before compares first, so Empty being last
    // puts blank cells at the end.
    enum Kind : unsigned char
    {
        Number,
        Date,
        Text,
        Empty,
    };
    Kind kind = Empty;
    double value = 0;              // Number, Date (Julian day)
    const QString* text = nullptr; // Text: the cell's own
    // Text: its first 16 characters folded to small letters, 8 bits each,
    // when they are ASCII; most comparisons then need only these.
    quint64 head = 0;
    // Characters 9 to 16, packed like head; zero where the text is shorter.
    quint64 tail = 0;
    // False for other kinds and when a non-ASCII character occurs in the first 16; CompareTextKeys
    // then compares the full texts.
    bool packed = false;
    // The grid row the key came from, copied back into m_order once the keys are sorted.
    int gridRow = 0;
};

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number with an optional sign and "." or "," before the
// decimals, blanks around it allowed: "105", "-3", "0,85", " 12.5".
bool ReadNumber(QStringView text, double* value)
{
    // Only plain spaces are trimmed; a tab or other blank makes the text fail as a number.
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    // The limit keeps the copied characters, at most 40, inside the 48-byte buffer.
    if (text.isEmpty() || text.size() > 40)
        return false;
    char buffer[48];
    qsizetype n = 0;
    qsizetype i = 0;
    // A '+' is dropped rather than copied because std::from_chars does not accept a leading plus.
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        if (text[0] == QLatin1Char('-'))
            buffer[n++] = '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            digits = true;
            buffer[n++] = char(c.unicode());
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            point = true;
            // A comma is written as '.', the decimal point std::from_chars reads, so "0,85" parses
            // as 0.85.
            buffer[n++] = '.';
        } else {
            return false;
        }
    }
    // A sign or separator alone, such as "-" or ",", is not a number.
    if (!digits)
        return false;
    const auto result = std::from_chars(buffer, buffer + n, *value);
    // Fails on values out of range and on anything from_chars leaves unread.
    return result.ec == std::errc() && result.ptr == buffer + n;
}

// dd-mm-yyyy naming a real day.
bool ReadDate(QStringView text, double* value)
{
    // The fixed layout puts digits at 0-1, 3-4 and 6-9 and dashes at 2 and 5.
    if (text.size() != 10 || text[2] != QLatin1Char('-') || text[5] != QLatin1Char('-'))
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 3, 6};
    const int lengths[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (!IsDigit(text[i]))
                return false;
            parts[p] = parts[p] * 10 + text[i].digitValue();
        }
    }
    // QDate takes year, month, day; "31-02-2020" names no real day, fails here, then fails
    // ReadNumber at its dashes, so it sorts as text.
    const QDate date(parts[2], parts[1], parts[0]);
    if (!date.isValid())
        return false;
    *value = double(date.toJulianDay());
    return true;
}

// Texts regardless of case. Most are ASCII (identifiers, codes): those are
// compared a character at a time without folding copies of them.
int CompareTexts(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // At the first non-ASCII character in either text, the rest goes to Qt's case-insensitive
        // comparison; the equal prefix already checked is skipped.
        if (x >= 0x80 || y >= 0x80)
            return QtPrivate::compareStrings(a.sliced(i), b.sliced(i), Qt::CaseInsensitive);
        // Only ASCII capitals are folded on this path.
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal prefixes: the shorter text comes first, so "ab" sorts before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Two 64-bit words at 8 bits per character hold 16 characters.
constexpr qsizetype PackedLength = 16;

void Pack(SortKey& key)
{
    const QStringView text = *key.text;
    const qsizetype n = std::min(text.size(), PackedLength);
    quint64 words[2] = {0, 0};
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = text[i].unicode();
        // A non-ASCII character among the first 16 leaves the key unpacked, with head and tail
        // still zero.
        if (c >= 0x80)
            return;
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        // Character i goes into word i/8, the first character in the top byte. Comparing the words
        // as integers therefore orders texts like comparing characters, and unused bytes stay
        // zero, so "ab" packs below "abc".
        words[i / 8] |= quint64(c) << (8 * (7 - i % 8));
    }
    key.head = words[0];
    key.tail = words[1];
    key.packed = true;
}

SortKey KeyOf(const QString& text, int gridRow)
{
    SortKey key;
    key.gridRow = gridRow;
    // A blank or whitespace-only cell is Empty; an empty text passes all_of too.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        key.kind = SortKey::Empty;
    } else if (ReadDate(text, &key.value)) {
        key.kind = SortKey::Date;
    } else if (ReadNumber(text, &key.value)) {
        key.kind = SortKey::Number;
    } else {
        key.kind = SortKey::Text;
        // The key keeps a pointer to the caller's string, which must outlive every comparison of
        // the key.
        key.text = &text;
        Pack(key);
    }
    return key;
}

int CompareTextKeys(const SortKey& a, const SortKey& b)
{
    if (a.packed && b.packed) {
        if (a.head != b.head)
            return a.head < b.head ? -1 : 1;
        if (a.tail != b.tail)
            return a.tail < b.tail ? -1 : 1;
        // Equal words settle the comparison only when both texts fit in 16 characters; otherwise
        // the characters past 16 decide, compared in full.
        if (a.text->size() <= PackedLength && b.text->size() <= PackedLength)
            return 0; // the same characters, and no character is 0
    }
    // Also reached when either key is unpacked.
    return CompareTexts(*a.text, *b.text);
}

// a before b in an ascending sort (kinds first, then values).
bool Before(const SortKey& a, const SortKey& b)
{
    // Different kinds order by enumerator: a number precedes a date, a date precedes a text, and
    // anything precedes an empty cell.
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == SortKey::Text)
        return CompareTextKeys(a, b) < 0;
    // Numbers and dates compare by value; two Empty keys both hold 0 and compare equal.
    return a.value < b.value;
}

} // namespace

TextGridSortFilter::TextGridSortFilter(TextGridModel* grid, QObject* parent)
    : QAbstractProxyModel(parent), m_grid(grid)
{
    QAbstractProxyModel::setSourceModel(grid);
    // Rows that come or go: the list is taken again, in the same sort and
    // filter.
    const auto again = [this] {
        beginResetModel();
        takeRows();
        endResetModel();
        emit shownRowsChanged();
    };
    // Column changes rebuild too, since the sort column and the filter read cells across columns.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(grid, signal, this, again);
    connect(grid, &QAbstractItemModel::layoutChanged, this, again);
    // A grid reset is bracketed by this model's own reset: it begins here, and takeRows runs
    // before endResetModel once the grid is done.
    connect(grid, &QAbstractItemModel::modelAboutToBeReset, this,
            &TextGridSortFilter::beginResetModel);
    connect(grid, &QAbstractItemModel::modelReset, this, [this] {
        takeRows();
        endResetModel();
        emit shownRowsChanged();
    });
    // Cell edits are passed on without sorting or filtering again.
    connect(grid, &QAbstractItemModel::dataChanged, this, &TextGridSortFilter::sourceDataChanged);
    connect(grid, &QAbstractItemModel::headerDataChanged, this,
            &TextGridSortFilter::headerDataChanged);
    // Built with no sort column and no filter, so m_order and m_shown start in grid order.
    takeRows();
}

TextGridSortFilter::~TextGridSortFilter() = default;

// --- the rows ------------------------------------------------------------------------

void TextGridSortFilter::takeRows()
{
    // Fixed rows are left out of m_order; with no data rows the reserve is clamped to zero and the
    // loop adds nothing.
    const int first = m_grid->fixedRows();
    const int rows = m_grid->gridRowCount();
    m_order.clear();
    m_order.reserve(std::size_t(std::max(rows - first, 0)));
    for (int r = first; r < rows; ++r)
        m_order.push_back(r);
    // Sort before filter: filterRows copies from m_order, so m_shown keeps the sorted order.
    sortRows();
    filterRows();
}

void TextGridSortFilter::sortRows()
{
    const int column = m_sortColumn;
    // Column -1, or a column the grid no longer has, restores grid order.
    if (column < 0 || column >= m_grid->gridColumnCount()) {
        std::iota(m_order.begin(), m_order.end(), m_grid->fixedRows());
        return;
    }
    std::vector<SortKey> keys;
    keys.reserve(m_order.size());
    // From the grid's order, so that equal cells keep it in either direction.
    std::iota(m_order.begin(), m_order.end(), m_grid->fixedRows());
    for (const int row : m_order)
        keys.push_back(KeyOf(m_grid->text(row, column), row));
    if (m_sortOrder == Qt::AscendingOrder) {
        // stable_sort keeps equal keys in the grid order set just above.
        std::stable_sort(keys.begin(), keys.end(), Before);
    } else {
        std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
            // Empty cells stay last in a descending sort too. All other keys compare reversed, and
            // stability keeps equal ones in grid order rather than reversing them.
            if ((a.kind == SortKey::Empty) != (b.kind == SortKey::Empty))
                return b.kind == SortKey::Empty;
            return Before(b, a);
        });
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        m_order[i] = keys[i].gridRow;
}

void TextGridSortFilter::filterRows()
{
    m_shown.clear();
    // An empty filter keeps every row.
    if (m_filter.isEmpty()) {
        m_shown = m_order;
    } else {
        const int columns = m_grid->gridColumnCount();
        // Case-insensitive substring search, with the filter text taken literally.
        const QStringMatcher matcher(m_filter, Qt::CaseInsensitive);
        m_shown.reserve(m_order.size());
        for (const int row : m_order) {
            for (int c = 0; c < columns; ++c) {
                // The first matching column is enough; the rest of the row is not searched.
                if (matcher.indexIn(m_grid->text(row, c)) >= 0) {
                    m_shown.push_back(row);
                    break;
                }
            }
        }
    }
    // Sized to every grid row, so fixed rows and filtered-out rows map to -1; if grid row 5 is
    // shown third, m_shownAt[5] is 2.
    m_shownAt.assign(std::size_t(std::max(m_grid->gridRowCount(), 0)), -1);
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        m_shownAt[std::size_t(m_shown[i])] = int(i);
}

void TextGridSortFilter::sort(int column, Qt::SortOrder order)
{
    // Without a column the order is always ascending, so sort(-1, descending) matches the state
    // already held and returns early.
    if (column < 0)
        order = Qt::AscendingOrder;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;

    // Only the order changes: the cells a view keeps hold of (the current
    // one, the selection) follow their rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The grid row under each persistent index is recorded before the order changes, because its
    // proxy row means nothing afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<int, int>> cells; // grid row, column
    cells.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before)
        cells.emplace_back(gridRowAt(index.row()), index.column());
    sortRows();
    // The filter is unchanged, but m_shown must be rebuilt from the new m_order.
    filterRows();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto& [row, column] : cells) {
        // A grid row with no place in m_shownAt gets an invalid index.
        const int at = row >= 0 && std::size_t(row) < m_shownAt.size() ? m_shownAt[row] : -1;
        after << (at >= 0 ? index(at, column) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit shownRowsChanged();
}

void TextGridSortFilter::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    // A new filter changes which rows exist for views, so it resets the model rather than changing
    // the layout; the sort is kept and only filterRows runs.
    beginResetModel();
    m_filter = text;
    filterRows();
    endResetModel();
    emit shownRowsChanged();
}

int TextGridSortFilter::gridRowAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_shown.size() ? m_shown[std::size_t(row)] : -1;
}

std::vector<int> TextGridSortFilter::shownGridRows() const
{
    std::vector<int> rows;
    rows.reserve(m_shown.size() + 1);
    // Fixed rows are taken from the grid directly, clipped to its row count.
    for (int r = 0; r < m_grid->fixedRows() && r < m_grid->gridRowCount(); ++r)
        rows.push_back(r);
    rows.insert(rows.end(), m_shown.begin(), m_shown.end());
    return rows;
}

void TextGridSortFilter::sourceDataChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The grid tells one row at a time.
    const QModelIndex from = mapFromSource(topLeft);
    const QModelIndex to = mapFromSource(bottomRight);
    // Cells whose rows are not shown, or a range whose corners fall on different shown rows, emit
    // nothing.
    if (from.isValid() && to.isValid() && from.row() == to.row())
        emit dataChanged(from, to, roles);
}

// --- QAbstractProxyModel ---------------------------------------------------------------

QModelIndex TextGridSortFilter::index(int row, int column, const QModelIndex& parent) const
{
    // The model is flat: only top-level indexes inside the shown rows and the grid's columns are
    // valid.
    if (parent.isValid() || row < 0 || row >= shownRowCount() || column < 0 ||
        column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TextGridSortFilter::parent(const QModelIndex&) const
{
    return {};
}

int TextGridSortFilter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRowCount();
}

int TextGridSortFilter::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->gridColumnCount();
}

bool TextGridSortFilter::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_shown.empty();
}

Qt::ItemFlags TextGridSortFilter::flags(const QModelIndex& index) const
{
    // Every shown row is a plain data row: no need to ask the grid.
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndex TextGridSortFilter::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return m_grid->indexOfCell(gridRowAt(proxyIndex.row()), proxyIndex.column());
}

QModelIndex TextGridSortFilter::mapFromSource(const QModelIndex& sourceIndex) const
{
    const int row = m_grid->gridRow(sourceIndex);
    // Fixed rows and rows the filter leaves out hold -1 in m_shownAt and map to an invalid index.
    if (row < 0 || std::size_t(row) >= m_shownAt.size() || m_shownAt[std::size_t(row)] < 0)
        return {};
    return index(m_shownAt[std::size_t(row)], sourceIndex.column());
}

QVariant TextGridSortFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A column sorted for the first time starts from its smallest value.
    if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal)
        return int(Qt::AscendingOrder);
    // The titles do not depend on the rows (there may be none shown).
    return m_grid->headerData(section, orientation, role);
}

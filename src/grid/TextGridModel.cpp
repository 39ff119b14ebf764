/*
 * TextGridModel shows a TextGridStore to Qt item views as a tree. It maps grid rows to model
 * indexes through outline tables of parents, positions and child lists, which ensureTables
 * rebuilds in one pass on first use after a change marks them invalid. Structural edits run
 * between beginStructureChange and endStructureChange, which reset the model unless it is
 * suspended. Cell edits send dataChanged, or headerDataChanged for the title row, and
 * appendGridRow sends one row insertion instead of a reset where it can. Cell data combines the
 * store, the grid look and an optional, non-owned GridRowLooks source.
 */
#include "TextGridModel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

namespace {

// A carriage return is how callers put a line break into a cell; item views
// and screen readers want a newline.
QString displayText(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString shown = text;
    // Pairs are replaced before lone carriage returns, so "a\r\nb" becomes "a\nb" rather than
    // "a\n\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

bool looksNumeric(const QString& text)
{
    bool ok = false;
    // The text is trimmed first, so " 42 " counts as numeric.
    text.trimmed().toDouble(&ok);
    return ok;
}

Qt::Alignment alignmentFor(int setting, const QString& text)
{
    // An unset setting reads as 0 through QVariant::toInt, so it lands here: numeric texts align
    // right, other texts left, both vertically centred.
    if (setting < 1 || setting > 9) {
        const Qt::Alignment horizontal = looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft;
        return horizontal | Qt::AlignVCenter;
    }
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Settings 1 to 9 form a 3 by 3 table. For example, 6 gives horizontal[5 / 3] = AlignHCenter
    // and vertical[5 % 3] = AlignBottom.
    return horizontal[(setting - 1) / 3] | vertical[(setting - 1) % 3];
}

} // namespace

TextGridModel::TextGridModel(QObject* parent) : QAbstractItemModel(parent) {}

TextGridModel::~TextGridModel() = default;

// --- tables -----------------------------------------------------------------

void TextGridModel::ensureTables() const
{
    if (m_tablesValid)
        return;
    const int n = gridRowCount();
    m_parentOf.assign(n, -1);
    m_positionInParent.assign(n, 0);
    // There is one child list per grid row plus slot 0 for the top-level rows, because each list
    // is found at parent + 1.
    m_children.assign(n + 1, {});
    std::vector<int> openNodes;
    // The title row is skipped, so it keeps parent -1 and appears in no child list. A stack holds
    // the node rows whose sub-tree is still open. For example, levels 0(node),1,1(node),2,0 on
    // rows 1 to 5 give parents -1,1,1,3,-1.
    for (int i = fixedRows(); i < n; ++i) {
        const TextGridRow& r = *m_store.row(i);
        // A row closes every open node at its own level or deeper. Only node rows are pushed, so a
        // deeper row that follows a plain row still hangs under the nearest open node.
        while (!openNodes.empty() && m_store.row(openNodes.back())->level >= r.level)
            openNodes.pop_back();
        const int p = openNodes.empty() ? -1 : openNodes.back();
        std::vector<int>& siblings = m_children[p + 1];
        m_parentOf[i] = p;
        m_positionInParent[i] = static_cast<int>(siblings.size());
        siblings.push_back(i);
        if (r.node)
            openNodes.push_back(i);
    }
    m_tablesValid = true;
}

int TextGridModel::gridRow(const QModelIndex& index) const
{
    // An index made by another model gives -1.
    if (!index.isValid() || index.model() != this)
        return -1;
    ensureTables();
    const quintptr key = index.internalId();
    // The index's internal id is its parent row + 1 and its row() is its position in that parent's
    // list. Ids or positions that no longer fit the current tables give -1 instead of reading out
    // of range.
    if (key >= m_children.size())
        return -1;
    const std::vector<int>& list = m_children[key];
    if (index.row() < 0 || index.row() >= static_cast<int>(list.size()))
        return -1;
    return list[index.row()];
}

QModelIndex TextGridModel::indexOfCell(int row, int column) const
{
    if (row < fixedRows() || row >= gridRowCount() || column < 0 || column >= gridColumnCount())
        return {};
    ensureTables();
    // This is the inverse of gridRow: the position among siblings, with the parent row + 1 as id.
    return createIndex(m_positionInParent[row], column, quintptr(m_parentOf[row] + 1));
}

// --- QAbstractItemModel -----------------------------------------------------

QModelIndex TextGridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= gridColumnCount())
        return {};
    int p = -1;
    if (parent.isValid()) {
        // Only column 0 indexes have children, as in a tree view, so other parents give no index.
        if (parent.column() != 0)
            return {};
        p = gridRow(parent);
        if (p < 0)
            return {};
    }
    ensureTables();
    if (row >= static_cast<int>(m_children[p + 1].size()))
        return {};
    return createIndex(row, column, quintptr(p + 1));
}

QModelIndex TextGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    ensureTables();
    const quintptr key = child.internalId();
    // Id 0 marks a top-level row, which has the invalid index as parent. The parent row itself is
    // found by position in its own parent's list, in column 0.
    if (key == 0 || key > m_parentOf.size())
        return {};
    const int p = static_cast<int>(key) - 1;
    return createIndex(m_positionInParent[p], 0, quintptr(m_parentOf[p] + 1));
}

int TextGridModel::rowCount(const QModelIndex& parent) const
{
    int p = -1;
    if (parent.isValid()) {
        if (parent.column() != 0)
            return 0;
        p = gridRow(parent);
        if (p < 0)
            return 0;
    }
    ensureTables();
    return static_cast<int>(m_children[p + 1].size());
}

int TextGridModel::columnCount(const QModelIndex&) const
{
    return gridColumnCount();
}

bool TextGridModel::hasChildren(const QModelIndex& parent) const
{
    // This goes through rowCount, so a node row with no deeper rows after it reports no children.
    return rowCount(parent) > 0;
}

QVariant TextGridModel::cellData(int row, int column, int role) const
{
    const TextGridCell* c = cell(row, column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessible text get newlines for carriage returns; the edit role keeps the
        // raw text.
        return c ? displayText(c->text) : QString();
    case Qt::EditRole:
        return c ? c->text : QString();
    case Qt::ForegroundRole:
        if (c && c->hasFore)
            return QBrush(c->foreColor());
        return {};
    case Qt::BackgroundRole: {
        // The cell's own background wins over the row look's background.
        if (c && c->hasBack)
            return QBrush(c->backColor());
        const QColor back = rowLook(row).back;
        if (back.isValid())
            return QBrush(back);
        return {};
    }
    case Qt::FontRole: {
        const bool underline = rowLook(row).underline;
        // A font is built only for an explicit cell bold or an underlined row; otherwise the role
        // stays invalid and the view's font is used. Family and size are copied only when the grid
        // look has them.
        if ((c && c->bold >= 0) || underline) {
            QFont font;
            if (!m_look.fontFamily().isEmpty())
                font.setFamily(m_look.fontFamily());
            if (m_look.fontPointSize() > 0)
                font.setPointSizeF(m_look.fontPointSize());
            font.setBold(c && c->bold >= 0 ? c->bold != 0 : m_look.fontBold());
            font.setUnderline(underline);
            return font;
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const
{
    const int r = gridRow(index);
    if (r < 0 || index.column() >= gridColumnCount())
        return {};
    switch (role) {
    case Qt::TextAlignmentRole:
        // Alignment is worked out per cell, because the automatic choice depends on whether that
        // cell's text looks numeric.
        return QVariant::fromValue(alignmentFor(m_look.setting(GridSetting::CellAlignment).toInt(),
                                                text(r, index.column())));
    case GridRowRole:
        return r;
    case NodeRole:
        return m_store.row(r)->node;
    case CollapsedRole:
        return m_store.row(r)->collapsed;
    case OutlineLevelRole:
        return m_store.row(r)->level;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        // Plain text: the view shows it as such.
        const QString note = rowNote(r);
        // An empty note returns an invalid variant, so no empty tooltip or description is shown.
        return note.isEmpty() ? QVariant() : QVariant(note);
    }
    default:
        return cellData(r, index.column(), role);
    }
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The title row exists only as horizontal header sections, so a grid without a fixed row has
    // no header data.
    if (orientation != Qt::Horizontal || fixedRows() == 0 || section < 0 ||
        section >= gridColumnCount())
        return {};
    // Titles are always centred, whatever CellAlignment says.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return cellData(0, section, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const
{
    const int r = gridRow(index);
    if (r < 0)
        return Qt::NoItemFlags;
    // ItemIsEditable is never set, so views do not edit cells in place.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Node rows leave out ItemNeverHasChildren so views may ask them for children.
    if (!m_store.row(r)->node)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// --- change notification ------------------------------------------------------

void TextGridModel::beginStructureChange()
{
    if (!m_suspended)
        beginResetModel();
}

void TextGridModel::endStructureChange()
{
    // The tables are invalidated and the current cell is clamped even while suspended, and both
    // happen before endResetModel so views querying after the reset see fresh tables.
    m_tablesValid = false;
    clampCurrent();
    if (!m_suspended)
        endResetModel();
}

const QVector<int>& TextGridModel::TextRoles()
{
    static const QVector<int> roles{Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole};
    return roles;
}

const QVector<int>& TextGridModel::LookRoles()
{
    static const QVector<int> roles{Qt::ForegroundRole, Qt::BackgroundRole, Qt::FontRole};
    return roles;
}

const QVector<int>& TextGridModel::RowLookRoles()
{
    static const QVector<int> roles{Qt::BackgroundRole, Qt::FontRole, Qt::ToolTipRole,
                                    Qt::AccessibleDescriptionRole};
    return roles;
}

const QVector<int>& TextGridModel::CollapsedRoles()
{
    static const QVector<int> roles{CollapsedRole};
    return roles;
}

void TextGridModel::cellChanged(int row, int col1, int col2, const QVector<int>& roles)
{
    if (m_suspended)
        return;
    // The title row has no model index, so its changes go out as header changes for the same
    // columns.
    if (row < fixedRows()) {
        emit headerDataChanged(Qt::Horizontal, col1, col2);
        return;
    }
    emit dataChanged(indexOfCell(row, col1), indexOfCell(row, col2), roles);
}

void TextGridModel::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    if (suspended) {
        // Suspending tells the views nothing; the reset on resuming covers every change made
        // meanwhile.
        m_suspended = true;
        return;
    }
    // The views may have looked at the store while it was quiet; whatever
    // they think they know goes now, in one reset.
    beginResetModel();
    m_suspended = false;
    m_tablesValid = false;
    endResetModel();
}

void TextGridModel::clampCurrent()
{
    // With zero rows or columns the upper bound is 0, so the current cell stays at 0 even though
    // no such cell exists.
    m_currentRow = std::clamp(m_currentRow, 0, std::max(gridRowCount() - 1, 0));
    m_currentColumn = std::clamp(m_currentColumn, 0, std::max(gridColumnCount() - 1, 0));
}

// --- size -----------------------------------------------------------------------

void TextGridModel::setGridRowCount(int rows)
{
    // Negative counts become 0, and an unchanged count sends no reset.
    rows = std::max(rows, 0);
    if (rows != gridRowCount())
        structureChange([&] { m_store.setRowCount(rows); });
}

void TextGridModel::setGridColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns != gridColumnCount())
        structureChange([&] { m_store.setColumnCount(columns); });
}

void TextGridModel::setFixedRows(int rows)
{
    // For example, 3 becomes 1.
    rows = std::clamp(rows, 0, 1);
    if (rows != fixedRows())
        structureChange([&] { m_store.setFixedRows(rows); });
}

// --- cells ----------------------------------------------------------------------

void TextGridModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= gridRowCount() || column < 0 || column >= gridColumnCount())
        return;
    // Clearing a cell the store has no entry for returns early, so nothing is written to the store
    // and no signal is sent.
    if (text.isEmpty() && !cell(row, column))
        return;
    m_store.writableCell(row, column).text = text;
    cellChanged(row, column, column, TextRoles());
}

void TextGridModel::setRowLooks(const GridRowLooks* looks)
{
    m_rowLooks = looks;
    // Every data row may look different now.
    if (!m_suspended) {
        beginResetModel();
        endResetModel();
    }
}

GridRowLook TextGridModel::rowLook(int row) const
{
    if (!m_rowLooks || row < fixedRows() || row >= gridRowCount())
        return {};
    // The source is handed the store and the row to compute the look.
    return m_rowLooks->rowLook(m_store, row);
}

QString TextGridModel::rowNote(int row) const
{
    if (!m_rowLooks || row < fixedRows() || row >= gridRowCount())
        return {};
    return m_rowLooks->rowNote(m_store, row);
}

void TextGridModel::rowLookChanged(int row)
{
    // col2 is gridColumnCount() - 1, so a grid with no columns reports nothing.
    if (row >= fixedRows() && row < gridRowCount() && gridColumnCount() > 0)
        cellChanged(row, 0, gridColumnCount() - 1, RowLookRoles());
}

// --- rows -----------------------------------------------------------------------

void TextGridModel::appendGridRow(const QString& column0Text)
{
    TextGridRow r;
    // Cell 0 is filled only for a non-empty text in a grid that has columns.
    if (!column0Text.isEmpty() && gridColumnCount() > 0)
        r.cells.emplace_back().text = column0Text;
    const int newRow = gridRowCount();
    // Suspended grids, and a row that becomes the title row (for example row 0 of an empty grid
    // with one fixed row), take the reset path.
    if (m_suspended || newRow < fixedRows()) {
        beginStructureChange();
        m_store.insertRow(newRow, std::move(r));
        endStructureChange();
        return;
    }
    // A level-0 row at the bottom is a new top-level row: the views can take
    // it as one insertion instead of a reset.
    ensureTables();
    const int position = static_cast<int>(m_children[0].size());
    beginInsertRows(QModelIndex(), position, position);
    m_store.insertRow(newRow, std::move(r));
    m_parentOf.push_back(-1);
    m_positionInParent.push_back(position);
    m_children[0].push_back(newRow);
    m_children.emplace_back();
    endInsertRows();
}

void TextGridModel::removeGridRow(int row)
{
    if (row < 0 || row >= gridRowCount())
        return;
    // Removal always resets, because rows below may hang under different parents afterwards.
    beginStructureChange();
    m_store.removeRow(row);
    endStructureChange();
}

int TextGridModel::addChildNode(int parentRow, const QString& text, const QString& key)
{
    if (parentRow < fixedRows() || parentRow >= gridRowCount())
        return -1;
    beginStructureChange();
    TextGridRow& parent = m_store.writableRow(parentRow);
    parent.node = true;
    const int level = parent.level;
    // This scans past the parent's sub-tree, the rows deeper than its level. For example, with a
    // parent on row 2 at level 0, rows 3 and 4 at level 1 and row 5 at level 0, end is 5; the
    // child goes in at row 5 with level 1 and the old row 5 moves to row 6.
    int end = parentRow + 1;
    const int n = gridRowCount();
    while (end < n && m_store.row(end)->level > level)
        ++end;
    TextGridRow child;
    child.level = level + 1;
    // The child is itself marked as a node, so later children can hang under it.
    child.node = true;
    child.key = key;
    if (gridColumnCount() > 0)
        child.cells.emplace_back().text = text;
    m_store.insertRow(end, std::move(child));
    endStructureChange();
    return end;
}

void TextGridModel::setOutlineLevel(int row, int level)
{
    if (row < 0 || row >= gridRowCount())
        return;
    // Negative levels become 0. A new level can change parents, so it causes a reset.
    level = std::max(level, 0);
    if (m_store.row(row)->level == level)
        return;
    beginStructureChange();
    m_store.writableRow(row).level = level;
    endStructureChange();
}

void TextGridModel::setNode(int row, bool node)
{
    if (row < 0 || row >= gridRowCount() || m_store.row(row)->node == node)
        return;
    beginStructureChange();
    m_store.writableRow(row).node = node;
    endStructureChange();
}

void TextGridModel::setCollapsed(int row, bool collapsed)
{
    if (row < 0 || row >= gridRowCount() || m_store.row(row)->collapsed == collapsed)
        return;
    m_store.writableRow(row).collapsed = collapsed;
    // Collapsing changes no structure, so only CollapsedRole on column 0 is reported. The title
    // row keeps the flag without a signal.
    if (row >= fixedRows())
        cellChanged(row, 0, 0, CollapsedRoles());
}

void TextGridModel::setNodeKey(int row, const QString& key)
{
    // The key is no part of what the views show.
    if (row >= 0 && row < gridRowCount())
        m_store.writableRow(row).key = key;
}

int TextGridModel::parentRow(int row) const
{
    if (row < fixedRows() || row >= gridRowCount())
        return -1;
    ensureTables();
    return m_parentOf[row];
}

bool TextGridModel::isRowShown(int row) const
{
    if (row < 0 || row >= gridRowCount())
        return false;
    // The walk climbs parents through the tables that parentRow has just ensured. A row is hidden
    // when any ancestor is collapsed; the title row and top-level rows are always shown.
    for (int p = parentRow(row); p >= 0; p = m_parentOf[p]) {
        if (m_store.row(p)->collapsed)
            return false;
    }
    return true;
}

bool TextGridModel::setCurrentRow(int row)
{
    // No clamping is done here: out-of-range rows are rejected, unlike the clamp applied after
    // structural changes.
    if (row < 0 || row >= gridRowCount() || row == m_currentRow)
        return false;
    m_currentRow = row;
    return true;
}

bool TextGridModel::setCurrentColumn(int column)
{
    if (column < 0 || column >= gridColumnCount() || column == m_currentColumn)
        return false;
    m_currentColumn = column;
    return true;
}

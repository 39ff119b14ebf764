#include "TextGridView.h"

#include "GridHeaderView.h"
#include "GridItemDelegate.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "Twips.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// A grid's default lines when no setting names them.
const QColor kDefaultLineColor(192, 192, 192);

} // namespace

TextGridView::TextGridView(QWidget* parent)
    : QTreeView(parent), m_delegate(new GridItemDelegate(this)), m_header(new GridHeaderView(this))
{
    setHeader(m_header);
    setItemDelegate(m_delegate);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false); // a double click confirms a cell
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAllColumnsShowFocus(false);
    m_defaultIndentation = indentation();

    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { writeBackExpansion(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { writeBackExpansion(index, false); });
}

TextGridView::TextGridView(TextGrid* grid, QWidget* parent) : TextGridView(parent)
{
    setGrid(grid);
}

TextGridView::~TextGridView() = default;

void TextGridView::setGrid(TextGrid* grid)
{
    if (m_grid == grid)
        return;
    if (m_grid) {
        disconnect(m_grid, nullptr, this, nullptr);
        disconnect(m_model, nullptr, this, nullptr);
        if (m_proxy)
            disconnect(m_proxy, nullptr, this, nullptr);
    }
    m_grid = grid;
    m_model = grid ? grid->gridModel() : nullptr;
    m_proxy = nullptr;
    setModel(m_model);
    if (!grid)
        return;
    connect(m_model, &QAbstractItemModel::modelReset, this, &TextGridView::refresh);
    connect(grid, &TextGrid::appearanceChanged, this, &TextGridView::applyAppearance);
    connect(grid, &TextGrid::currentCellChanged, this, &TextGridView::applyCurrent);
    connect(grid, &TextGrid::updatesSuspendedChanged, this, &TextGridView::setSuspended);
    refresh();
    setSuspended(grid->updatesSuspended());
}

TextGrid* TextGridView::grid() const
{
    return m_grid;
}

void TextGridView::setRowProxy(QAbstractProxyModel* proxy)
{
    if (!m_grid || proxy == m_proxy)
        return;
    if (proxy && proxy->sourceModel() != m_model)
        return;
    QAbstractItemModel* shown = proxy ? static_cast<QAbstractItemModel*>(proxy) : m_model;
    disconnect(model(), &QAbstractItemModel::modelReset, this, &TextGridView::refresh);
    m_proxy = proxy;
    setModel(shown);
    connect(shown, &QAbstractItemModel::modelReset, this, &TextGridView::refresh);
    refresh();
}

QModelIndex TextGridView::indexOfCell(int row, int column) const
{
    if (!m_model)
        return {};
    const QModelIndex cell = m_model->indexOfCell(row, column);
    return m_proxy ? m_proxy->mapFromSource(cell) : cell;
}

int TextGridView::pixelsForTwips(int twips) const
{
    return Twips::ToPixelsX(twips, *this);
}

int TextGridView::gridRowOf(const QModelIndex& index) const
{
    if (!m_grid)
        return -1;
    return m_model->gridRow(m_proxy ? m_proxy->mapToSource(index) : index);
}

// --- following the grid --------------------------------------------------------

void TextGridView::refresh()
{
    if (!m_grid)
        return;
    // Expansion first: right after a reset the view has not laid out its
    // rows yet, so storing a thousand expanded nodes costs nothing.
    applyExpansion();
    applyAppearance();
    applyCurrent();
}

void TextGridView::applyExpansion()
{
    if (!m_grid)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const int rows = m_grid->rowCount();
    bool anyNode = false;
    for (int r = m_grid->fixedRows(); r < rows; ++r) {
        // Only a node can be open; a plain list has nothing to look up.
        const TextGridRow* row = m_model->row(r);
        if (!row->node)
            continue;
        anyNode = true;
        const QModelIndex index = indexOfCell(r, 0);
        if (!index.isValid())
            continue;
        const bool open = !row->collapsed;
        if (isExpanded(index) != open)
            setExpanded(index, open);
    }
    // A plain list keeps its first column's text at the left edge.
    setRootIsDecorated(anyNode);
}

void TextGridView::applyCurrent()
{
    if (!m_grid || m_syncing)
        return;
    const int row = m_grid->currentRow();
    const QModelIndex index = indexOfCell(row, m_grid->currentColumn());
    // A row inside a folded node stays folded: making it current in the view
    // would open its parents.
    if (!index.isValid() || index == currentIndex() || !m_grid->isRowShown(row))
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(index);
    setAutoScroll(scroll);
}

QColor TextGridView::settingColor(int which, const QColor& fallback) const
{
    const QVariant v = m_grid->setting(static_cast<GridSetting>(which));
    if (!v.isValid())
        return fallback;
    if (v.metaType() == QMetaType::fromType<QPalette::ColorRole>())
        return QApplication::palette(this).color(v.value<QPalette::ColorRole>());
    const QColor c = v.value<QColor>();
    return c.isValid() ? c : fallback;
}

void TextGridView::applyAppearance()
{
    if (!m_grid)
        return;
    const TextGrid& g = *m_grid;
    auto number = [&](GridSetting s, int fallback) {
        const QVariant v = g.setting(s);
        bool ok = false;
        const int n = v.toInt(&ok);
        return ok ? n : fallback;
    };
    auto flag = [&](GridSetting s) { return g.setting(s).toBool(); };

    QFont f = QApplication::font(this);
    // Short texts of simple scripts need no shaping engine (scripts that do
    // are shaped all the same); leaving it out spares the font tables it
    // copies and its code.
    f.setStyleStrategy(QFont::PreferNoShaping);
    if (!g.fontFamily().isEmpty())
        f.setFamily(g.fontFamily());
    if (g.fontPointSize() > 0)
        f.setPointSizeF(g.fontPointSize());
    f.setBold(g.fontBold());
    setFont(f);

    QPalette pal = QApplication::palette(this);
    if (g.backColor().isValid()) {
        pal.setColor(QPalette::Base, g.backColor());
        pal.setColor(QPalette::Window, g.backColor());
    }
    if (g.foreColor().isValid()) {
        pal.setColor(QPalette::Text, g.foreColor());
        pal.setColor(QPalette::WindowText, g.foreColor());
    }
    const int alt = static_cast<int>(GridSetting::AlternateRowColor);
    pal.setColor(QPalette::AlternateBase, settingColor(alt, pal.color(QPalette::AlternateBase)));
    const int selBack = static_cast<int>(GridSetting::SelectionBackColor);
    pal.setColor(QPalette::Highlight, settingColor(selBack, pal.color(QPalette::Highlight)));
    const int selFore = static_cast<int>(GridSetting::SelectionForeColor);
    pal.setColor(QPalette::HighlightedText,
                 settingColor(selFore, pal.color(QPalette::HighlightedText)));
    setPalette(pal);

    setAlternatingRowColors(flag(GridSetting::AlternateRows));
    setWordWrap(flag(GridSetting::WordWrap));
    setIndentation(std::max(number(GridSetting::OutlineIndent, m_defaultIndentation), 0));
    setAnimated(flag(GridSetting::AnimateOutline));
    const int selection = number(GridSetting::SelectionMode, 0);
    setSelectionBehavior(selection == 1 ? QAbstractItemView::SelectRows
                                        : QAbstractItemView::SelectItems);
    // A grid that is only read shows no selection; the keyboard still moves
    // the current cell, with its focus frame, for whoever reads it aloud.
    setSelectionMode(selection == 2 ? QAbstractItemView::NoSelection
                                    : QAbstractItemView::SingleSelection);
    if (selection == 2 && selectionModel())
        selectionModel()->clearSelection();
    m_outlineLines = std::clamp(number(GridSetting::OutlineLines, 0), 0, 2);

    GridItemDelegate::Look look;
    look.lineColor = settingColor(static_cast<int>(GridSetting::GridLineColor), kDefaultLineColor);
    m_outlineLineColor = look.lineColor;
    look.lineWidth = std::clamp(number(GridSetting::GridLineWidth, 1), 0, 16);
    look.cellPadding = std::clamp(number(GridSetting::CellPadding, 0), 0, 64);
    look.rowPadding = std::clamp(number(GridSetting::RowPadding, 0), -8, 64);
    m_delegate->setLook(look);
    m_header->setLineColor(
        settingColor(static_cast<int>(GridSetting::FixedLineColor), pal.color(QPalette::Dark)));

    setHeaderHidden(g.fixedRows() == 0);
    const int headerTwips = g.fixedRowHeight();
    m_header->setRowHeight(headerTwips > 0 ? std::max(Twips::ToPixelsY(headerTwips, *this), 1) : 0);
    const int columns = g.columnCount();
    // A last column without a width of its own takes the room the others
    // leave (see updateGeometries), so the grid never scrolls sideways just
    // for it.
    m_fillLastColumn = columns > 0 && g.columnWidth(columns - 1) < 0;
    for (int c = 0; c < columns; ++c) {
        const int twips = g.columnWidth(c);
        setColumnHidden(c, twips == 0);
        if (twips > 0)
            setColumnWidth(c, std::max(pixelsForTwips(twips), 1));
        else if (twips < 0 && !(m_fillLastColumn && c == columns - 1))
            setColumnWidth(c, m_header->defaultSectionSize());
    }
    updateGeometries();
    // Row heights depend on the padding and the font.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TextGridView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (m_geometriesDue) {
        m_geometriesDue = false;
        updateGeometries();
    }
}

void TextGridView::updateGeometries()
{
    // A view out of sight (a grid on a tab not shown yet, in a window still
    // at its login size) lays out its title row and scroll bars when it
    // comes into view: measuring them needs the fonts loaded.
    if (!isVisible()) {
        m_geometriesDue = true;
        return;
    }
    // The header's own stretching needs the header on screen; a grid without
    // a title row has none, so the width is worked out here, each time the
    // room changes.
    if (m_grid && m_fillLastColumn && model()) {
        const int last = model()->columnCount() - 1;
        int others = 0;
        for (int c = 0; c < last; ++c)
            others += isColumnHidden(c) ? 0 : columnWidth(c);
        const int room = viewport()->width() - others;
        setColumnWidth(last, std::max(room, 1));
    }
    QTreeView::updateGeometries();
}

void TextGridView::setSuspended(bool suspended)
{
    // Re-enabling updates schedules a single repaint of the whole view.
    setUpdatesEnabled(!suspended);
}

void TextGridView::writeBackExpansion(const QModelIndex& index, bool expanded)
{
    if (m_syncing || !m_grid)
        return;
    const int row = gridRowOf(index);
    if (row < 0)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    m_grid->setCollapsed(row, !expanded);
}

void TextGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_syncing || !m_grid)
        return;
    const int row = gridRowOf(current);
    if (row < 0)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    m_grid->setCurrentRow(row);
    m_grid->setCurrentColumn(current.column());
}

void TextGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    if (!m_grid || !roles.contains(TextGridModel::CollapsedRole) || m_syncing)
        return;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex index = topLeft.sibling(r, 0);
        const TextGridRow* row = m_model->row(gridRowOf(index));
        if (!row)
            continue;
        const bool open = row->node && !row->collapsed;
        if (isExpanded(index) != open)
            setExpanded(index, open);
    }
}

// --- user gestures ------------------------------------------------------------------

bool TextGridView::onExpandMark(const QPoint& pos, const QModelIndex& index) const
{
    // The branch area of the tree column lies before the cell's own rectangle.
    if (!index.isValid() || index.column() != 0)
        return false;
    const QRect cell = visualRect(index);
    return isRightToLeft() ? pos.x() > cell.right() : pos.x() < cell.left();
}

void TextGridView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool onCell =
        event->button() == Qt::LeftButton && index.isValid() && !onExpandMark(pos, index);
    m_pressed = onCell ? QPersistentModelIndex(index) : QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void TextGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool chosen = event->button() == Qt::LeftButton && m_pressed.isValid() &&
                        index == m_pressed && !onExpandMark(pos, index);
    const int row = gridRowOf(index);
    const int column = index.column();
    m_pressed = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // Last: the grid's listeners may rebuild the grid.
    if (chosen && m_grid && row >= 0)
        m_grid->chooseCell(row, column);
}

void TextGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool confirmed =
        event->button() == Qt::LeftButton && index.isValid() && !onExpandMark(pos, index);
    const int row = gridRowOf(index);
    const int column = index.column();
    QTreeView::mouseDoubleClickEvent(event);
    if (confirmed && m_grid && row >= 0)
        m_grid->confirmCell(row, column);
}

void TextGridView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const QModelIndex treeCell = current.sibling(current.row(), 0);
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int row = gridRowOf(current);
        if (row < 0 || !m_grid)
            break;
        const int column = current.column();
        QPointer<TextGrid> grid = m_grid;
        grid->chooseCell(row, column);
        if (grid)
            grid->confirmCell(row, column);
        event->accept();
        return;
    }
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (treeCell.isValid() && model()->hasChildren(treeCell)) {
            setExpanded(treeCell, event->key() == Qt::Key_Plus);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In the tree column the arrows fold and unfold a node before they
        // move between cells. Elsewhere they move to the next shown cell of
        // the row, node or not (a tree view would rather unfold the node).
        if (plain && current.isValid()) {
            const bool forward = event->key() == (isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
            if (current.column() == 0 && model()->hasChildren(treeCell) &&
                isExpanded(treeCell) != forward) {
                setExpanded(treeCell, forward);
                event->accept();
                return;
            }
            if (forward || current.column() > 0) {
                const int step = forward ? 1 : -1;
                const int columns = model()->columnCount();
                int c = current.column() + step;
                while (c >= 0 && c < columns && isColumnHidden(c))
                    c += step;
                if (c >= 0 && c < columns)
                    setCurrentIndex(current.sibling(current.row(), c));
                event->accept();
                return;
            }
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

// --- drawing ------------------------------------------------------------------------

void TextGridView::drawBranches(QPainter* painter, const QRect& rect,
                                const QModelIndex& index) const
{
    const int indent = indentation();
    if (indent <= 0 || rect.width() <= 0)
        return;
    const QModelIndex treeCell = index.sibling(index.row(), 0);
    if (selectionBehavior() == QAbstractItemView::SelectRows &&
        selectionModel()->isSelected(treeCell))
        painter->fillRect(rect, palette().brush(QPalette::Highlight));

    // The item's own mark sits in the last indentation step of the rect.
    const QRect own(rect.right() + 1 - indent, rect.top(), indent, rect.height());
    if (m_outlineLines > 0) {
        painter->save();
        painter->setPen(
            QPen(m_outlineLineColor, 1, m_outlineLines == 2 ? Qt::DotLine : Qt::SolidLine));
        const int midY = own.center().y();
        const bool more = treeCell.sibling(treeCell.row() + 1, 0).isValid();
        painter->drawLine(own.center().x(), own.top(), own.center().x(),
                          more ? own.bottom() : midY);
        painter->drawLine(own.center().x(), midY, own.right(), midY);
        QRect step = own;
        for (QModelIndex a = treeCell.parent(); a.isValid(); a = a.parent()) {
            step.translate(-indent, 0);
            if (step.right() < rect.left())
                break;
            if (a.sibling(a.row() + 1, 0).isValid())
                painter->drawLine(step.center().x(), step.top(), step.center().x(), step.bottom());
        }
        painter->restore();
    }
    if (model()->hasChildren(treeCell)) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = own;
        opt.state = QStyle::State_Children | QStyle::State_Enabled;
        if (isExpanded(treeCell))
            opt.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, painter, this);
    }
}

/*
 * TextGrid is a QObject front for a TextGridModel that it creates as its own child, and nearly
 * every getter and setter forwards to that model, to its cell store or to its look. Setters that
 * change how the grid looks end with lookChanged, which emits appearanceChanged unless the model
 * is suspended. Current-cell setters emit currentCellChanged only when the model reports a real
 * move. Saving hands the model's store to XlsWriter and writes the resulting bytes through
 * AtomicFile.
 */
#include "TextGrid.h"

#include "AtomicFile.h"
#include "TextGridModel.h"
#include "XlsWriter.h"

// The model gets this object as its Qt parent, so it is deleted with the grid and the defaulted
// destructor needs no cleanup of its own.
TextGrid::TextGrid(QObject* parent) : QObject(parent), m_model(new TextGridModel(this)) {}

TextGrid::~TextGrid() = default;

// --- size -------------------------------------------------------------------

int TextGrid::rowCount() const
{
    return m_model->gridRowCount();
}

void TextGrid::setRowCount(int rows)
{
    m_model->setGridRowCount(rows);
}

int TextGrid::columnCount() const
{
    return m_model->gridColumnCount();
}

void TextGrid::setColumnCount(int columns)
{
    m_model->setGridColumnCount(columns);
    lookChanged(); // the view's column widths
}

int TextGrid::fixedRows() const
{
    return m_model->fixedRows();
}

void TextGrid::setFixedRows(int rows)
{
    m_model->setFixedRows(rows);
    lookChanged(); // the header is shown or hidden
}

int TextGrid::fixedRowHeight() const
{
    return m_model->look().fixedRowHeight();
}

void TextGrid::setFixedRowHeight(int twips)
{
    // Any value below -1 is compared as -1. For example, setting -5 while the height is the
    // default -1 returns here with no signal.
    if (std::max(twips, -1) == fixedRowHeight())
        return;
    m_model->look().setFixedRowHeight(twips);
    lookChanged();
}

// --- cells ------------------------------------------------------------------

QString TextGrid::text(int row, int column) const
{
    return m_model->text(row, column);
}

void TextGrid::setText(int row, int column, const QString& text)
{
    m_model->setText(row, column, text);
}

int TextGrid::columnWidth(int column) const
{
    return m_model->columnWidth(column);
}

void TextGrid::setColumnWidth(int column, int twips)
{
    // The model does not check the column itself, so bounds are checked here. A width equal to the
    // current one, with anything below -1 counted as -1, returns early so no appearanceChanged is
    // sent for it.
    if (column < 0 || column >= columnCount() ||
        m_model->columnWidth(column) == std::max(twips, -1))
        return;
    m_model->setColumnWidth(column, twips);
    lookChanged();
}

void TextGrid::setCellForeColor(int row1, int col1, int row2, int col2, const QColor& color)
{
    // editCells clamps the rectangle to the grid and reports once per edited row. The lambda
    // captures color by reference, which works because it runs before this call returns.
    m_model->editCells(row1, col1, row2, col2, [&](TextGridCell& c) { c.setForeColor(color); });
}

void TextGrid::setCellBackColor(int row1, int col1, int row2, int col2, const QColor& color)
{
    m_model->editCells(row1, col1, row2, col2, [&](TextGridCell& c) { c.setBackColor(color); });
}

void TextGrid::setCellBold(int row1, int col1, int row2, int col2, bool bold)
{
    // Bold is stored as 0 or 1; a negative value means the cell has no bold of its own, which
    // cellBold and the model's font role both read as the grid's fontBold.
    m_model->editCells(row1, col1, row2, col2,
                       [&](TextGridCell& c) { c.bold = static_cast<signed char>(bold); });
}

QColor TextGrid::cellForeColor(int row, int column) const
{
    const TextGridCell* c = m_model->cell(row, column);
    // When the model has no cell there, the result is an invalid QColor.
    return c ? c->foreColor() : QColor();
}

QColor TextGrid::cellBackColor(int row, int column) const
{
    const TextGridCell* c = m_model->cell(row, column);
    return c ? c->backColor() : QColor();
}

bool TextGrid::cellBold(int row, int column) const
{
    // Positions outside the grid give false here rather than the grid-wide fontBold that a missing
    // cell inside the grid falls back to.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    const TextGridCell* c = m_model->cell(row, column);
    return c && c->bold >= 0 ? c->bold != 0 : fontBold();
}

void TextGrid::setRowLooks(const GridRowLooks* looks)
{
    m_model->setRowLooks(looks);
}

GridRowLook TextGrid::rowLook(int row) const
{
    return m_model->rowLook(row);
}

QString TextGrid::rowNote(int row) const
{
    return m_model->rowNote(row);
}

void TextGrid::rowLookChanged(int row)
{
    m_model->rowLookChanged(row);
}

// --- rows -------------------------------------------------------------------

void TextGrid::appendRow(const QString& column0Text)
{
    m_model->appendGridRow(column0Text);
}

void TextGrid::removeRow(int row)
{
    // The current row is compared before and after because the model clamps it after a removal.
    // For example, with 5 rows and row 4 current, removing row 4 leaves 4 rows and moves the
    // current row to 3, which emits currentCellChanged.
    const int before = currentRow();
    m_model->removeGridRow(row);
    if (before != currentRow() && !m_model->suspended())
        emit currentCellChanged();
}

int TextGrid::currentRow() const
{
    return m_model->currentRow();
}

void TextGrid::setCurrentRow(int row)
{
    // The model returns false for an out-of-range or unchanged row, so only a real move emits.
    if (m_model->setCurrentRow(row) && !m_model->suspended())
        emit currentCellChanged();
}

int TextGrid::currentColumn() const
{
    return m_model->currentColumn();
}

void TextGrid::setCurrentColumn(int column)
{
    if (m_model->setCurrentColumn(column) && !m_model->suspended())
        emit currentCellChanged();
}

// --- outline ----------------------------------------------------------------

int TextGrid::outlineLevel(int row) const
{
    const TextGridRow* r = m_model->row(row);
    // row() gives nullptr outside the grid, so the outline getters give 0, false or an empty key
    // there.
    return r ? r->level : 0;
}

void TextGrid::setOutlineLevel(int row, int level)
{
    m_model->setOutlineLevel(row, level);
}

bool TextGrid::isNode(int row) const
{
    const TextGridRow* r = m_model->row(row);
    return r && r->node;
}

void TextGrid::setNode(int row, bool node)
{
    m_model->setNode(row, node);
}

bool TextGrid::isCollapsed(int row) const
{
    const TextGridRow* r = m_model->row(row);
    return r && r->collapsed;
}

void TextGrid::setCollapsed(int row, bool collapsed)
{
    m_model->setCollapsed(row, collapsed);
}

QString TextGrid::nodeKey(int row) const
{
    const TextGridRow* r = m_model->row(row);
    return r ? r->key : QString();
}

void TextGrid::setNodeKey(int row, const QString& key)
{
    m_model->setNodeKey(row, key);
}

int TextGrid::addChildNode(const QString& text, const QString& key)
{
    // The child goes under the current row. The model returns -1 when that row is the title row or
    // lies outside the grid.
    return m_model->addChildNode(currentRow(), text, key);
}

int TextGrid::parentRow(int row) const
{
    return m_model->parentRow(row);
}

bool TextGrid::isRowShown(int row) const
{
    return m_model->isRowShown(row);
}

// --- whole-grid appearance ----------------------------------------------------

void TextGrid::lookChanged()
{
    // Signals are dropped while suspended; the model reset sent on resuming covers whatever
    // changed in the meantime.
    if (!m_model->suspended())
        emit appearanceChanged();
}

QString TextGrid::tag() const
{
    return m_tag;
}

void TextGrid::setTag(const QString& tag)
{
    m_tag = tag;
}

QColor TextGrid::backColor() const
{
    return m_model->look().backColor();
}

void TextGrid::setBackColor(const QColor& color)
{
    m_model->look().setBackColor(color);
    lookChanged();
}

QColor TextGrid::foreColor() const
{
    return m_model->look().foreColor();
}

void TextGrid::setForeColor(const QColor& color)
{
    m_model->look().setForeColor(color);
    lookChanged();
}

QString TextGrid::fontFamily() const
{
    return m_model->look().fontFamily();
}

void TextGrid::setFontFamily(const QString& family)
{
    m_model->look().setFontFamily(family);
    lookChanged();
}

qreal TextGrid::fontPointSize() const
{
    return m_model->look().fontPointSize();
}

void TextGrid::setFontPointSize(qreal points)
{
    // A zero or negative size is ignored without a signal.
    if (points <= 0)
        return;
    m_model->look().setFontPointSize(points);
    lookChanged();
}

bool TextGrid::fontBold() const
{
    return m_model->look().fontBold();
}

void TextGrid::setFontBold(bool bold)
{
    m_model->look().setFontBold(bold);
    lookChanged();
}

QVariant TextGrid::setting(GridSetting which) const
{
    return m_model->look().setting(which);
}

void TextGrid::setSetting(GridSetting which, const QVariant& value)
{
    // Unlike the width and height setters, this emits even when the value is unchanged.
    m_model->look().setSetting(which, value);
    lookChanged();
}

// --- bulk changes ---------------------------------------------------------------

bool TextGrid::updatesSuspended() const
{
    return m_model->suspended();
}

void TextGrid::setUpdatesSuspended(bool suspended)
{
    if (suspended == m_model->suspended())
        return;
    // Suspending emits the signal before the model goes quiet, and resuming emits it only after
    // the model's reset, so listeners see the flag change around the whole time without change
    // signals.
    if (suspended) {
        emit updatesSuspendedChanged(true);
        m_model->setSuspended(true);
        return;
    }
    // The reset makes the views take the whole grid again, look included.
    m_model->setSuspended(false);
    emit updatesSuspendedChanged(false);
}

// --- save -------------------------------------------------------------------------

bool TextGrid::saveToFile(const QString& fileName, int format, int flags, QString* error) const
{
    // Only format 6 is accepted; any other value fails with a message that names the number.
    if (format != 6) {
        if (error)
            *error = QStringLiteral("formato di file %1 sconosciuto").arg(format);
        return false;
    }
    // Only bit 1 of flags is read, as the all-rows switch for XlsWriter::AllRows; every other bit
    // is ignored.
    return saveRowsToFile(fileName, XlsWriter::AllRows(m_model->store(), (flags & 1) != 0), error);
}

bool TextGrid::saveRowsToFile(const QString& fileName, const std::vector<int>& rows,
                              QString* error) const
{
    XlsWriter writer;
    QByteArray workbook;
    // The whole file is built before the target is touched, so a grid that
    // cannot be written leaves an existing file as it was.
    if (!writer.build(m_model->store(), rows, fontBold(), &workbook, error))
        return false;
    return AtomicFile::Write(fileName, workbook, error);
}

// --- notifications ------------------------------------------------------------------

void TextGrid::chooseCell(int row, int column)
{
    // Out-of-range positions send nothing. Otherwise currentCellChanged may come first, and
    // cellChosen is emitted even when the cell was already current or updates are suspended.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    setCurrentRow(row);
    setCurrentColumn(column);
    emit cellChosen();
}

void TextGrid::confirmCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    // The same order as chooseCell: the cell becomes current before cellConfirmed is emitted.
    setCurrentRow(row);
    setCurrentColumn(column);
    emit cellConfirmed();
}

// Both accessors return the same object: this one as the plain item model for views, gridModel
// with its full type.
QAbstractItemModel* TextGrid::model() const
{
    return m_model;
}

TextGridModel* TextGrid::gridModel() const
{
    return m_model;
}

#pragma once

#include "GridRowLooks.h"
#include "GridSetting.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QAbstractItemModel;
class TextGridModel;

// A grid of text cells with an optional fixed title row, per-cell colours and
// bold, column widths in twips and outline (tree) rows. This is the data side
// of the grid control: every query handler works on it, and it needs no screen.
// TextGridView shows it.
//
// Rows and columns count from 0, row first. Reads outside the grid give empty
// values and writes outside it are ignored, so a handler never has to guard a
// cell access on its own.
class TextGrid final : public QObject
{
    Q_OBJECT
public:
    explicit TextGrid(QObject* parent = nullptr);
    ~TextGrid() override;

    // A new grid has one row (the fixed title row) and one column, the
    // current cell is (0, 0) and every setting is unset.

    // --- size -------------------------------------------------------------
    int rowCount() const;
    void setRowCount(int rows); // 1 keeps only row 0; growing appends empty rows
    int columnCount() const;
    void setColumnCount(int columns); // columns are added or dropped at the right
    int fixedRows() const;
    void setFixedRows(int rows); // 0 or 1: row 0 is the title row that stays in view
    // Height of the title row in twips; -1, the default, is as high as the
    // titles' own lines need. A taller row lets long titles break into more
    // lines at their blanks.
    int fixedRowHeight() const;
    void setFixedRowHeight(int twips);

    // --- cells ------------------------------------------------------------
    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);

    // Widths in twips (1440 to the inch). 0 hides the column, its texts stay.
    // -1 is the grid's default width.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int twips);

    // Rectangles are inclusive: first row, first column, last row, last column.
    void setCellForeColor(int row1, int col1, int row2, int col2, const QColor& color);
    void setCellBackColor(int row1, int col1, int row2, int col2, const QColor& color);
    void setCellBold(int row1, int col1, int row2, int col2, bool bold);
    QColor cellForeColor(int row, int column) const; // invalid when the cell has none
    QColor cellBackColor(int row, int column) const; // invalid when the cell has none
    bool cellBold(int row, int column) const;

    // Looks of whole data rows, from a source asked as the views need them
    // (see GridRowLooks): a background beneath the cells' own, an underline,
    // and a note beyond the cells' texts, their tooltip (after the whole text
    // of a cell that cuts it) and what screen readers give as their
    // description. The grid does not own the source; nullptr removes it.
    void setRowLooks(const GridRowLooks* looks);
    GridRowLook rowLook(int row) const;
    QString rowNote(int row) const;
    // For a source whose look or note of a row changed.
    void rowLookChanged(int row);

    // --- rows -------------------------------------------------------------
    void appendRow(const QString& column0Text); // the new row is the last row
    void removeRow(int row);                    // the rows below move up by one

    int currentRow() const;
    void setCurrentRow(int row);
    int currentColumn() const;
    void setCurrentColumn(int column);

    // --- outline ----------------------------------------------------------
    int outlineLevel(int row) const;
    void setOutlineLevel(int row, int level);
    bool isNode(int row) const;
    void setNode(int row, bool node);
    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    QString nodeKey(int row) const;
    void setNodeKey(int row, const QString& key);
    // Adds a child node, with the text in column 0 and the key, to the node of
    // the current row. The child lands at the end of that node's sub-tree and
    // is one outline level deeper. Returns the child's row, or -1 when the
    // current row is not a data row.
    int addChildNode(const QString& text, const QString& key);
    // The row of the node a row hangs under, or -1 for a top-level row.
    int parentRow(int row) const;
    // False when a collapsed node above the row hides it.
    bool isRowShown(int row) const;

    // --- whole-grid appearance -------------------------------------------
    QString tag() const;
    void setTag(const QString& tag);
    QColor backColor() const;
    void setBackColor(const QColor& color);
    QColor foreColor() const;
    void setForeColor(const QColor& color);
    QString fontFamily() const;
    void setFontFamily(const QString& family);
    qreal fontPointSize() const;
    void setFontPointSize(qreal points);
    bool fontBold() const;
    void setFontBold(bool bold);
    QVariant setting(GridSetting which) const; // invalid until set
    void setSetting(GridSetting which, const QVariant& value);

    // --- bulk changes -----------------------------------------------------
    // While suspended the grid sends no change signals and views do not
    // repaint; resuming sends one model reset, so building or pruning a
    // thousand rows costs one refresh.
    bool updatesSuspended() const;
    void setUpdatesSuspended(bool suspended);

    // --- save -------------------------------------------------------------
    // Writes the grid as a spreadsheet. format 6 is the Excel 97-2003
    // workbook (.xls); flags 1 writes every row, the fixed row included.
    // The file is replaced atomically. Returns false with a reason on failure.
    bool saveToFile(const QString& fileName, int format, int flags, QString* error = nullptr) const;
    // The same workbook with the given grid rows, in that order (the rows a
    // sorted or filtered view shows, the title row first).
    bool saveRowsToFile(const QString& fileName, const std::vector<int>& rows,
                        QString* error = nullptr) const;

    // --- notifications ----------------------------------------------------
    // Called by the view (or a test) for the two user gestures that choose a
    // cell: they make that cell current and raise the matching signal.
    void chooseCell(int row, int column);
    void confirmCell(int row, int column);

    QAbstractItemModel* model() const;
    TextGridModel* gridModel() const;

signals:
    void cellChosen();    // a click on a cell, or Enter
    void cellConfirmed(); // a double click on a cell, or Enter
    void appearanceChanged();
    void currentCellChanged();
    // Views stop repainting while the grid is suspended.
    void updatesSuspendedChanged(bool suspended);

private:
    void lookChanged();

    TextGridModel* m_model;
    QString m_tag;
};

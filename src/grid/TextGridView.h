#pragma once

#include <QPointer>
#include <QTreeView>

class GridHeaderView;
class QAbstractProxyModel;
class GridItemDelegate;
class TextGrid;
class TextGridModel;

// Shows a TextGrid: the fixed row as the header, the outline tree in column
// 0 with expand and collapse marks, grid lines, the grid's font, colours and
// display settings. Keyboard users reach every cell; screen readers read
// every cell and header through Qt's item-view accessibility.
//
// Gestures that choose a cell:
//   - a left click on a cell (pressed and released on the same cell, not on
//     an expand mark) raises the grid's cellChosen;
//   - a double click on a cell raises cellConfirmed (after the cellChosen of
//     its first click);
//   - Enter or Return raises cellChosen and then cellConfirmed for the
//     current cell.
// Expand and collapse: the mark in column 0 with the mouse; Right and Left on
// a node in column 0, or + and -, with the keyboard.
class TextGridView final : public QTreeView
{
    Q_OBJECT
public:
    explicit TextGridView(QWidget* parent = nullptr);
    explicit TextGridView(TextGrid* grid, QWidget* parent = nullptr);
    ~TextGridView() override;

    void setGrid(TextGrid* grid);
    TextGrid* grid() const;

    // Shows the grid's rows through a proxy over the grid's model (a
    // TextGridSortFilter), which decides their order and which are shown.
    // The view still speaks grid rows to the grid: the current cell, the
    // cells chosen and the folds are the grid's.
    void setRowProxy(QAbstractProxyModel* proxy);
    // The view's index of a grid cell; invalid when the cell is not shown.
    QModelIndex indexOfCell(int row, int column) const;

    // Pixels for a length in twips on this view's screen.
    int pixelsForTwips(int twips) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyAppearance();
    void applyExpansion();
    void applyCurrent();
    void setSuspended(bool suspended);
    void writeBackExpansion(const QModelIndex& index, bool expanded);
    bool onExpandMark(const QPoint& pos, const QModelIndex& index) const;
    int gridRowOf(const QModelIndex& index) const;
    QColor settingColor(int which, const QColor& fallback) const;

    QPointer<TextGrid> m_grid;
    TextGridModel* m_model = nullptr;
    QAbstractProxyModel* m_proxy = nullptr;
    GridItemDelegate* m_delegate;
    GridHeaderView* m_header;
    QPersistentModelIndex m_pressed;
    int m_defaultIndentation;
    int m_outlineLines = 0;
    QColor m_outlineLineColor;
    bool m_syncing = false;
    bool m_fillLastColumn = false;
    bool m_geometriesDue = false;
};

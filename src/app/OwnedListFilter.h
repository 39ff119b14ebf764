#pragma once

#include <QObject>

#include <vector>

class QLabel;
class QLineEdit;
class TextGrid;
class TextGridSortFilter;
class TextGridView;

// The member's own animals as they want to see them: a click on a column's
// title sorts the list by it (again: the other way), the filter box keeps
// the animals with its text in any column, and the caption beside it counts
// what shows. The grid keeps its rows as the login wrote them; only the
// view's order and choice of rows change, so choosing an animal, and the
// export, still work on the grid's own rows.
class OwnedListFilter final : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the filter box.
    OwnedListFilter(TextGrid& owned, QLineEdit& filterBox, QLabel& caption);

    // The view that shows the list: the rows in their order, the titles
    // that sort it.
    void showIn(TextGridView& view);

    // What an export writes: the title row, then the animals as shown.
    std::vector<int> shownGridRows() const;
    bool isFiltered() const;
    int shownCount() const;
    int totalCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount();

    TextGridSortFilter* m_rows;
    QLabel& m_caption;
};

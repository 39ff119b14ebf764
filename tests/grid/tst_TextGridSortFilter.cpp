#include "GridUpdatePause.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridSortFilter.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

// The rows of a flat grid sorted by what their cells hold and filtered by
// plain text, as a view shows them; the grid itself never changes.
class tst_TextGridSortFilter final : public QObject
{
    Q_OBJECT

private:
    // A grid with a title row; column 0 names each row ("r1", "r2", ...),
    // column 1 holds the cells given.
    static void Fill(TextGrid& grid, const QStringList& cells)
    {
        GridUpdatePause pause(grid);
        grid.setColumnCount(2);
        grid.setRowCount(1);
        grid.setText(0, 0, QStringLiteral("Nome"));
        grid.setText(0, 1, QStringLiteral("Valore"));
        for (int i = 0; i < cells.size(); ++i) {
            grid.appendRow(QStringLiteral("r%1").arg(i + 1));
            grid.setText(i + 1, 1, cells.at(i));
        }
    }

    static QStringList Shown(const TextGridSortFilter& rows)
    {
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.index(row, 0).data().toString();
        return names;
    }

private slots:
    void sortsByWhatCellsHold_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("order"); // Qt::SortOrder
        QTest::addColumn<QStringList>("shown");

        const int up = Qt::AscendingOrder;
        const int down = Qt::DescendingOrder;
        QTest::newRow("numbers, not their texts")
            << QStringList{"9", "100", "-5", "10.5", "10"} << up
            << QStringList{"r3", "r1", "r5", "r4", "r2"};
        QTest::newRow("decimal comma, sign, blanks")
            << QStringList{"0,85", "+2", " 1 ", "0.9"} << up << QStringList{"r1", "r4", "r3", "r2"};
        QTest::newRow("dates, not their texts")
            << QStringList{"01-12-2011", "31-01-2012", "15-06-2010"} << up
            << QStringList{"r3", "r1", "r2"};
        QTest::newRow("dates the other way")
            << QStringList{"01-12-2011", "31-01-2012", "15-06-2010"} << down
            << QStringList{"r2", "r1", "r3"};
        // A day that does not exist is a text.
        QTest::newRow("no such day")
            << QStringList{"31-02-2012", "01-01-2000", "12"} << up << QStringList{"r3", "r2", "r1"};
        QTest::newRow("texts regardless of case") << QStringList{"it02", "DE01", "IT01", "at09"}
                                                  << up << QStringList{"r4", "r2", "r3", "r1"};
        QTest::newRow("numbers, dates, texts")
            << QStringList{"abc", "01-01-2000", "7"} << up << QStringList{"r3", "r2", "r1"};
        QTest::newRow("empty cells last")
            << QStringList{"", "2", " ", "1"} << up << QStringList{"r4", "r2", "r1", "r3"};
        QTest::newRow("empty cells last the other way too")
            << QStringList{"", "2", " ", "1"} << down << QStringList{"r2", "r4", "r1", "r3"};
        QTest::newRow("equal cells keep the grid's order")
            << QStringList{"F", "M", "F", "M"} << up << QStringList{"r1", "r3", "r2", "r4"};
        QTest::newRow("equal cells keep it the other way too")
            << QStringList{"F", "M", "F", "M"} << down << QStringList{"r2", "r4", "r1", "r3"};
    }

    void sortsByWhatCellsHold()
    {
        QFETCH(QStringList, cells);
        QFETCH(int, order);
        QFETCH(QStringList, shown);

        TextGrid grid;
        Fill(grid, cells);
        TextGridSortFilter rows(grid.gridModel());
        rows.sort(1, Qt::SortOrder(order));
        QCOMPARE(Shown(rows), shown);
        rows.sort(-1);
        QCOMPARE(Shown(rows).first(), QStringLiteral("r1"));
        QCOMPARE(grid.text(1, 0), QStringLiteral("r1"));
    }

    void filtersByPlainText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("none") << "" << QStringList{"r1", "r2", "r3", "r4"};
        QTest::newRow("any column") << "r3" << QStringList{"r3"};
        QTest::newRow("regardless of case") << "abc" << QStringList{"r1", "r2"};
        QTest::newRow("a dot") << "." << QStringList{"r3"};
        QTest::newRow("a pattern is text") << "a.c" << QStringList{};
        QTest::newRow("a pattern of its own") << "(x" << QStringList{"r4"};
    }

    void filtersByPlainText()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);

        TextGrid grid;
        Fill(grid, {"ABC", "xabcx", "1.5", "(x"});
        TextGridSortFilter rows(grid.gridModel());
        QSignalSpy changed(&rows, &TextGridSortFilter::shownRowsChanged);
        rows.setFilterText(filter);
        QCOMPARE(Shown(rows), shown);
        QCOMPARE(rows.shownRowCount(), int(shown.size()));
        QCOMPARE(rows.dataRowCount(), 4);
        QCOMPARE(rows.isFiltered(), !filter.isEmpty());
        QCOMPARE(changed.size(), filter.isEmpty() ? 0 : 1);
        // What an export reads: the title row, then the rows shown.
        std::vector<int> expected{0};
        for (const QString& name : shown)
            expected.push_back(name.mid(1).toInt());
        QCOMPARE(rows.shownGridRows(), expected);
    }

    // The grid filled again, or a row added, is sorted and filtered as
    // before; a cell the view holds on to follows its row when the order
    // changes; indexes map to the grid's own cells.
    void followsTheGrid()
    {
        TextGrid grid;
        Fill(grid, {"3", "1", "2"});
        TextGridSortFilter rows(grid.gridModel());
        rows.sort(1, Qt::DescendingOrder);
        rows.setFilterText(QStringLiteral("r"));
        QCOMPARE(Shown(rows), (QStringList{"r1", "r3", "r2"}));

        const QPersistentModelIndex held = rows.index(2, 1); // r2
        rows.sort(1, Qt::AscendingOrder);
        QCOMPARE(held.row(), 0);
        QCOMPARE(held.data().toString(), QStringLiteral("1"));
        QCOMPARE(rows.gridRowAt(held.row()), 2);
        QCOMPARE(grid.gridModel()->gridRow(rows.mapToSource(held)), 2);
        QCOMPARE(rows.mapFromSource(grid.gridModel()->indexOfCell(1, 1)), rows.index(2, 1));

        // A row comes in empty and takes its place then; its cell written
        // afterwards moves it at the next sort.
        grid.appendRow(QStringLiteral("r4"));
        grid.setText(4, 1, QStringLiteral("0"));
        QCOMPARE(Shown(rows), (QStringList{"r2", "r3", "r1", "r4"}));
        rows.sort(1, Qt::DescendingOrder);
        rows.sort(1, Qt::AscendingOrder);
        QCOMPARE(Shown(rows), (QStringList{"r4", "r2", "r3", "r1"}));
        Fill(grid, {"5", "4", "x"});
        QCOMPARE(Shown(rows), (QStringList{"r2", "r1", "r3"}));
        rows.setFilterText(QStringLiteral("x"));
        QCOMPARE(Shown(rows), (QStringList{"r3"}));

        // A later change of a cell reaches the view at its shown row.
        QSignalSpy cell(&rows, &QAbstractItemModel::dataChanged);
        grid.setText(3, 1, QStringLiteral("xy"));
        QCOMPARE(cell.size(), 1);
        QCOMPARE(cell.first().at(0).toModelIndex(), rows.index(0, 1));
        // The titles stay readable when no row is shown.
        rows.setFilterText(QStringLiteral("nothing"));
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(rows.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valore"));
    }
};

QTEST_MAIN(tst_TextGridSortFilter)
#include "tst_TextGridSortFilter.moc"

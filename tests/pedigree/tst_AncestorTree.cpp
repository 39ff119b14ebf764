/*
 * Checks how AncestorTree fills a pedigree TextGrid after DesignPedigreeGrid has prepared it.
 * BuildAncestorTree lays out all 1023 ancestor positions as an outline tree under the title row,
 * and BuildAncestorRows does the same for a chosen set of positions. Each test starts from a fresh
 * grid, builds it, then reads back cell text, outline level, fold state, parent row, current row
 * and model signals. RowOf finds a position's row by scanning the text, without relying on the
 * tree's own parent links.
 */
#include "AncestorTree.h"
#include "PedigreeLayout.h"
#include "TextGrid.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTest>

using namespace PedigreeLayout;

class tst_AncestorTree final : public QObject
{
    Q_OBJECT

private:
    // The row that holds a pedigree position, found the slow way.
    static int RowOf(const TextGrid& fg, int position)
    {
        // Starts at 1 to skip the title row; the cell is compared as exact decimal text, so a cell
        // holding "03" would not match position 3.
        for (int row = 1; row < fg.rowCount(); ++row) {
            if (fg.text(row, ColPosition) == QString::number(position))
                return row;
        }
        // -1 means no row holds the position; labelsPositions rejects it with row > 0, and
        // parentRow returns the same value for the root.
        return -1;
    }

private slots:
    void buildsEveryPositionOnce()
    {
        TextGrid fg;
        DesignPedigreeGrid(fg);
        fg.setText(0, 0, QStringLiteral("Relazione"));
        // Whatever was there before goes, title row aside.
        fg.setRowCount(40);
        // Leftover content in an old row, which the build has to replace.
        fg.setText(5, 3, QStringLiteral("IT0000000005"));
        AncestorTree::BuildAncestorTree(fg);
        // A second build must give the same grid, not a doubled one; the row-count check below
        // covers both calls.
        AncestorTree::BuildAncestorTree(fg);

        // 1024 is the title row plus positions 1 to 1023, that is 2^10 − 1 positions over
        // generations 0 to 9.
        QCOMPARE(fg.rowCount(), 1024);
        QCOMPARE(fg.columnCount(), 9);
        QCOMPARE(fg.text(0, 0), QStringLiteral("Relazione"));
        QCOMPARE(fg.text(1, ColRelation), QStringLiteral("1"));
        QCOMPARE(fg.text(1, ColPosition), QStringLiteral("1"));
        QVector<bool> seen(1024, false);
        for (int row = 1; row < fg.rowCount(); ++row) {
            const int position = fg.text(row, ColPosition).toInt();
            // Slot 0 of seen is never used; each position must fall in 1..1023 and appear only
            // once.
            QVERIFY2(position >= 1 && position <= 1023 && !seen[position],
                     qPrintable(QStringLiteral("row %1").arg(row)));
            seen[position] = true;
            if (position > 1) // every animal hangs under its child
                QCOMPARE(fg.text(fg.parentRow(row), ColPosition), QString::number(position / 2));
            // A build fills only the relation and position columns; every column from ColCountry
            // on stays empty.
            for (int column = ColCountry; column < fg.columnCount(); ++column)
                QVERIFY(fg.text(row, column).isEmpty());
        }
        // The build must not leave the grid suspended when it started unsuspended.
        QVERIFY(!fg.updatesSuspended());
        // The search for the last parent made its row current.
        QCOMPARE(fg.currentRow(), RowOf(fg, 511));
    }

    // The subject is labelled "1". Every other position gets M when even and P when odd, followed
    // by its generation, floor(log2(position)). So 511, in 256..511, reads P8, and 1022, in
    // 512..1023, reads M9.
    void labelsPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("parent"); // 0: the root
        QTest::addColumn<bool>("collapsed");

        QTest::newRow("subject") << 1 << "1" << 0 << false;
        QTest::newRow("mother") << 2 << "M1" << 1 << false;
        QTest::newRow("father") << 3 << "P1" << 1 << false;
        // From the grandparents on, every row starts collapsed, including the generation 9 rows,
        // which have no children.
        QTest::newRow("maternal grandmother") << 4 << "M2" << 2 << true;
        QTest::newRow("maternal grandfather") << 5 << "P2" << 2 << true;
        QTest::newRow("paternal grandmother") << 6 << "M2" << 3 << true;
        QTest::newRow("paternal grandfather") << 7 << "P2" << 3 << true;
        QTest::newRow("generation 3") << 8 << "M3" << 4 << true;
        QTest::newRow("last of generation 8") << 511 << "P8" << 255 << true;
        QTest::newRow("first of generation 9") << 512 << "M9" << 256 << true;
        QTest::newRow("deepest mother") << 1022 << "M9" << 511 << true;
        QTest::newRow("deepest father") << 1023 << "P9" << 511 << true;
    }

    void labelsPositions()
    {
        QFETCH(int, position);
        QFETCH(QString, label);
        QFETCH(int, parent);
        QFETCH(bool, collapsed);

        TextGrid fg;
        DesignPedigreeGrid(fg);
        AncestorTree::BuildAncestorTree(fg);

        const int row = RowOf(fg, position);
        QVERIFY(row > 0);
        QCOMPARE(fg.text(row, ColRelation), label);
        // The root has no parent, so parentRow returns -1 for it.
        QCOMPARE(fg.parentRow(row), parent == 0 ? -1 : RowOf(fg, parent));
        QCOMPARE(fg.isCollapsed(row), collapsed);
        if (parent != 0) {
            // A tree display: the row lies inside its parent's sub-tree.
            const int parentRow = RowOf(fg, parent);
            QVERIFY(row > parentRow);
            // A row in between at the parent's level or shallower would mean the row had been
            // placed under another branch.
            for (int between = parentRow + 1; between < row; ++between)
                QVERIFY(fg.outlineLevel(between) > fg.outlineLevel(parentRow));
        }
        // Only the subject, its parents and grandparents are in view at first.
        QCOMPARE(fg.isRowShown(row), position <= 7);
    }

    // A tree of some positions only is the whole tree with the other rows
    // removed: the same rows in the same order, each with its label, level,
    // fold, key and parent row, and the same current row.
    void keepsOnlyTheGivenPositions_data()
    {
        QTest::addColumn<QList<int>>("positions");

        QTest::newRow("none") << QList<int>{};
        QTest::newRow("subject only") << QList<int>{1};
        // Gaps where a kept position's parent is missing: 2 for 5, 7 for 14 and 511 for 1022.
        QTest::newRow("gaps") << QList<int>{1, 3, 5, 14, 1022};
        // Without position 1, no kept row has the subject above it.
        QTest::newRow("no subject") << QList<int>{3, 4, 9};
        // Drops only 1023, so 1022 becomes the last row.
        QTest::newRow("all but the last") << [] {
            QList<int> all;
            for (int position = 1; position < 1023; ++position)
                all << position;
            return all;
        }();
    }

    void keepsOnlyTheGivenPositions()
    {
        QFETCH(QList<int>, positions);

        TextGrid pruned;
        DesignPedigreeGrid(pruned);
        AncestorTree::BuildAncestorTree(pruned);
        // Walks backwards so that removing a row does not shift the rows still to be visited; row
        // 0, the title, is never removed.
        for (int row = pruned.rowCount() - 1; row >= 1; --row) {
            if (!positions.contains(pruned.text(row, ColPosition).toInt()))
                pruned.removeRow(row);
        }
        TextGrid fg;
        DesignPedigreeGrid(fg);
        // Extra rows that BuildAncestorRows must discard.
        fg.setRowCount(30);
        // In any order, and a position given twice counts once.
        std::vector<int> keep(positions.rbegin(), positions.rend());
        // The list reversed, with the first position repeated at the end, so {1, 3, 5} becomes {5,
        // 3, 1, 1}.
        if (!positions.isEmpty())
            keep.push_back(positions.front());
        AncestorTree::BuildAncestorRows(fg, keep);

        // For "none" both grids keep only the title row.
        QCOMPARE(fg.rowCount(), pruned.rowCount());
        for (int row = 1; row < fg.rowCount(); ++row) {
            for (int column = 0; column < pruned.columnCount(); ++column)
                QCOMPARE(fg.text(row, column), pruned.text(row, column));
            QCOMPARE(fg.outlineLevel(row), pruned.outlineLevel(row));
            QCOMPARE(fg.isNode(row), pruned.isNode(row));
            QCOMPARE(fg.isCollapsed(row), pruned.isCollapsed(row));
            QCOMPARE(fg.nodeKey(row), pruned.nodeKey(row));
            QCOMPARE(fg.parentRow(row), pruned.parentRow(row));
        }
        QCOMPARE(fg.currentRow(), pruned.currentRow());
    }

    void rebuildsInOneRefresh()
    {
        TextGrid fg;
        DesignPedigreeGrid(fg);
        QAbstractItemModel* model = fg.model();
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        AncestorTree::BuildAncestorTree(fg);
        // One modelReset and no row or cell signals means a view redraws once, however many rows
        // are written.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);

        // Inside a longer bulk change the rebuild leaves the grid suspended.
        fg.setUpdatesSuspended(true);
        AncestorTree::BuildAncestorTree(fg);
        QVERIFY(fg.updatesSuspended());
        fg.setUpdatesSuspended(false);
        // By the time the suspension is lifted, the second rebuild has added exactly one more
        // reset.
        QCOMPARE(resets.count(), 2);
    }
};

// Runs the test slots with a core application only, without a GUI.
QTEST_GUILESS_MAIN(tst_AncestorTree)
#include "tst_AncestorTree.moc"

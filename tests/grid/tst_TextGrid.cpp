/*
 * Tests drive a TextGrid through short scripts, direct calls and its item model, then compare a
 * compact text dump or read values back. run turns a ';'-separated script into grid calls, dump
 * renders size, current cell and each data row's outline state, and buildPedigree grows a binary
 * tree through addChildNode. The data-driven operations test combines run and dump under
 * QAbstractItemModelTester, so the model's signals are checked at every step. The other slots
 * cover the model tree, cell and row looks, calls outside the grid, signals held back while
 * updates are suspended, chosen and confirmed cells, and the two Library style presets.
 */
#include "Library.h"
#include "TextGrid.h"
#include "TextGridModel.h"

#include <QAbstractItemModelTester>
#include <QMap>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

namespace {

// Runs a little script of grid operations, one per ';'-separated step:
//   rows N | cols N | fixed N | text R C T | append T | remove R | level R L
//   node R | leaf R | fold R | unfold R | current R | column C | child T K | width C W
// A text of "-" stands for the empty text.
void run(TextGrid& g, const QString& script)
{
    // SkipEmptyParts drops empty steps, so an empty script or a trailing ';' (as in "text 4 0 d;")
    // adds no step.
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        // trimmed() strips the blanks around each ';' before the step is cut into words at single
        // spaces.
        const QStringList a = step.trimmed().split(QLatin1Char(' '));
        // A missing argument reads as an empty string, so n() gives 0 for it.
        auto n = [&](int i) { return a.value(i).toInt(); };
        // A word can never be empty after splitting on spaces, so "-" is the only way a step can
        // pass an empty text.
        auto t = [&](int i) { return a.value(i) == QLatin1String("-") ? QString() : a.value(i); };
        const QString op = a.value(0);
        // QFAIL returns from run itself, but the failure is already recorded for the running test.
        if (op == QLatin1String("rows"))
            g.setRowCount(n(1));
        else if (op == QLatin1String("cols"))
            g.setColumnCount(n(1));
        else if (op == QLatin1String("fixed"))
            g.setFixedRows(n(1));
        else if (op == QLatin1String("text"))
            g.setText(n(1), n(2), t(3));
        else if (op == QLatin1String("append"))
            g.appendRow(t(1));
        else if (op == QLatin1String("remove"))
            g.removeRow(n(1));
        else if (op == QLatin1String("level"))
            g.setOutlineLevel(n(1), n(2));
        else if (op == QLatin1String("node"))
            g.setNode(n(1), true);
        else if (op == QLatin1String("leaf"))
            g.setNode(n(1), false);
        else if (op == QLatin1String("fold"))
            g.setCollapsed(n(1), true);
        else if (op == QLatin1String("unfold"))
            g.setCollapsed(n(1), false);
        else if (op == QLatin1String("current"))
            g.setCurrentRow(n(1));
        else if (op == QLatin1String("column"))
            g.setCurrentColumn(n(1));
        else if (op == QLatin1String("child"))
            g.addChildNode(t(1), t(2));
        else if (op == QLatin1String("width"))
            g.setColumnWidth(n(1), n(2));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// "rows x cols @row,col | row 0 | row 1 ..." where a row is its texts joined
// by '/' (an empty text is "_"), and a data row adds ":L<level>" with N
// (node), C (collapsed), H (hidden under a folded node) and ^<parent row>.
QString dump(const TextGrid& g)
{
    QStringList parts;
    // The header is "rows x cols @currentRow,currentColumn". For example, "3x1 @2,0" means three
    // rows, one column and the current cell at row 2, column 0.
    parts << QStringLiteral("%1x%2 @%3,%4")
                 .arg(g.rowCount())
                 .arg(g.columnCount())
                 .arg(g.currentRow())
                 .arg(g.currentColumn());
    for (int r = 0; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.columnCount(); ++c)
            cells << (g.text(r, c).isEmpty() ? QStringLiteral("_") : g.text(r, c));
        QString row = cells.join(QLatin1Char('/'));
        // Rows below fixedRows() are title rows and get no outline suffix. After "fixed 0", row 0
        // is dumped as a data row, for example "a:L0N".
        if (r >= g.fixedRows()) {
            row += QStringLiteral(":L%1").arg(g.outlineLevel(r));
            if (g.isNode(r))
                row += QLatin1Char('N');
            if (g.isCollapsed(r))
                row += QLatin1Char('C');
            if (!g.isRowShown(r))
                row += QLatin1Char('H');
            // A negative parent row marks a top-level row, so nothing is added for it.
            if (g.parentRow(r) >= 0)
                row += QStringLiteral("^%1").arg(g.parentRow(r));
        }
        parts << row;
    }
    return parts.join(QStringLiteral(" | "));
}

// The pedigree skeleton's way of building its tree: a linear search of the
// parent by its column-0 text, then two children.
void buildPedigree(TextGrid& g, int parents)
{
    // Nine columns and a single row 0, which stays the fixed title row.
    g.setColumnCount(9);
    g.setRowCount(1);
    // The root is appended with "1" as its column-0 text rather than added as a child, so it has
    // no node key.
    g.appendRow(QStringLiteral("1"));
    g.setText(1, 1, QStringLiteral("1"));
    g.setOutlineLevel(1, 0);
    g.setNode(1, true);
    // Parent p was added earlier as a child of p/2, so the search below always finds it. With 511
    // parents there are 1 + 1 + 2 * 511 = 1024 rows.
    for (int p = 1; p <= parents; ++p) {
        const QString key = QString::number(p);
        for (int r = 1; r < g.rowCount(); ++r) {
            if (g.text(r, 0) == key) {
                // addChildNode works on the current row, so the parent has to be made current
                // before its two children are added.
                g.setCurrentRow(r);
                break;
            }
        }
        // Each child uses its number both as its column-0 text and as its node key.
        g.addChildNode(QString::number(2 * p), QString::number(2 * p));
        g.addChildNode(QString::number(2 * p + 1), QString::number(2 * p + 1));
    }
}

} // namespace

class tst_TextGrid : public QObject
{
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
    void modelFollowsOutline();
    void cellLookOnRectangles();
    void readsAndWritesOutsideAreHarmless();
    void pedigreeSkeletonShape();
    void modelSignals();
    void suspendedGridResetsOnce();
    void chooseAndConfirmSetCurrentCell();
    void presetsStyleOnce_data();
    void presetsStyleOnce();
    void presetValues();
};

// Each case is a script for run together with the dump expected after it.
void tst_TextGrid::operations_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new grid") << ""
                              << "1x1 @0,0 | _";
    // "rows 1" drops rows 1 to 3, including the text in row 2, and the current row 3 clamps to 0.
    QTest::newRow("row count 1 keeps only row 0")
        << "cols 2; rows 4; text 0 0 A; text 0 1 B; text 2 0 x; current 3; rows 1"
        << "1x2 @0,0 | A/B";
    // New rows are data rows at level 0 with empty texts.
    QTest::newRow("growing adds empty rows at the bottom") << "cols 2; text 0 0 A; rows 3"
                                                           << "3x2 @0,0 | A/_ | _/_:L0 | _/_:L0";
    // Shrinking to two columns discards column 2's "c", so growing back to three gives an empty
    // cell.
    QTest::newRow("columns change at the right")
        << "cols 3; rows 2; text 1 0 a; text 1 1 b; text 1 2 c; cols 2; cols 3"
        << "2x3 @0,0 | _/_/_ | a/b/_:L0";
    // append puts its argument in column 0. "append -" adds a row whose texts are all empty.
    QTest::newRow("append lands last with its column 0 text")
        << "cols 2; rows 2; text 1 1 q; append x; append -"
        << "4x2 @0,0 | _/_ | _/q:L0 | x/_:L0 | _/_:L0";
    QTest::newRow("remove moves the rows below up")
        << "rows 4; text 1 0 a; text 2 0 b; text 3 0 c; remove 2"
        << "3x1 @0,0 | _ | a:L0 | c:L0";
    // Removing row 4 moves the current row from 4 to 3, and removing row 3 moves it to 2, while
    // the row count goes from 5 to 3.
    QTest::newRow("current row clamps when rows go") << "rows 5; current 4; remove 4; remove 3"
                                                     << "3x1 @2,0 | _ | _:L0 | _:L0";
    QTest::newRow("current column clamps when columns go") << "cols 4; column 3; cols 2"
                                                           << "1x2 @0,1 | _/_";
    // "current 7" and "current -1" lie outside the three rows, so the current row stays 2.
    QTest::newRow("current row out of range is ignored")
        << "rows 3; current 2; current 7; current -1"
        << "3x1 @2,0 | _ | _:L0 | _:L0";
    // A row's parent is the nearest node above it with a lower level. Row 4 at level 1 skips row 3
    // (level 2) and row 2 (level 1) and lands on row 1.
    QTest::newRow("outline levels give parents")
        << "rows 5; text 1 0 a; text 2 0 b; text 3 0 c; text 4 0 d;"
           "node 1; level 2 1; node 2; level 3 2; level 4 1"
        << "5x1 @0,0 | _ | a:L0N | b:L1N^1 | c:L2^2 | d:L1^1";
    // Folding row 2 hides its level-2 rows 3 and 4. Row 2 stays shown, and so does its sibling row
    // 5.
    QTest::newRow("collapsed node hides its whole sub-tree")
        << "rows 6; node 1; level 2 1; node 2; level 3 2; level 4 2; level 5 1; fold 2"
        << "6x1 @0,0 | _ | _:L0N | _:L1NC^1 | _:L2H^2 | _:L2H^2 | _:L1^1";
    // Row 2 is hidden because its ancestor is folded, yet it is not collapsed itself.
    QTest::newRow("folding the root hides every descendant")
        << "rows 4; node 1; level 2 1; node 2; level 3 2; fold 1"
        << "4x1 @0,0 | _ | _:L0NC | _:L1NH^1 | _:L2H^2";
    // Row 2 is not a node, so row 3 at level 2 hangs under row 1 instead.
    QTest::newRow("a row deeper than a leaf hangs under the node above")
        << "rows 4; node 1; level 2 1; level 3 2"
        << "4x1 @0,0 | _ | _:L0N | _:L1^1 | _:L2^1";
    // Trace: a and b go after r's sub-tree, which pushes z to row 4. c goes under a at row 3,
    // which pushes b to 4 and z to 5. d then ends r's sub-tree at row 5, and z ends at row 6. The
    // current row stays 1 throughout.
    QTest::newRow("child lands at the end of the current node's sub-tree")
        << "rows 1; append r; node 1; append z; current 1; child a ka; child b kb;"
           "current 2; child c kc; current 1; child d kd"
        << "7x1 @1,0 | _ | r:L0N | a:L1N^1 | c:L2N^2 | b:L1N^1 | d:L1N^1 | z:L0";
    // Row r was never marked as a node, but giving it a child makes it one.
    QTest::newRow("child of a plain row makes it a node")
        << "rows 1; append r; current 1; child a ka"
        << "3x1 @1,0 | _ | r:L0N | a:L1N^1";
    // The current row is 0, the fixed row, so nothing is added.
    QTest::newRow("child of the fixed row is refused") << "rows 1; child a ka"
                                                       << "1x1 @0,0 | _";
    // After row 2 goes, b and c keep level 2, but the nearest node above them at a lower level is
    // now row 1.
    QTest::newRow("removing a node hands its children to the node above")
        << "rows 1; append r; current 1; child a ka; current 2; child b kb; child c kc;"
           "remove 2"
        << "4x1 @2,0 | _ | r:L0N | b:L2N^1 | c:L2N^1";
    // Once folded row 2 is gone, b has no collapsed ancestor left, so it is shown again.
    QTest::newRow("removing a folded node shows its children")
        << "rows 1; append r; current 1; child a ka; current 2; child b kb; fold 2; remove 2"
        << "3x1 @2,0 | _ | r:L0N | b:L2N^1";
    QTest::newRow("no fixed row: row 0 is a data row")
        << "rows 3; fixed 0; text 0 0 a; node 0; level 1 1"
        << "3x1 @0,0 | a:L0N | _:L1^0 | _:L0";
    // A zero width changes only how a column is drawn, not the texts it holds.
    QTest::newRow("zero width keeps the texts") << "cols 2; rows 2; text 1 1 v; width 1 0"
                                                << "2x2 @0,0 | _/_ | _/v:L0";
}

void tst_TextGrid::operations()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    TextGrid g;
    // The tester is built before run so that it watches every model signal the script causes.
    // QtTest mode turns any inconsistency into a test failure.
    QAbstractItemModelTester tester(g.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    run(g, script);
    QCOMPARE(dump(g), expected);
}

// Every data row appears once in the model, under the model index of its
// parent row, and in grid order among its siblings.
void tst_TextGrid::modelFollowsOutline()
{
    TextGrid g;
    QAbstractItemModelTester tester(g.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Fifteen parents give 31 pedigree rows below the title row.
    buildPedigree(g, 15);
    g.setFixedRows(1);
    // The grid keeps the '\r' in this text, while the header data shows it as '\n', as checked at
    // the end.
    g.setText(0, 0, QStringLiteral("Relazione\r(titolo)"));
    // Removing a node partway through makes the model follow a reparenting as well as plain
    // insertions.
    g.removeRow(5);
    TextGridModel* m = g.gridModel();
    int seen = 0;
    // std::function lets the lambda call itself for each child index.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int pRow) {
        int previous = pRow;
        for (int i = 0; i < m->rowCount(parent); ++i) {
            const QModelIndex child = m->index(i, 0, parent);
            const int r = m->gridRow(child);
            // At the top level pRow is -1, which matches parentRow for rows that have no parent.
            QCOMPARE(g.parentRow(r), pRow);
            // previous starts at the parent's row, so the first child must lie below its parent
            // and later siblings must lie further down.
            QVERIFY(r > previous);
            QCOMPARE(child.data().toString(), g.text(r, 0));
            QCOMPARE(m->indexOfCell(r, 0), child);
            previous = r;
            ++seen;
            walk(child, r);
        }
    };
    walk(QModelIndex(), -1);
    // Every row except title row 0 must be reached, and the checks above keep any row from being
    // counted twice.
    QCOMPARE(seen, g.rowCount() - 1);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Relazione\n(titolo)"));
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("Relazione\n(titolo)"));
    // Model row 0 at the top level is the root row, whose accessible text is its column-0 text
    // "1".
    QCOMPARE(m->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("1"));
    QCOMPARE(g.text(0, 0), QStringLiteral("Relazione\r(titolo)"));
}

void tst_TextGrid::cellLookOnRectangles()
{
    TextGrid g;
    g.setColumnCount(4);
    g.setRowCount(4);
    const QColor red(255, 0, 0);
    const QColor yellow(255, 255, 0);
    // Rectangles are given as first row, first column, last row, last column, all inclusive. This
    // one colours rows 1 and 2 in columns 1 and 2.
    g.setCellForeColor(1, 1, 2, 2, red);
    g.setCellBackColor(2, 0, 9, 1, yellow); // clipped to the grid
    g.setCellBold(0, 0, 0, 3, true);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const bool fore = r >= 1 && r <= 2 && c >= 1 && c <= 2;
            // Rows 2 to 9 are clipped to rows 2 and 3, and columns 0 and 1 are kept.
            const bool back = r >= 2 && c <= 1;
            // A cell with no colour of its own reads back as an invalid QColor.
            QCOMPARE(g.cellForeColor(r, c), fore ? red : QColor());
            QCOMPARE(g.cellBackColor(r, c), back ? yellow : QColor());
            QCOMPARE(g.cellBold(r, c), r == 0);
        }
    }
    // The model shows them through the item roles, the header included.
    const QModelIndex cell = g.gridModel()->indexOfCell(2, 1);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), red);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), yellow);
    // Row 0 is the header, so its bold shows through headerData.
    QVERIFY(g.model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

    // A cell's own bold wins over the grid's font.
    g.setFontBold(true);
    g.setCellBold(1, 0, 1, 0, false);
    QVERIFY(!g.cellBold(1, 0));
    // Cell (3,3) has no bold of its own, so it follows the grid's bold font.
    QVERIFY(g.cellBold(3, 3));

    // Row looks come from a source that finds its rows by what they hold:
    // a background beneath the cells' own, an underline with the grid's bold
    // unless a cell has its own, a note as every cell's tooltip and
    // description. The title row shows none; rows keep theirs when rows
    // above them go.
    struct Source final : GridRowLooks
    {
        // Looks are keyed by the text in column 3, so a row keeps its look when row indices shift.
        QMap<QString, GridRowLook> looks; // by the text of column 3
        QMap<QString, QString> notes;
        // The counters are mutable because the overrides are const. They show how often the grid
        // asks the source.
        mutable int asked = 0;
        mutable int notesAsked = 0;
        GridRowLook rowLook(const TextGridStore& store, int row) const override
        {
            ++asked;
            return looks.value(store.text(row, 3));
        }
        QString rowNote(const TextGridStore& store, int row) const override
        {
            ++notesAsked;
            return notes.value(store.text(row, 3));
        }
    } source;
    const QColor pale(190, 226, 248);
    const QString note = QStringLiteral("Compare 2 volte");
    // At this point column 3 holds each row's index, "0" to "3". Row 3 has no look and no note.
    for (int row = 0; row < 4; ++row)
        g.setText(row, 3, QString::number(row));
    source.looks[QStringLiteral("0")] = {pale, true};
    source.looks[QStringLiteral("1")] = {pale, true};
    source.looks[QStringLiteral("2")] = {pale, false};
    for (const char* key : {"0", "1", "2"})
        source.notes[QString::fromLatin1(key)] = note;
    QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
    // Installing a source resets the model once, so views re-read every cell.
    g.setRowLooks(&source);
    QCOMPARE(resets.size(), 1);
    const auto at = [&g](int row, int column) { return g.gridModel()->indexOfCell(row, column); };
    // Cell (2,1) has its own yellow background, which covers row 2's pale one.
    QCOMPARE(at(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(), yellow);
    QCOMPARE(at(1, 3).data(Qt::BackgroundRole).value<QBrush>().color(), pale);
    QVERIFY(!at(3, 3).data(Qt::BackgroundRole).isValid());
    const QFont underlined = at(1, 3).data(Qt::FontRole).value<QFont>();
    // Row 1's look asks for an underline, and the grid's bold font still applies to it.
    QVERIFY(underlined.underline() && underlined.bold());
    // Cell (1,0) was given bold off, which overrides the grid's bold.
    QVERIFY(!at(1, 0).data(Qt::FontRole).value<QFont>().bold());
    // Row 2 has no underline and cell (2,3) has no bold of its own, so no font is given.
    QVERIFY(!at(2, 3).data(Qt::FontRole).isValid());
    // Drawing a cell asks for no note: working one out may cost.
    QCOMPARE(source.notesAsked, 0);
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(at(1, column).data(Qt::ToolTipRole).toString(), note);
        QCOMPARE(at(2, column).data(Qt::AccessibleDescriptionRole).toString(), note);
        QVERIFY(!at(3, column).data(Qt::ToolTipRole).isValid());
        // The source has a look and a note for "0", yet header row 0 shows neither.
        QVERIFY(!g.model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!g.model()
                     ->headerData(column, Qt::Horizontal, Qt::FontRole)
                     .value<QFont>()
                     .underline());
    }
    QVERIFY(!g.model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
    QCOMPARE(g.rowLook(0), GridRowLook());
    g.removeRow(1);
    // Row 1 now holds the old row 2's "2" in column 3, so it takes that row's look and note. Row 2
    // holds "3", which has neither.
    QCOMPARE(g.rowLook(1), (GridRowLook{pale, false}));
    QCOMPARE(g.rowNote(1), note);
    QCOMPARE(g.rowLook(2), GridRowLook());

    // A row whose look changed is told to the views alone.
    QSignalSpy changes(g.model(), &QAbstractItemModel::dataChanged);
    g.rowLookChanged(2);
    // One dataChanged covers columns 0 to 3 of row 2 only, with no reset.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex(), at(2, 0));
    QCOMPARE(changes.first().at(1).toModelIndex(), at(2, 3));
    g.setRowLooks(nullptr);
    // The counter is cleared after removing the source, so any later query would show up.
    source.asked = 0;
    QVERIFY(!at(1, 3).data(Qt::BackgroundRole).isValid());
    QCOMPARE(source.asked, 0);
}

void tst_TextGrid::readsAndWritesOutsideAreHarmless()
{
    TextGrid g;
    g.setColumnCount(2);
    g.setRowCount(2);
    // Each write below lies outside the 2x2 grid and must leave it unchanged.
    g.setText(5, 0, QStringLiteral("x"));
    g.setText(0, -1, QStringLiteral("x"));
    g.setText(1, 2, QStringLiteral("x"));
    g.setColumnWidth(7, 100);
    g.setCellBold(-5, -5, -1, -1, true);
    g.setOutlineLevel(9, 2);
    g.setCollapsed(9, true);
    g.removeRow(9);
    QCOMPARE(dump(g), QStringLiteral("2x2 @0,0 | _/_ | _/_:L0"));
    QCOMPARE(g.text(-1, 0), QString());
    QCOMPARE(g.text(1, 9), QString());
    // An out-of-range column reads back as width -1, and an out-of-range row has no key, no
    // parent, is not shown and is not bold.
    QCOMPARE(g.columnWidth(9), -1);
    QCOMPARE(g.nodeKey(9), QString());
    QCOMPARE(g.parentRow(9), -1);
    QVERIFY(!g.isRowShown(9));
    QVERIFY(!g.cellBold(9, 0));
}

void tst_TextGrid::pedigreeSkeletonShape()
{
    TextGrid g;
    buildPedigree(g, 511);
    // 511 parents give 1 + 1 + 1022 = 1024 rows.
    QCOMPARE(g.rowCount(), 1024);
    QHash<QString, int> rowOf;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (r > 1) // the root is appended, not added as a child
            QCOMPARE(g.nodeKey(r), g.text(r, 0));
        rowOf.insert(g.text(r, 0), r);
    }
    // All 1023 column-0 texts are distinct.
    QCOMPARE(rowOf.size(), 1023);
    for (int k = 1; k <= 511; ++k) {
        const int parent = rowOf.value(QString::number(k));
        // Person k's children are 2k and 2k+1.
        const int mother = rowOf.value(QString::number(2 * k));
        const int father = rowOf.value(QString::number(2 * k + 1));
        QCOMPARE(g.parentRow(mother), parent);
        QCOMPARE(g.parentRow(father), parent);
        // Children are added at the end of their parent's sub-tree, depth first. For k = 2, its
        // children take rows 3 and 4, which pushes 3 down to row 5.
        QVERIFY(parent < mother && mother < father); // a sub-tree lies below its row
    }
    // Folding generation 2 leaves the subject, parents and grandparents shown.
    for (int r = 1; r < g.rowCount(); ++r) {
        // Numbers 1 to 3 stay open. Numbers 4 to 7 are folded but still shown, and everything from
        // 8 on sits under them and is hidden.
        if (g.text(r, 0).toInt() >= 4)
            g.setCollapsed(r, true);
    }
    int shown = 0;
    for (int r = 1; r < g.rowCount(); ++r)
        shown += g.isRowShown(r) ? 1 : 0;
    QCOMPARE(shown, 7);
}

void tst_TextGrid::modelSignals()
{
    TextGrid g;
    g.setColumnCount(3);
    g.setRowCount(3);
    QSignalSpy data(g.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy header(g.model(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(g.model(), &QAbstractItemModel::rowsInserted);

    // A data cell's change arrives as one dataChanged, whose index maps back to grid row 2, column
    // 1.
    g.setText(2, 1, QStringLiteral("x"));
    QCOMPARE(data.count(), 1);
    const QModelIndex changed = data.at(0).at(0).value<QModelIndex>();
    QCOMPARE(g.gridModel()->gridRow(changed), 2);
    QCOMPARE(changed.column(), 1);
    // Row 0 is the header, so writing into it emits headerDataChanged instead.
    g.setText(0, 2, QStringLiteral("T"));
    QCOMPARE(header.count(), 1);
    g.appendRow(QStringLiteral("a"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(resets.count(), 0);
    // Removing a row gives a single reset instead of a removal signal.
    g.removeRow(1);
    QCOMPARE(resets.count(), 1);
}

void tst_TextGrid::suspendedGridResetsOnce()
{
    TextGrid g;
    QAbstractItemModelTester tester(g.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);
    QSignalSpy data(g.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(g.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy look(&g, &TextGrid::appearanceChanged);
    QSignalSpy current(&g, &TextGrid::currentCellChanged);
    QSignalSpy suspended(&g, &TextGrid::updatesSuspendedChanged);

    g.setUpdatesSuspended(true);
    // Setting the same value again is counted once: the spy sees only one "on" and one "off".
    g.setUpdatesSuspended(true);
    buildPedigree(g, 511);
    for (int r = 1; r < g.rowCount(); ++r)
        g.setText(r, 1, g.text(r, 0));
    // Only rows 0 to 15 remain, so the root is the model's single top-level row.
    for (int r = g.rowCount() - 1; r > 15; --r)
        g.removeRow(r);
    // Width and font changes fall under appearanceChanged, which also stays silent.
    g.setColumnWidth(1, 0);
    g.setFontPointSize(12);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(data.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(look.count(), 0);
    QCOMPARE(current.count(), 0);

    g.setUpdatesSuspended(false);
    // Resuming gives exactly one reset in place of everything held back.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(g.model()->rowCount(), 1);
    QCOMPARE(suspended.count(), 2);
    QVERIFY(!g.updatesSuspended());
}

void tst_TextGrid::chooseAndConfirmSetCurrentCell()
{
    TextGrid g;
    g.setColumnCount(4);
    g.setRowCount(5);
    QList<QPoint> atChosen;
    QList<QPoint> atConfirmed;
    // Both lambdas read the current cell, so they show that it is already set when the signal
    // fires.
    connect(&g, &TextGrid::cellChosen, this,
            [&] { atChosen << QPoint(g.currentColumn(), g.currentRow()); });
    connect(&g, &TextGrid::cellConfirmed, this,
            [&] { atConfirmed << QPoint(g.currentColumn(), g.currentRow()); });
    // Arguments are row then column, so (3,2) is recorded as QPoint(2,3), with the column as x.
    g.chooseCell(3, 2);
    g.confirmCell(4, 1);
    // Row 9 lies outside the five rows, so no signal fires and the current cell stays where it
    // was.
    g.chooseCell(9, 1); // not a cell: nothing happens
    QCOMPARE(atChosen, QList<QPoint>{QPoint(2, 3)});
    QCOMPARE(atConfirmed, QList<QPoint>{QPoint(1, 4)});
}

void tst_TextGrid::presetsStyleOnce_data()
{
    // Only a tag of exactly "1" counts as already styled. Every other tag, even " 1" or "01", is
    // styled and then set to "1".
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("styled");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("marked") << QStringLiteral("1") << false;
    QTest::newRow("blank before") << QStringLiteral(" 1") << true;
    QTest::newRow("blank after") << QStringLiteral("1 ") << true;
    QTest::newRow("leading zero") << QStringLiteral("01") << true;
    QTest::newRow("letter") << QStringLiteral("a") << true;
}

void tst_TextGrid::presetsStyleOnce()
{
    QFETCH(QString, tag);
    QFETCH(bool, styled);
    for (auto preset : {&Library::ApplyOwnedGridStyle, &Library::ApplyPedigreeGridStyle}) {
        TextGrid g;
        g.setTag(tag);
        preset(g);
        // The grid line colour stands in for the whole preset: it is set only when the preset ran.
        QCOMPARE(g.setting(GridSetting::GridLineColor).isValid(), styled);
        QCOMPARE(g.tag(), styled ? QStringLiteral("1") : tag);
        // A later change of a preset setting survives a second call.
        g.setSetting(GridSetting::OutlineIndent, 30);
        preset(g);
        QCOMPARE(g.setting(GridSetting::OutlineIndent).toInt(), 30);
    }
}

void tst_TextGrid::presetValues()
{
    TextGrid owned;
    // The bold set here shows that the preset changes only the font's family and size.
    owned.setFontBold(true);
    Library::ApplyOwnedGridStyle(owned);
    QCOMPARE(owned.setting(GridSetting::AlternateRows), QVariant(false));
    QCOMPARE(owned.backColor(), QColor(234, 232, 238));
    QCOMPARE(owned.setting(GridSetting::AlternateRowColor).value<QColor>(), QColor(255, 255, 255));
    QCOMPARE(owned.setting(GridSetting::GridLineColor).value<QColor>(), QColor(212, 212, 208));
    QCOMPARE(owned.foreColor(), QColor(0, 51, 153));
    QCOMPARE(owned.setting(GridSetting::RowPadding).toInt(), 1);
    QCOMPARE(owned.setting(GridSetting::FixedLineColor).value<QPalette::ColorRole>(),
             QPalette::Dark);
    QCOMPARE(owned.setting(GridSetting::SelectionBackColor).value<QColor>(), QColor(153, 255, 255));
    QCOMPARE(owned.setting(GridSetting::SelectionForeColor).value<QColor>(), QColor(0, 51, 153));
    QCOMPARE(owned.fontFamily(), QStringLiteral("Tahoma"));
    QCOMPARE(owned.setting(GridSetting::WordWrap), QVariant(false));
    QCOMPARE(owned.fontPointSize(), 8.25);
    QVERIFY(owned.fontBold()); // the font keeps its other attributes
    // Each setting is compared as an int.
    const QList<QPair<GridSetting, int>> ownedNumbers = {
        {GridSetting::OutlineIndent, 12}, {GridSetting::GridLineWidth, 1},
        {GridSetting::CellPadding, 4},    {GridSetting::SelectionMode, 1},
        {GridSetting::OutlineLines, 0},   {GridSetting::CellAlignment, 5}};
    for (const auto& [which, value] : ownedNumbers)
        QCOMPARE(owned.setting(which).toInt(), value);
    QCOMPARE(owned.setting(GridSetting::AnimateOutline), QVariant(false));

    TextGrid pedigree;
    pedigree.setFontFamily(QStringLiteral("Verdana"));
    pedigree.setFontPointSize(12);
    // The preset overwrites these three, but the font set above is kept.
    pedigree.setSetting(GridSetting::RowPadding, 8);
    pedigree.setSetting(GridSetting::OutlineLines, 2);
    pedigree.setSetting(GridSetting::CellAlignment, 7);
    Library::ApplyPedigreeGridStyle(pedigree);
    QCOMPARE(pedigree.setting(GridSetting::AlternateRows), QVariant(false));
    QCOMPARE(pedigree.setting(GridSetting::GridLineColor).value<QColor>(), QColor(204, 204, 204));
    const QList<QPair<GridSetting, int>> pedigreeNumbers = {
        {GridSetting::RowPadding, 6},    {GridSetting::OutlineIndent, 12},
        {GridSetting::GridLineWidth, 1}, {GridSetting::CellPadding, 4},
        {GridSetting::SelectionMode, 0}, {GridSetting::OutlineLines, 0},
        {GridSetting::CellAlignment, 0}};
    for (const auto& [which, value] : pedigreeNumbers)
        QCOMPARE(pedigree.setting(which).toInt(), value);
    QCOMPARE(pedigree.setting(GridSetting::AnimateOutline), QVariant(false));
    // What the pedigree preset does not name stays as it was.
    QCOMPARE(pedigree.fontFamily(), QStringLiteral("Verdana"));
    QCOMPARE(pedigree.fontPointSize(), 12.0);
    // This preset sets no back colour or selection colour, so both stay invalid.
    QVERIFY(!pedigree.backColor().isValid());
    QVERIFY(!pedigree.setting(GridSetting::SelectionBackColor).isValid());
}

// The test runs with a QCoreApplication and no GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_TextGrid)
#include "tst_TextGrid.moc"

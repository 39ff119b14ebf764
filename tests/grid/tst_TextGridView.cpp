/*
 * Tests a tree view over a text grid. Clicks, double clicks and keys on the view move the grid's
 * current cell and fire its cellChosen and cellConfirmed signals, and folds made in the view or in
 * the grid show in both. The grid's widths, fonts, settings, title row and row notes shape the
 * view's columns, header, tooltips and accessible table. Every test builds its own Fixture, which
 * fills the grid before showing the view, and waits until the window is exposed before reading
 * visual rectangles or sending input, since positions only mean something once the view is laid
 * out.
 */
#include "GridHeaderView.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "ToolTipProbe.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A small outline under a title row:
//   1 root (node)
//   2   mother (node, collapsed)
//   3     grandmother
//   4   father
//   5 other
struct Fixture
{
    // Declared before the view, so the grid is built first and destroyed last; the view only takes
    // its address.
    TextGrid grid;
    TextGridView view{&grid};

    Fixture()
    {
        grid.setColumnCount(4);
        // Row 0 is the title row; the data rows are appended after it.
        grid.setRowCount(1);
        // The carriage return stays as the grid holds it; headerAndWidths reads it back from the
        // view's model as a line feed.
        const QStringList titles = {"Relazione", "NN", "Sigla", "Matricola\r(dati)"};
        for (int c = 0; c < titles.size(); ++c)
            grid.setText(0, c, titles[c]);
        const QStringList names = {"root", "mother", "grandmother", "father", "other"};
        // Grid row i + 1 takes levels[i], which gives the outline drawn above the struct.
        const int levels[] = {0, 1, 2, 1, 0};
        for (int i = 0; i < names.size(); ++i) {
            grid.appendRow(names[i]);
            grid.setOutlineLevel(i + 1, levels[i]);
            // Each cell reads "row.column", so grid row 4, column 3 holds "4.3", the text the
            // accessibility test looks for.
            for (int c = 1; c < 4; ++c)
                grid.setText(i + 1, c, QStringLiteral("%1.%2").arg(i + 1).arg(c));
        }
        // Rows 1 and 2 are nodes; only row 2 starts folded, so row 3 is hidden while rows 1, 2, 4
        // and 5 are shown.
        grid.setNode(1, true);
        grid.setNode(2, true);
        grid.setCollapsed(2, true);
        // Each column is 1440 twips, one inch, which headerAndWidths compares with the view's
        // logical DPI.
        for (int c = 0; c < 4; ++c)
            grid.setColumnWidth(c, 1440);
        view.resize(600, 300);
        view.show();
    }

    QModelIndex cell(int row, int column) const
    {
        // Indexes come from the grid's model by grid row, so tests name rows by their numbers in
        // the outline, not by their place in the tree.
        return grid.gridModel()->indexOfCell(row, column);
    }
    // A hidden row has an empty visual rectangle, so this point only hits a cell for a row that is
    // shown.
    QPoint centre(int row, int column) const { return view.visualRect(cell(row, column)).center(); }
    // The middle of the expand mark of a node row.
    QPoint mark(int row) const
    {
        const QRect r = view.visualRect(cell(row, 0));
        // The column 0 cell starts after the row's indentation, so the mark lies half an
        // indentation to the left of it.
        return QPoint(r.left() - view.indentation() / 2, r.center().y());
    }
};

// Notes on the rows whose column 0 holds a key.
struct Notes final : GridRowLooks
{
    // Keyed by the text of column 0, not by the row number.
    QMap<QString, QString> byKey;
    GridRowLook rowLook(const TextGridStore&, int) const override { return {}; }
    QString rowNote(const TextGridStore& store, int row) const override
    {
        // A row whose key is not in the map gets an empty note, which the tests read as no note at
        // all.
        return byKey.value(store.text(row, 0));
    }
};

// Where the grid's current cell was each time a notification fired.
struct Recorder
{
    QList<QString> events;

    void watch(TextGrid& g)
    {
        // The grid's current cell is read inside each handler, so every entry records where the
        // grid had moved by the time the signal fired.
        QObject::connect(&g, &TextGrid::cellChosen, [this, &g] {
            events << QStringLiteral("chosen %1,%2").arg(g.currentRow()).arg(g.currentColumn());
        });
        QObject::connect(&g, &TextGrid::cellConfirmed, [this, &g] {
            events << QStringLiteral("confirmed %1,%2").arg(g.currentRow()).arg(g.currentColumn());
        });
    }
};

} // namespace

class tst_TextGridView : public QObject
{
    Q_OBJECT
private slots:
    void clickChoosesCell();
    void doubleClickConfirmsCell();
    void enterChoosesAndConfirms();
    void clickOnExpandMarkOnlyToggles();
    void keyboardExpandsAndCollapses_data();
    void keyboardExpandsAndCollapses();
    void gridFoldingReachesView();
    void headerAndWidths();
    void suspendedViewDoesNotRepaint();
    void rebuildKeepsFoldsAndCurrentCell();
    void cellsAndHeadersAreAccessible();
    void cutTextsShowWholeAsTooltip_data();
    void cutTextsShowWholeAsTooltip();
    void titleRowTakesItsHeightAndWraps();
    void lastColumnWithoutWidthFillsTheRoom();
};

void tst_TextGridView::clickChoosesCell()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    Recorder rec;
    rec.watch(f.grid);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(4, 3));
    // The right click is ignored: only the left click on row 4, column 3 shows up in the events.
    QTest::mouseClick(f.view.viewport(), Qt::RightButton, {}, f.centre(1, 2));
    QCOMPARE(rec.events, QStringList{"chosen 4,3"});
    // A press on one cell and a release on another chooses nothing.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.centre(1, 1));
    // The press is on row 1 and the release on row 5, so no cell is chosen.
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.centre(5, 1));
    QCOMPARE(rec.events, QStringList{"chosen 4,3"});
}

void tst_TextGridView::doubleClickConfirmsCell()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    Recorder rec;
    rec.watch(f.grid);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(5, 2));
    // A double click may first report a choice; the test requires exactly one confirmation, and
    // that it comes last.
    QVERIFY(rec.events.contains(QStringLiteral("confirmed 5,2")));
    QCOMPARE(rec.events.count(QStringLiteral("confirmed 5,2")), 1);
    QCOMPARE(rec.events.last(), QStringLiteral("confirmed 5,2"));
    // A double click on a node does not fold it: it is a choice.
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, {}, f.centre(1, 0));
    // The node's fold state stays unchanged after the double click, as the next check shows.
    QCOMPARE(rec.events.last(), QStringLiteral("confirmed 1,0"));
    QVERIFY(f.view.isExpanded(f.cell(1, 0)));
}

void tst_TextGridView::enterChoosesAndConfirms()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    Recorder rec;
    rec.watch(f.grid);
    f.view.setFocus();
    // Setting the index directly fires nothing: the expected events begin with the Down key's
    // choice of 5,1.
    f.view.setCurrentIndex(f.cell(4, 1));
    QTest::keyClick(&f.view, Qt::Key_Down); // the keyboard moves the grid's current cell
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 1);
    QTest::keyClick(&f.view, Qt::Key_Return);
    QTest::keyClick(&f.view, Qt::Key_Up);
    // Return and the keypad Enter both confirm the cell that is current at that moment.
    QTest::keyClick(&f.view, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(rec.events,
             (QStringList{"chosen 5,1", "confirmed 5,1", "chosen 4,1", "confirmed 4,1"}));
}

void tst_TextGridView::clickOnExpandMarkOnlyToggles()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    Recorder rec;
    rec.watch(f.grid);
    QVERIFY(!f.view.isExpanded(f.cell(2, 0)));
    // Row 3 lies under the folded row 2, so the view gives it no rectangle.
    QVERIFY(f.view.visualRect(f.cell(3, 0)).isEmpty()); // hidden under the folded node

    // A click on the mark unfolds row 2 in the view and also writes the state back to the grid.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.mark(2));
    QVERIFY(f.view.isExpanded(f.cell(2, 0)));
    QVERIFY(!f.grid.isCollapsed(2));
    QVERIFY(f.grid.isRowShown(3));
    QVERIFY(!f.view.visualRect(f.cell(3, 0)).isEmpty());

    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.mark(1));
    QVERIFY(f.grid.isCollapsed(1));
    QVERIFY(!f.grid.isRowShown(2));
    // Neither click on a mark chose or confirmed a cell.
    QVERIFY(rec.events.isEmpty());
}

void tst_TextGridView::keyboardExpandsAndCollapses_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("collapsedBefore");
    QTest::addColumn<bool>("collapsedAfter");
    QTest::newRow("right opens") << int(Qt::Key_Right) << 0 << true << false;
    QTest::newRow("left folds") << int(Qt::Key_Left) << 0 << false << true;
    QTest::newRow("plus opens") << int(Qt::Key_Plus) << 0 << true << false;
    QTest::newRow("minus folds") << int(Qt::Key_Minus) << 0 << false << true;
    QTest::newRow("plus from another column") << int(Qt::Key_Plus) << 2 << true << false;
    QTest::newRow("right in another column moves on") << int(Qt::Key_Right) << 2 << true << true;
    QTest::newRow("left in another column moves back") << int(Qt::Key_Left) << 2 << false << false;
}

void tst_TextGridView::keyboardExpandsAndCollapses()
{
    QFETCH(int, key);
    QFETCH(int, column);
    QFETCH(bool, collapsedBefore);
    QFETCH(bool, collapsedAfter);
    Fixture f;
    // The fold is set before the view is shown, so the view must pick it up from the grid.
    f.grid.setCollapsed(2, collapsedBefore);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.view.setFocus();
    f.view.setCurrentIndex(f.cell(2, column));
    QTest::keyClick(&f.view, Qt::Key(key));
    QCOMPARE(f.grid.isCollapsed(2), collapsedAfter);
    QCOMPARE(f.view.isExpanded(f.cell(2, 0)), !collapsedAfter);
    QCOMPARE(f.grid.isRowShown(3), !collapsedAfter);
    // In column 0, or with Plus, the current column stays where it was; elsewhere Right moves it
    // one column on and Left one back. For example, Right in column 2 leaves row 2 folded and
    // makes column 3 current.
    const int moved = column == 0 || key == Qt::Key_Plus ? 0 : (key == Qt::Key_Right ? 1 : -1);
    QCOMPARE(f.grid.currentRow(), 2);
    QCOMPARE(f.grid.currentColumn(), column + moved);
}

void tst_TextGridView::gridFoldingReachesView()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // Folding starts from the grid here; the view must follow it.
    f.grid.setCollapsed(2, false);
    QVERIFY(f.view.isExpanded(f.cell(2, 0)));
    f.grid.setCollapsed(1, true);
    QVERIFY(!f.view.isExpanded(f.cell(1, 0)));
    // Row 4, father, is a child of row 1, so folding row 1 hides it.
    QVERIFY(f.view.visualRect(f.cell(4, 0)).isEmpty());
}

void tst_TextGridView::headerAndWidths()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QVERIFY(!f.view.isHeaderHidden());
    QCOMPARE(f.view.model()->headerData(3, Qt::Horizontal).toString(),
             QStringLiteral("Matricola\n(dati)"));
    QCOMPARE(f.view.columnWidth(2), f.view.logicalDpiX()); // 1440 twips is an inch
    // A zero width hides the column without touching its texts.
    f.grid.setColumnWidth(1, 0);
    QVERIFY(f.view.isColumnHidden(1));
    QCOMPARE(f.grid.text(2, 1), QStringLiteral("2.1"));
    f.grid.setColumnWidth(1, 720);
    QVERIFY(!f.view.isColumnHidden(1));
    QCOMPARE(f.view.columnWidth(1), f.view.pixelsForTwips(720));

    // With no fixed rows the header is hidden and the title row becomes the model's first data
    // row.
    f.grid.setFixedRows(0);
    QVERIFY(f.view.isHeaderHidden());
    QCOMPARE(f.view.model()->index(0, 0).data().toString(), QStringLiteral("Relazione"));

    f.grid.setFontFamily(QStringLiteral("DejaVu Sans"));
    f.grid.setFontPointSize(15);
    f.grid.setFontBold(true);
    QCOMPARE(f.view.font().pointSizeF(), 15.0);
    QVERIFY(f.view.font().bold());
    // Setting value 1 gives whole-row selection.
    f.grid.setSetting(GridSetting::SelectionMode, 1);
    QCOMPARE(f.view.selectionBehavior(), QAbstractItemView::SelectRows);
    f.grid.setSetting(GridSetting::OutlineIndent, 23);
    QCOMPARE(f.view.indentation(), 23);
    f.grid.setBackColor(QColor(234, 232, 238));
    QCOMPARE(f.view.palette().color(QPalette::Base), QColor(234, 232, 238));
}

void tst_TextGridView::suspendedViewDoesNotRepaint()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QSignalSpy resets(f.view.model(), &QAbstractItemModel::modelReset);
    // Suspending turns off painting of both the view and its viewport.
    f.grid.setUpdatesSuspended(true);
    QVERIFY(!f.view.updatesEnabled());
    QVERIFY(!f.view.viewport()->updatesEnabled());
    for (int i = 0; i < 300; ++i)
        f.grid.appendRow(QString::number(i));
    // Events run while the grid holds rows the view has not been told about yet.
    QCoreApplication::processEvents(); // the view must survive its stale idea of the rows
    f.grid.setUpdatesSuspended(false);
    QVERIFY(f.view.updatesEnabled());
    // Resuming resets the model once, however many rows came in meanwhile.
    QCOMPARE(resets.count(), 1);
    // 302 is the two top-level rows of the outline, root and other, plus the 300 appended; the
    // model's row count here counts only rows at the top of the tree.
    QCOMPARE(f.view.model()->rowCount(), 302);
}

// A rebuild while suspended (as the pedigree does) comes out with the folds
// of the grid and, where it is shown, the grid's current cell.
void tst_TextGridView::rebuildKeepsFoldsAndCurrentCell()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    f.grid.setUpdatesSuspended(true);
    // The grid is cut back to its title row, then rebuilt while painting stays off.
    f.grid.setRowCount(1);
    f.grid.appendRow(QStringLiteral("1"));
    f.grid.setNode(1, true);
    // Each child node goes under the grid's current row, which is moved before each call.
    f.grid.setCurrentRow(1);
    f.grid.addChildNode(QStringLiteral("2"), QStringLiteral("2"));
    f.grid.addChildNode(QStringLiteral("3"), QStringLiteral("3"));
    f.grid.setCurrentRow(2);
    f.grid.addChildNode(QStringLiteral("4"), QStringLiteral("4"));
    f.grid.setCollapsed(3, true); // position 3 has no children: nothing to fold
    f.grid.setCurrentRow(4);
    f.grid.setCurrentColumn(2);
    f.grid.setUpdatesSuspended(false);
    // Rows 1 and 2 come out unfolded, and the current cell is the one the grid named, at row 4,
    // column 2.
    QVERIFY(f.view.isExpanded(f.cell(1, 0)));
    QVERIFY(f.view.isExpanded(f.cell(2, 0)));
    QCOMPARE(f.view.currentIndex(), f.cell(4, 2));

    // A current row inside a folded node does not unfold it.
    f.grid.setCollapsed(2, true);
    // Row 3 lies inside the folded row 2; making it current must leave row 2 folded in both the
    // grid and the view.
    f.grid.setCurrentRow(1);
    f.grid.setCurrentRow(3);
    QVERIFY(f.grid.isCollapsed(2));
    QVERIFY(!f.view.isExpanded(f.cell(2, 0)));
}

void tst_TextGridView::cellsAndHeadersAreAccessible()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // With row 2 unfolded, every data row is shown, which gives the table row count of 5.
    f.grid.setCollapsed(2, false);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&f.view);
    QVERIFY(tree);
    QAccessibleTableInterface* table = tree->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->rowCount(), 5); // every shown data row
    // Table row 3 is the fourth shown row, father, grid row 4; column 3 holds "4.3".
    QAccessibleInterface* cell = table->cellAt(3, 3);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("4.3"));
    QAccessibleTableCellInterface* cellInfo = cell->tableCellInterface();
    QVERIFY(cellInfo);
    const QList<QAccessibleInterface*> headers = cellInfo->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->text(QAccessible::Name), QStringLiteral("Matricola\n(dati)"));

    // The row's note is its cells' description; the text stays their name.
    QCOMPARE(cell->text(QAccessible::Description), QString());
    Notes notes;
    notes.byKey[QStringLiteral("father")] = QStringLiteral("Compare 2 volte: generazioni 1, 2");
    f.grid.setRowLooks(&notes);
    // The cell is fetched again after the notes are set, then read once more.
    cell = table->cellAt(3, 3);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("4.3"));
    QCOMPARE(cell->text(QAccessible::Description),
             QStringLiteral("Compare 2 volte: generazioni 1, 2"));
}

void tst_TextGridView::cutTextsShowWholeAsTooltip_data()
{
    QTest::addColumn<int>("row"); // 0: the title row
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");    // the row's note
    QTest::addColumn<QString>("tooltip"); // null: none

    // Much wider than the one-inch column, so its text is cut.
    const QString name = QStringLiteral("Valfiorita Stella della Val Brena");
    const QString note = QStringLiteral("Compare 2 volte: generazioni 3, 4");
    QTest::newRow("cell that fits") << 4 << 2 << "4.2" << QString() << QString();
    QTest::newRow("cut cell") << 4 << 2 << name << QString() << name;
    QTest::newRow("cut cell of the tree column") << 4 << 0 << name << QString() << name;
    QTest::newRow("markup is text") << 4 << 2 << "<b>Stella</b> della Val Brena" << QString()
                                    << "<b>Stella</b> della Val Brena";
    // A line break in a row one line high hides the second line, so the whole text shows with a
    // line feed.
    QTest::newRow("second line below a one-line row")
        << 4 << 2 << "Uno\rDue" << QString() << "Uno\nDue";
    QTest::newRow("note on a cell that fits") << 4 << 2 << "4.2" << note << note;
    // The whole text comes first, then a line feed, then the note.
    QTest::newRow("note after the whole text of a cut cell")
        << 4 << 2 << name << note << name + QLatin1Char('\n') + note;
    QTest::newRow("markup in a note is text") << 4 << 2 << "4.2"
                                              << "<i>nota</i>"
                                              << "<i>nota</i>";
    // Row 0 is the title row, tested through the header rather than through the cells.
    QTest::newRow("title that fits") << 0 << 2 << "Sigla" << QString() << QString();
    QTest::newRow("title that fits on its two lines")
        << 0 << 3 << "Matricola\r(dati)" << QString() << QString();
    QTest::newRow("cut title") << 0 << 2 << "Matricola (aggiornamento al:31-05-2016) del socio"
                               << QString() << "Matricola (aggiornamento al:31-05-2016) del socio";
}

void tst_TextGridView::cutTextsShowWholeAsTooltip()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, note);
    QFETCH(QString, tooltip);

    Fixture f;
    f.grid.setText(row, column, text);
    Notes notes;
    // The key is read after setText, so it still matches when the text of column 0 itself was just
    // changed.
    notes.byKey[f.grid.text(row, 0)] = note;
    f.grid.setRowLooks(&notes);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    QHeaderView* header = f.view.header();
    // For the title row the pointer rests 3 pixels inside the left edge of the column's section,
    // at half the header's height; for a data row it rests at the cell's centre.
    const QString shown =
        row == 0 ? ToolTipProbe::RestPointer(
                       header->viewport(),
                       QPoint(header->sectionViewportPosition(column) + 3, header->height() / 2))
                 : ToolTipProbe::RestPointer(f.view.viewport(), f.centre(row, column));
    QCOMPARE(shown, tooltip);
}

// The owned grid's title row: "Matricola" over an update note wider than the
// column, in a row the layout makes 960 twips high.
void tst_TextGridView::titleRowTakesItsHeightAndWraps()
{
    Fixture f;
    f.grid.setFontFamily(QStringLiteral("DejaVu Sans Condensed"));
    f.grid.setFontPointSize(8.25);
    f.grid.setColumnWidth(3, 2250);
    f.grid.setText(0, 3, QStringLiteral("Matricola\r(aggiornamento al:31-05-2016)"));
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    auto* header = qobject_cast<GridHeaderView*>(f.view.header());
    QVERIFY(header);
    // 960 twips in pixels: at 96 DPI that is 960 × 96 / 1440 = 64.
    const int tall = qRound(960 * f.view.logicalDpiY() / 1440.0);

    bool cut = false;
    // The cut flag is what is checked here, not the text returned.
    header->shownText(3, &cut);
    QVERIFY(cut); // two lines high, and the note needs two lines of its own
    QVERIFY(header->height() < tall);

    // A fixed row height of 960 twips makes the header exactly that tall and pushes the viewport
    // down below it.
    f.grid.setFixedRowHeight(960);
    QCOMPARE(header->height(), tall);
    QCOMPARE(f.view.viewport()->geometry().top(), f.view.frameWidth() + tall);
    // With three lines of room the note wraps at its blank, and the whole title fits.
    QCOMPARE(header->shownText(3, &cut),
             QStringLiteral("Matricola\n(aggiornamento\nal:31-05-2016)"));
    QVERIFY(!cut);
    // A title that fits shows no tooltip.
    QCOMPARE(
        ToolTipProbe::RestPointer(header->viewport(), QPoint(header->sectionViewportPosition(3) + 3,
                                                             header->height() / 2)),
        QString());

    // A negative height hands the title row back to the layout, and the header gets shorter again.
    f.grid.setFixedRowHeight(-1);
    QVERIFY(header->height() < tall);
}

// The index panel's empty last column: no width of its own, so it must not
// push the grid into scrolling sideways, with or without a title row.
void tst_TextGridView::lastColumnWithoutWidthFillsTheRoom()
{
    Fixture f;
    // A width of -1 leaves the column with no width of its own.
    f.grid.setColumnWidth(3, -1);
    QVERIFY(QTest::qWaitForWindowExposed(&f.view));
    // Once with a title row shown as the header and once with none.
    for (const int fixedRows : {1, 0}) {
        f.grid.setFixedRows(fixedRows);
        for (const QSize size : {QSize(600, 300), QSize(330, 300)}) {
            f.view.resize(size);
            // Lets the resize reach the layout before the checks.
            QCoreApplication::processEvents();
            const QString where =
                QStringLiteral("%1 fixed rows, %2 wide").arg(fixedRows).arg(size.width());
            // The label names the case that failed among the four combinations.
            QVERIFY2(f.view.columnWidth(3) > 0, qPrintable(where));
            // The last column ends exactly at the viewport's right edge, neither short of it nor
            // past it.
            QVERIFY2(f.view.columnViewportPosition(3) + f.view.columnWidth(3) ==
                         f.view.viewport()->width(),
                     qPrintable(where));
            QVERIFY2(!f.view.horizontalScrollBar()->isVisible(), qPrintable(where));
        }
    }
    // A width of its own again: the column keeps it.
    f.grid.setColumnWidth(3, 720);
    // Once the column has a width again, it is kept and no longer stretched to fill the room.
    QCOMPARE(f.view.columnWidth(3), f.view.pixelsForTwips(720));
}

// The tests show widgets, so the test main builds a full application object.
QTEST_MAIN(tst_TextGridView)
#include "tst_TextGridView.moc"

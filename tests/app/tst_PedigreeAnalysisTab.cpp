#include "AncestorTableModel.h"
#include "PedigreeAnalysisTab.h"
#include "PedigreeLayout.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "ToolTipProbe.h"
#include "WindowTestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

using namespace PedigreeLayout;

// The tab "Analisi genealogica" and the marks of repeated ancestors in the
// pedigree grid, through the real window against a loopback server.
class tst_PedigreeAnalysisTab final : public QObject
{
    Q_OBJECT

private:
    static QString Number(const QString& animal)
    {
        return animal.rightJustified(12, QLatin1Char('0'));
    }

    // "position animal [country]" items as the records of an answer; the
    // animal's letter is the end of its number and of its name; the country
    // code IT unless given ("-" for none).
    static QString Answer(const QString& items)
    {
        QString answer;
        for (const QString& item : items.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.trimmed().split(QLatin1Char(' '));
            const QString given = parts.value(2, QStringLiteral("IT"));
            answer += QStringLiteral("PAR;%1;%2;%3;NOME %4;20000101;03;LG;100;%5<br>")
                          .arg(parts[0], given == QLatin1String("-") ? QString() : given,
                               Number(parts[1]), parts[1],
                               parts[0].toInt() % 2 ? QStringLiteral("1") : QStringLiteral("2"));
        }
        return answer + QStringLiteral("EOF<br>");
    }

    // Half-sib parents through P, whose parents Q and R come twice with him;
    // Z twice on the dam's side only; K twice on the sire's side without a
    // country code, so the grid has no row for it. F = 1/8 over 4 generations.
    static QString Repeats()
    {
        return Answer(QStringLiteral("1 X, 2 D, 3 S, 4 A, 5 P, 6 C, 7 P, 8 M, 9 Z, 10 Q, 11 R, "
                                     "12 K -, 13 L, 14 Q, 15 R, 17 Z, 26 K -"));
    }

    // The pedigree grid's rows as the subject query alone fills them: texts,
    // outline and folds, row by row.
    static QStringList GridAsFilled(const TextGrid& fg)
    {
        QStringList rows;
        for (int row = 0; row < fg.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < fg.columnCount(); ++column)
                cells << fg.text(row, column);
            cells << QString::number(fg.outlineLevel(row)) << QString::number(fg.isNode(row))
                  << QString::number(fg.isCollapsed(row));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QStringList ShownByQueryAlone(const QString& answer)
    {
        TextGrid fg;
        TextGrid fg2;
        SetUpPedigreeGrids(fg, fg2);
        SubjectQuery::Show(SubjectAnswer::Parse(answer),
                           {QStringLiteral("IT"), QStringLiteral("000000000001")}, fg, fg2);
        return GridAsFilled(fg);
    }

    static int RowOf(const TextGrid& fg, int position)
    {
        for (int row = 1; row < fg.rowCount(); ++row)
            if (fg.text(row, ColPosition) == QString::number(position))
                return row;
        return -1;
    }

    static QString Text(WindowUnderTest& w, const char* label)
    {
        return w.control<QLabel>(label)->text();
    }

    static QStringList TableRows(const QAbstractItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QStringList Warnings(WindowUnderTest& w)
    {
        QStringList lines;
        auto* list = w.control<QListWidget>("lstAnaAvvisi");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    // A point of a widget in the top-level window's coordinates.
    static QPoint OnWindow(WindowUnderTest& w, QWidget* widget, const QPoint& point)
    {
        return widget->mapTo(w.window.get(), point);
    }

    // Clicks the tab with that index where it shows on the tab bar.
    static void ClickTab(WindowUnderTest& w, int tab)
    {
        QTabBar* bar = w.control<QTabWidget>("SSTab1")->tabBar();
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          OnWindow(w, bar, bar->tabRect(tab).center()));
    }

    static QTableView* AncestorTable(WindowUnderTest& w)
    {
        return w.control<QTableView>("fgAnaAntenati");
    }

    // The centre of a row of the ancestors' table, in window coordinates.
    static QPoint TableRowCentre(WindowUnderTest& w, int row)
    {
        QTableView* table = AncestorTable(w);
        const QModelIndex index = table->model()->index(row, AncestorTableModel::NameColumn);
        table->scrollTo(index);
        return OnWindow(w, table->viewport(), table->visualRect(index).center());
    }

    // The row of the ancestors' table that shows the animal.
    static int TableRowOf(WindowUnderTest& w, const QString& animal)
    {
        const QAbstractItemModel* model = AncestorTable(w)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, AncestorTableModel::NumberColumn).data().toString() ==
                Number(animal))
                return row;
        return -1;
    }

    static void LogInAndSearch(WindowUnderTest& w, const QString& answer)
    {
        w.logIn();
        w.setSubjectAnswer(answer);
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
    }

private slots:
    void initTestCase() { QCOMPARE(QApplication::primaryScreen()->logicalDotsPerInchX(), 96.0); }

    // A subject with known repeats: the figures, the table of each
    // generation, the listed ancestors, and in the pedigree grid one
    // background per repeated animal on exactly its rows, with its note,
    // and every text as the query wrote it.
    void knownRepeats()
    {
        WindowUnderTest w;
        LogInAndSearch(w, Repeats());
        // Filled from the answer the query read, once the member looks.
        ClickTab(w, frmLG1::AnalysisTab);

        QCOMPARE(Text(w, "lblAnaSogg"), QStringLiteral("IT 000000000001 NOME X"));
        QCOMPARE(Text(w, "lblAnaStato"), QString());
        QCOMPARE(Text(w, "lblAnaF"), QStringLiteral("F = 12,50 % su 4 generazioni"));
        QCOMPARE(Text(w, "lblAnaCompl"), QStringLiteral("3"));
        QCOMPARE(Text(w, "lblAnaProf"), QStringLiteral("4"));
        QCOMPARE(Text(w, "lblAnaEcg"), QStringLiteral("3,13"));
        QCOMPARE(Text(w, "lblAnaColl"), QStringLiteral("16 posizioni, 11 animali"));
        QCOMPARE(TableRows(w.control<QTableView>("fgAnaGen")->model()),
                 (QStringList{"1|2 su 2|100,00 %", "2|4 su 4|100,00 %", "3|8 su 8|100,00 %",
                              "4|2 su 16|12,50 %", "5|0 su 32|0,00 %", "6|0 su 64|0,00 %",
                              "7|0 su 128|0,00 %", "8|0 su 256|0,00 %", "9|0 su 512|0,00 %"}));
        QCOMPARE(
            TableRows(AncestorTable(w)->model()),
            (QStringList{"IT|00000000000P|NOME P|2|2, 2|entrambi i lati|12,50 %|50,00 %|0,00 %",
                         "IT|00000000000Z|NOME Z|2|3, 4|lato materno|0,00 %|18,75 %|",
                         "IT|00000000000Q|NOME Q|2|3, 3|entrambi i lati|0,00 %|25,00 %|0,00 %",
                         "IT|00000000000R|NOME R|2|3, 3|entrambi i lati|0,00 %|25,00 %|0,00 %",
                         "|00000000000K|NOME K|2|3, 4|lato paterno|0,00 %|18,75 %|"}));
        QVERIFY(Warnings(w).isEmpty());

        ClickTab(w, frmLG1::SearchTab);
        const TextGrid& fg = w.window->fg();
        QCOMPARE(GridAsFilled(fg), ShownByQueryAlone(Repeats()));
        const QMap<int, QString> notes{
            {5, "Compare 2 volte: generazioni 2, 2"},  {7, "Compare 2 volte: generazioni 2, 2"},
            {10, "Compare 2 volte: generazioni 3, 3"}, {14, "Compare 2 volte: generazioni 3, 3"},
            {11, "Compare 2 volte: generazioni 3, 3"}, {15, "Compare 2 volte: generazioni 3, 3"},
            {9, "Compare 2 volte: generazioni 3, 4"},  {17, "Compare 2 volte: generazioni 3, 4"}};
        for (int row = 1; row < fg.rowCount(); ++row) {
            const int position = fg.text(row, ColPosition).toInt();
            const QColor colour = fg.rowLook(row).back;
            QVERIFY2(colour.isValid() == notes.contains(position),
                     qPrintable(QString::number(position)));
            QCOMPARE(fg.rowNote(row), notes.value(position));
            const int twin = position == 5    ? 7
                             : position == 10 ? 14
                             : position == 11 ? 15
                             : position == 9  ? 17
                                              : 0;
            if (twin)
                QCOMPARE(fg.rowLook(RowOf(fg, twin)).back, colour);
        }
        QVERIFY(fg.rowLook(RowOf(fg, 5)).back != fg.rowLook(RowOf(fg, 10)).back);

        // The member finds the note where the pointer rests, and the screen
        // reader in the cell's description.
        TextGridView* view = w.view("fg");
        QCOMPARE(ToolTipProbe::RestPointer(view->viewport(),
                                           CellRect(view, RowOf(fg, 7), ColName).center()),
                 QStringLiteral("Compare 2 volte: generazioni 2, 2"));
        QCOMPARE(ToolTipProbe::RestPointer(view->viewport(),
                                           CellRect(view, RowOf(fg, 3), ColName).center()),
                 QString());
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
        QAccessibleInterface* cell = tree->tableInterface()->cellAt(RowOf(fg, 5) - 1, ColNumber);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("00000000000P"));
        QCOMPARE(cell->text(QAccessible::Description),
                 QStringLiteral("Compare 2 volte: generazioni 2, 2"));
    }

    // The window makes this tab when its tab control first shows: a subject
    // queried before then (the window still at its login size) keeps its
    // analysis for the tab, under its own title, in its place.
    void queriedBeforeTheTabsWereMade()
    {
        WindowUnderTest w;
        w.setSubjectAnswer(Repeats());
        w.box("txtMatri1")->setText(QStringLiteral("IT"));
        w.box("txtMatri2")->setText(QStringLiteral("000000000001"));
        w.window->cmdELB_Click();
        auto* tabs = w.control<QTabWidget>("SSTab1");
        tabs->show();
        QCOMPARE(tabs->tabText(frmLG1::AnalysisTab), QStringLiteral("Analisi genealogica"));
        ClickTab(w, frmLG1::AnalysisTab);
        QCOMPARE(tabs->currentIndex(), frmLG1::AnalysisTab);
        QCOMPARE(Text(w, "lblAnaSogg"), QStringLiteral("IT 000000000001 NOME X"));
        QCOMPARE(Text(w, "lblAnaF"), QStringLiteral("F = 12,50 % su 4 generazioni"));
        QCOMPARE(AncestorTable(w)->model()->rowCount(), 5);
    }

    // Choosing an ancestor in the table (double click, or Enter on it) shows
    // the pedigree tab with its first row current, unfolded and its other
    // rows underlined; an ancestor the grid has no row for leaves a note and
    // the tab as it was. The table may be sorted any way first.
    void choosingAnAncestor_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("animal");
        QTest::addColumn<int>("position"); // 0: no row
        QTest::addColumn<QString>("underlined");

        QTest::newRow("double click on a common ancestor") << "double click"
                                                           << "P" << 5 << "5 7";
        QTest::newRow("Enter on a common ancestor") << "Enter"
                                                    << "P" << 5 << "5 7";
        QTest::newRow("folded, one side") << "double click"
                                          << "Z" << 9 << "17 9";
        QTest::newRow("Enter on one without a row") << "Enter"
                                                    << "K" << 0 << "";
    }

    void choosingAnAncestor()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, animal);
        QFETCH(int, position);
        QFETCH(QString, underlined);

        WindowUnderTest w;
        LogInAndSearch(w, Repeats());
        auto* tabs = w.control<QTabWidget>("SSTab1");
        ClickTab(w, frmLG1::AnalysisTab);
        QCOMPARE(tabs->currentIndex(), frmLG1::AnalysisTab);
        // Sorted by name, backwards: rows no longer in the analysis's order.
        QHeaderView* header = AncestorTable(w)->horizontalHeader();
        const QPoint nameTitle(header->sectionViewportPosition(AncestorTableModel::NameColumn) + 10,
                               header->height() / 2);
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          OnWindow(w, header->viewport(), nameTitle));
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          OnWindow(w, header->viewport(), nameTitle));
        QCOMPARE(AncestorTable(w)->model()->index(0, 2).data().toString(),
                 QStringLiteral("NOME Z"));
        w.server().clearRequests();

        const QPoint at = TableRowCentre(w, TableRowOf(w, animal));
        if (gesture == QLatin1String("Enter")) {
            QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY(AncestorTable(w)->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            QTest::mouseDClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        }

        const TextGrid& fg = w.window->fg();
        QCOMPARE(w.server().requests().size(), std::size_t(0)); // no query
        if (!position) {
            QCOMPARE(tabs->currentIndex(), frmLG1::AnalysisTab);
            QCOMPARE(Text(w, "lblAnaNota"),
                     QStringLiteral("00000000000K NOME K non ha una riga nella genealogia: "
                                    "la sua voce non ha la sigla del paese."));
            return;
        }
        QCOMPARE(tabs->currentIndex(), frmLG1::SearchTab);
        const int row = RowOf(fg, position);
        QCOMPARE(fg.currentRow(), row);
        QCOMPARE(fg.currentColumn(), int(ColNumber));
        TextGridView* view = w.view("fg");
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex(), fg.gridModel()->indexOfCell(row, ColNumber));
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        QStringList marked;
        for (int r = 1; r < fg.rowCount(); ++r)
            if (fg.rowLook(r).underline)
                marked << fg.text(r, ColPosition);
        QCOMPARE(marked.join(QLatin1Char(' ')), underlined);

        // The marks go when the current cell leaves the animal; the texts
        // stayed as the query wrote them.
        ClickCell(view, RowOf(fg, 1), ColName);
        for (int r = 1; r < fg.rowCount(); ++r)
            QVERIFY(!fg.rowLook(r).underline);
        QCOMPARE(w.server().requests().size(), std::size_t(0));
        QStringList texts = GridAsFilled(fg);
        QStringList expected = ShownByQueryAlone(Repeats());
        // Choosing unfolded the rows above the ancestor: only the folds differ.
        for (QStringList* rows : {&texts, &expected})
            for (QString& r : *rows)
                r = r.section(QLatin1Char('|'), 0, -2);
        QCOMPARE(texts, expected);
    }

    // Ctrl+C copies the selected rows, in the order shown, as lines of
    // tab-separated texts.
    void copiesSelectedRows()
    {
        WindowUnderTest w;
        LogInAndSearch(w, Repeats());
        ClickTab(w, frmLG1::AnalysisTab);
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          TableRowCentre(w, 2));
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, Qt::ControlModifier,
                          TableRowCentre(w, 0));
        QApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral(
                "IT\t00000000000P\tNOME P\t2\t2, 2\tentrambi i lati\t12,50 %\t50,00 %\t0,00 %\n"
                "IT\t00000000000Q\tNOME Q\t2\t3, 3\tentrambi i lati\t0,00 %\t25,00 %\t0,00 %\n"));
    }

    // The tab is emptied when a query starts and when a login rebuilds the
    // pedigree; an answer without a pedigree shows "Nessun dato".
    void emptiedAndNoData()
    {
        WindowUnderTest w;
        LogInAndSearch(w, Repeats());
        // In view, the tab is emptied and filled as the query runs.
        ClickTab(w, frmLG1::AnalysisTab);
        QVERIFY(!Text(w, "lblAnaF").isEmpty());

        // A slow answer: what the tab shows while the window waits for it.
        QString duringQuery;
        int rowsDuringQuery = -1;
        w.server().setHandler([](const LoopbackServer::Request&) {
            LoopbackServer::Reply reply;
            reply.body = LoopbackServer::soapResponse("EOF<br>");
            reply.delayMs = 1000;
            return reply;
        });
        QTimer::singleShot(100, [&] {
            duringQuery = Text(w, "lblAnaF") + Text(w, "lblAnaSogg");
            rowsDuringQuery = AncestorTable(w)->model()->rowCount();
        });
        w.search(QStringLiteral("IT"), QStringLiteral("000000000002"));
        QCOMPARE(duringQuery, QString());
        QCOMPARE(rowsDuringQuery, 0);
        QCOMPARE(Text(w, "lblAnaStato"), QStringLiteral("Nessun dato"));
        QCOMPARE(Text(w, "lblAnaSogg"), QStringLiteral("IT 000000000002"));
        QCOMPARE(Text(w, "lblAnaF"), QString());
        QCOMPARE(w.control<QTableView>("fgAnaGen")->model()->rowCount(), 0);
        QCOMPARE(AncestorTable(w)->model()->rowCount(), 0);

        w.setSubjectAnswer(Repeats());
        w.server().setHandler([](const LoopbackServer::Request& request) {
            LoopbackServer::Reply reply;
            reply.body = LoopbackServer::soapResponse(request.path == "/_lg1024p.php"
                                                          ? "UTE;Az. Agricola Esempio<br>EOF<br>"
                                                          : Repeats().toStdString());
            return reply;
        });
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        QCOMPARE(AncestorTable(w)->model()->rowCount(), 5);
        QTest::mouseClick(w.control<QPushButton>("cmdElbSoggInProp"), Qt::LeftButton);
        QCOMPARE(AncestorTable(w)->model()->rowCount(), 0);
        QCOMPARE(Text(w, "lblAnaSogg"), QString());
    }

    // Whatever the answer holds, the query finishes, the faults are plain
    // lines in the tab (at most twenty and a count of the rest, never a
    // box), and the pedigree grid shows exactly what the query wrote.
    void badInput_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("warnings"); // the first lines, or all of them
        QTest::addColumn<int>("lines");

        QTest::newRow("positions out of order")
            << Answer(QStringLiteral("7 P, 3 S, 1 X, 5 P, 2 D")) << QStringList() << 0;
        QTest::newRow("one position twice")
            << Answer(QStringLiteral("1 X, 2 D, 3 S, 7 P, 5 Q, 5 P"))
            << QStringList{"Posizione 5 ricevuta 2 volte: vale l'ultima."} << 1;
        QTest::newRow("empty identifiers")
            << QStringLiteral("PAR;1;IT;;SENZA;;03;LG;100;2<br>PAR;2;IT;;;;03<br>"
                              "PAR;3;;;;<br>PAR;5;IT;  ;ANONIMO<br>PAR;7;IT;  ;ANONIMO<br>EOF<br>")
            << QStringList() << 0;
        QTest::newRow("hostile texts")
            << QStringLiteral("PAR;1;IT;000000000001;<b>X %1;20000101;03;LG;100;2<br>"
                              "PAR;2;IT;000000000002;<img src=x>\tD\r\n;20000101<br>"
                              "PAR;3;IT;000000000003;S&amp;%2;20000101<br>"
                              "PAR;5;IT;000000000009;<i>P;20000101<br>"
                              "PAR;6;IT;000000000009;<i>P;20000101<br>"
                              "PAR;<b>9;IT;000000000008;Z<br>EOF<br>")
            << QStringList{"Voce con posizione «<b>9» non usata: la posizione deve essere "
                           "un numero da 1 a 1023.",
                           "IT 000000000009 <i>P compare sia come padre sia come madre "
                           "(posizioni 5, 6)."}
            << 2;
        QString sameAnimal;
        for (int p = 1; p <= 1023; ++p)
            sameAnimal += QStringLiteral("PAR;%1;IT;000000000001;SEMPRE;20000101;03<br>").arg(p);
        QTest::newRow("one animal everywhere")
            << sameAnimal + QStringLiteral("EOF<br>")
            << QStringList{"IT 000000000001 SEMPRE compare sia come padre sia come madre "
                           "(posizioni 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "
                           "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, "
                           "32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, "
                           "48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, "
                           "64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, "
                           "80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, "
                           "96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, "
                           "110"}
            << 2;
        QString junk;
        for (int i = 0; i < 300; ++i)
            junk += QStringLiteral("PAR;x%1;IT;000000000001;SCARTO<br>").arg(i);
        QTest::newRow("hundreds of unusable positions")
            << junk + QStringLiteral("PAR;1;IT;000000000001;X<br>EOF<br>")
            << QStringList{"Voce con posizione «x0» non usata: la posizione deve essere un "
                           "numero da 1 a 1023."}
            << 21;
    }

    void badInput()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, warnings);
        QFETCH(int, lines);

        WindowUnderTest w;
        w.logIn();
        w.setSubjectAnswer(answer);
        const QStringList boxes = CloseMessageBoxesDuring(
            [&] { w.search(QStringLiteral("IT"), QStringLiteral("000000000001")); });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        ClickTab(w, frmLG1::AnalysisTab);
        const QStringList shown = Warnings(w);
        QCOMPARE(shown.size(), lines);
        for (int i = 0; i < warnings.size(); ++i)
            QVERIFY2(shown[i].startsWith(warnings[i]), qPrintable(shown[i]));
        if (lines == PedigreeAnalysisTab::MaxFaultsListed + 1)
            QCOMPARE(shown.last(), QStringLiteral("\u2026 e altre 280 segnalazioni."));
        for (QLabel* label : w.window->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // The grid as the query alone fills it: texts, outline, folds.
        QStringList expected = ShownByQueryAlone(answer);
        QCOMPARE(GridAsFilled(w.window->fg()), expected);
    }
};

QTEST_MAIN(tst_PedigreeAnalysisTab)
#include "tst_PedigreeAnalysisTab.moc"

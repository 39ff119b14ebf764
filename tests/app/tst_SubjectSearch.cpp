/*
 * Runs subject queries through the real window against a loopback server and checks what reaches
 * the screen. Each test sets a canned answer and then runs a search. The answer holds PAR records
 * for the pedigree tree and IGLO, LG10 and LNPU records for the index panel. The test then reads
 * back the pedigree grid fg, the panel fg2 and the ancestor count label. Other tests check the
 * request's parameters, a port with nothing listening, the panel's fit and its lack of selection,
 * the folded tree after login, and how clicking an ancestor's identifier opens that ancestor's
 * pedigree.
 */
#include "PedigreeLayout.h"
#include "WindowTestSupport.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTcpServer>

using namespace PedigreeLayout;

// The subject query through the real window: "!" pressed, the request on a
// loopback server, the answer in both grids and the ancestor count.
class tst_SubjectSearch final : public QObject
{
    Q_OBJECT

private:
    // A pedigree record with the fields in their order, herd book "LG" and
    // IRCM 100; sex may be left out.
    static QString Par(const QString& position, const QString& country, const QString& number,
                       const QString& name, const QString& birth, const QString& breed,
                       const QString& sex = QString())
    {
        // Book LG and IRCM 100 fill the last two fields, so the expected rows built from Par end
        // in LG|100.
        return ParWith(QStringList{position, country, number, name, birth, breed,
                                   QStringLiteral("LG"), QStringLiteral("100")},
                       sex);
    }

    // A pedigree record of the given fields 1 on (position to IRCM, or fewer).
    static QString ParWith(const QStringList& fields, const QString& sex = QString())
    {
        // A null sex leaves the field out, while an empty one adds a trailing empty field. With ""
        // the record ends ;100;<br>; with QString() it ends ;100<br>. The data rows test both.
        QString record = QStringLiteral("PAR;") + fields.join(QLatin1Char(';'));
        if (!sex.isNull())
            record += QLatin1Char(';') + sex;
        return record + QStringLiteral("<br>");
    }

    // The data rows of the pedigree grid, each as "label position country
    // number name birth breed book IRCM" joined by "|".
    static QStringList PedigreeRows(const TextGrid& fg)
    {
        QStringList rows;
        // Row 0 is the header, so a grid holding only headers gives an empty list.
        for (int row = 1; row < fg.rowCount(); ++row) {
            QStringList cells;
            // The columns run from ColRelation up to PedigreeColumnCount, giving for example
            // SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100.
            for (int column = ColRelation; column < PedigreeColumnCount; ++column)
                cells << fg.text(row, column);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QString Cell(const TextGrid& grid, const QString& where)
    {
        // The text where has the form row,column, so 6,4 reads fg2.text(6, 4).
        const QStringList rc = where.split(QLatin1Char(','));
        return grid.text(rc.at(0).toInt(), rc.at(1).toInt());
    }

    // Every value cell a key of the index and score records can name.
    static const QStringList& ValueCells()
    {
        // Sixteen cells, in the order of the sixteen keys in the every-key row: IGLOIRCM fills
        // 3,1, LINDFONT 2,4 and LNPUMAMMEL 9,7. Cells not listed, such as 0,0 and 7,0, are never
        // checked for emptiness.
        static const QStringList cells = {"3,1",  "6,1",  "7,1", "2,4", "4,4", "6,4", "7,4", "9,4",
                                          "10,4", "12,4", "2,7", "4,7", "6,7", "7,7", "8,7", "9,7"};
        return cells;
    }

    // Why the index panel does not show all of itself at a glance, or an
    // empty text when it does: every row whole in its room, nothing to
    // scroll, the empty last column ending at the panel's right edge.
    static QString PanelFault(TextGridView* panel)
    {
        QCoreApplication::processEvents(); // the view lays itself out later
        const int bottom = panel->viewport()->height();
        for (int row = 0; row < PanelRowCount; ++row) {
            // Each row's cell in column 0 must be non-empty and lie wholly inside the viewport's
            // height. A row clipped at the bottom or scrolled away is reported with its extent.
            const QRect cell = panel->visualRect(panel->grid()->gridModel()->indexOfCell(row, 0));
            if (cell.isEmpty() || cell.top() < 0 || cell.bottom() >= bottom)
                return QStringLiteral("row %1 at %2..%3 of %4")
                    .arg(row)
                    .arg(cell.top())
                    .arg(cell.bottom())
                    .arg(bottom);
        }
        // A showing scroll bar means part of the panel is out of sight, even when every row fits.
        if (panel->horizontalScrollBar()->isVisible())
            return QStringLiteral("horizontal scroll bar");
        if (panel->verticalScrollBar()->isVisible())
            return QStringLiteral("vertical scroll bar");
        const int last = PanelColumnCount - 1;
        // The last column's right edge, its start in the viewport plus its width, must equal the
        // viewport width exactly, with no gap and no overhang.
        const int right = panel->columnViewportPosition(last) + panel->columnWidth(last);
        if (right != panel->viewport()->width())
            return QStringLiteral("columns end at %1 of %2")
                .arg(right)
                .arg(panel->viewport()->width());
        return QString();
    }

    // A subject with a value in every cell of the panel and a long name.
    static QString FullPanelAnswer()
    {
        // The long name checks that the fit does not depend on short text. The values 101 to 116
        // follow the key order, so LINDACCURA gives 110.
        return Par("1", "IT", "000000000001", "VALFIORITA STELLA DELLA VAL BRENA", "20000101",
                   "03") +
               QStringLiteral(
                   "IGLO;IGLOIRCM;101<br>IGLO;IGLOMUSCOL;102<br>IGLO;IGLOMAMMEL;103<br>"
                   "LG10;LINDFONT;104<br>LG10;LINDINDSOG;105<br>LG10;LINDKGGR;106<br>"
                   "LG10;LINDINDMAD;107<br>LG10;LINDKGPR;108<br>LG10;LINDINDPAD;109<br>"
                   "LG10;LINDACCURA;110<br>LNPU;LNPUGIUCOM;111<br>LNPU;LNPUGIUCOE;112<br>"
                   "LNPU;LNPUMOLE;113<br>LNPU;LNPUMUSCOL;114<br>LNPU;LNPUFORMA;115<br>"
                   "LNPU;LNPUMAMMEL;116<br>EOF<br>");
    }

private slots:
    void answerFillsGrids_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("rows");
        // "row,column=text" for cells of the index panel; value cells not
        // named here must be empty.
        QTest::addColumn<QStringList>("panel");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("warnings");

        const QString eof = QStringLiteral("EOF<br>");
        const QString udder = QStringLiteral("7,0=Indice mammella");
        const QString fighting = QStringLiteral("7,0=Indice combattivit\u00e0");

        // Sex code 1 labels the subject SOG-M, and dates turn from YYYYMMDD to DD-MM-YYYY.
        // Positions 2 and 3 become M1 and P1. An empty birth date or book stays empty, and an IRCM
        // such as -4.5 is kept as text. The count covers ancestors only, two here.
        QTest::newRow("subject and parents")
            << ParWith({"1", "IT", "000000000001", "BRUNA", "19990731", "03", "LG", "112"}, "1") +
                   ParWith({"2", "IT", "000000000002", "STELLA", "19900101", "03", "RA", "97"}) +
                   ParWith({"3", "FR", "000000000003", "TUONO", "", "03", "", "-4.5"}) + eof
            << QStringList{"SOG-M|1|IT|000000000001|BRUNA|31-07-1999|03|LG|112",
                           "M1|2|IT|000000000002|STELLA|01-01-1990|03|RA|97",
                           "P1|3|FR|000000000003|TUONO||03||-4.5"}
            << QStringList{"0,0=IT 000000000001", "0,1=BRUNA", udder} << "Soggetti in genealogia: 2"
            << QStringList();
        // Records may stop before the book or IRCM field; the missing cells are left empty and the
        // row is kept.
        QTest::newRow("records without book or IRCM")
            << ParWith({"1", "IT", "000000000001", "BRUNA", "19990731", "03"}) +
                   ParWith({"2", "IT", "000000000002", "STELLA", "19900101", "03", "LG"}) + eof
            << QStringList{"SOG-M|1|IT|000000000001|BRUNA|31-07-1999|03||",
                           "M1|2|IT|000000000002|STELLA|01-01-1990|03|LG|"}
            << QStringList{"0,1=BRUNA", udder} << "Soggetti in genealogia: 1" << QStringList();
        // Sex 2 gives SOG-F; with no ancestors the count is 0.
        QTest::newRow("female subject")
            << Par("1", "IT", "000000000001", "BRUNA", "19990731", "03", "2") + eof
            << QStringList{"SOG-F|1|IT|000000000001|BRUNA|31-07-1999|03|LG|100"}
            << QStringList{"0,1=BRUNA", udder} << "Soggetti in genealogia: 0" << QStringList();
        // Only code 2 makes a subject female. The codes 1, F, an empty field, a leading space and
        // 22 all give SOG-M.
        for (const char* sex : {"1", "F", "", " 2", "22"}) {
            QTest::addRow("sex code '%s' is male", sex)
                << Par("1", "IT", "000000000001", "TORO", "20000101", "03",
                       QString::fromLatin1(sex)) +
                       eof
                << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
                << QStringList{"0,1=TORO", udder} << "Soggetti in genealogia: 0" << QStringList();
        }
        QTest::newRow("no sex field is male")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 0" << QStringList();
        // An ancestor's own sex field does not change its label: position 3 stays P1.
        QTest::newRow("ancestor's sex keeps its label")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03", "1") +
                   Par("3", "IT", "000000000003", "PADRE", "19900101", "03", "2") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100",
                           "P1|3|IT|000000000003|PADRE|01-01-1990|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 1" << QStringList();
        // The label follows the position alone, so 5 is P2 although position 2 is absent, and 1023
        // gives P9 below. The digit matches floor(log2(position)).
        QTest::newRow("ancestor without its child keeps its row")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") +
                   Par("5", "IT", "000000000005", "NONNO", "19800101", "03") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100",
                           "P2|5|IT|000000000005|NONNO|01-01-1980|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 1" << QStringList();
        // A country made of spaces counts as blank. Both blank rows are dropped from the grid and
        // from the count.
        QTest::newRow("blank country code removes the row")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") +
                   Par("2", "  ", "000000000002", "SENZA", "19900101", "03") +
                   Par("3", "", "000000000003", "VUOTO", "19900101", "03") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 0" << QStringList();
        // Positions run from 1 to 1023. Position 0, position 1024 and a non-number write no row
        // and add nothing to the count.
        QTest::newRow("positions outside the tree write nothing")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") +
                   Par("0", "IT", "000000000000", "ZERO", "", "03") +
                   Par("1024", "IT", "000000001024", "OLTRE", "", "03") +
                   Par("x", "IT", "00000000000X", "ICS", "", "03") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 0" << QStringList();
        QTest::newRow("deepest ancestors")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") +
                   Par("1023", "IT", "000000001023", "AVO", "18000101", "03") + eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100",
                           "P9|1023|IT|000000001023|AVO|01-01-1800|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 1" << QStringList();
        // Nothing after EOF is read: neither the PAR record nor the LG10 record, whose value would
        // show at 6,4.
        QTest::newRow("records after EOF are ignored")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") + eof +
                   Par("2", "IT", "000000000002", "DOPO", "", "03") +
                   QStringLiteral("LG10;LINDKGGR;120<br>")
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 0" << QStringList();

        // Breeds 18 and 61 switch the label at 7,0 to the fighting index; other breeds keep the
        // udder label.
        for (const char* breed : {"18", "61"}) {
            QTest::addRow("breed %s is a fighting breed", breed)
                << Par("1", "IT", "000000000001", "REGINA", "20000101", QString::fromLatin1(breed),
                       "2") +
                       eof
                << QStringList{QStringLiteral("SOG-F|1|IT|000000000001|REGINA|01-01-2000|%1|LG|100")
                                   .arg(QString::fromLatin1(breed))}
                << QStringList{fighting} << "Soggetti in genealogia: 0" << QStringList();
        }
        // Only the subject's breed picks the label, so a mother of breed 18 leaves the udder
        // label.
        QTest::newRow("an ancestor's breed does not count")
            << Par("1", "IT", "000000000001", "REGINA", "20000101", "03", "2") +
                   Par("2", "IT", "000000000002", "MADRE", "19900101", "18") + eof
            << QStringList{"SOG-F|1|IT|000000000001|REGINA|01-01-2000|03|LG|100",
                           "M1|2|IT|000000000002|MADRE|01-01-1990|18|LG|100"}
            << QStringList{udder} << "Soggetti in genealogia: 1" << QStringList();
        // With no position 1 record, the label comes from the first record's breed, here 61, and
        // the name cell 0,1 stays empty.
        QTest::newRow("without the subject the first ancestor's breed counts")
            << Par("2", "IT", "000000000002", "MADRE", "19900101", "61") + eof
            << QStringList{"M1|2|IT|000000000002|MADRE|01-01-1990|61|LG|100"}
            << QStringList{fighting, "0,1="} << "Soggetti in genealogia: 0" << QStringList();

        // The values 1 to 16 land in ValueCells order, so each key's cell can be read off this
        // row.
        QTest::newRow("every key of every kind")
            << Par("1", "IT", "000000000001", "TORO", "20000101", "03") +
                   QStringLiteral(
                       "IGLO;IGLOIRCM;1<br>IGLO;IGLOMUSCOL;2<br>IGLO;IGLOMAMMEL;3<br>"
                       "LG10;LINDFONT;4<br>LG10;LINDINDSOG;5<br>LG10;LINDKGGR;6<br>LG10;LINDINDMAD;"
                       "7<br>"
                       "LG10;LINDKGPR;8<br>LG10;LINDINDPAD;9<br>LG10;LINDACCURA;10<br>"
                       "LNPU;LNPUGIUCOM;11<br>LNPU;LNPUGIUCOE;12<br>LNPU;LNPUMOLE;13<br>"
                       "LNPU;LNPUMUSCOL;14<br>LNPU;LNPUFORMA;15<br>LNPU;LNPUMAMMEL;16<br>") +
                   eof
            << QStringList{"SOG-M|1|IT|000000000001|TORO|01-01-2000|03|LG|100"}
            << QStringList{"3,1=1",  "6,1=2",  "7,1=3",  "2,4=4",   "4,4=5",  "6,4=6",
                           "7,4=7",  "9,4=8",  "10,4=9", "12,4=10", "2,7=11", "4,7=12",
                           "6,7=13", "7,7=14", "8,7=15", "9,7=16",  udder}
            << "Soggetti in genealogia: 0" << QStringList();
        // A key counts only under its own kind and spelt exactly. A key under another kind, in
        // lower case or with a leading space writes nothing.
        QTest::newRow("keys of another kind write nothing")
            << QStringLiteral(
                   "LG10;IGLOIRCM;1<br>IGLO;LINDKGGR;2<br>LNPU;LINDFONT;3<br>IGLO;LNPUMOLE;4<br>"
                   "LG10;lindkggr;5<br>LG10; LINDKGGR;6<br>") +
                   eof
            << QStringList{} << QStringList{udder} << "Soggetti in genealogia: 0" << QStringList();
        // For a repeated key the last record wins: 121 replaces 120, and an empty IGLOIRCM value
        // clears the 5 before it. LNPU;LNPUFORMA has no value field and leaves 8,7 empty.
        QTest::newRow("later records overwrite, an empty value is written")
            << QStringLiteral(
                   "LG10;LINDKGGR;120<br>LG10;LINDKGGR;121<br>IGLO;IGLOIRCM;5<br>IGLO;IGLOIRCM;<br>"
                   "LNPU;LNPUFORMA<br>") +
                   eof
            << QStringList{} << QStringList{"6,4=121", udder} << "Soggetti in genealogia: 0"
            << QStringList();
        // Tags in names and values are shown as typed, not rendered.
        QTest::newRow("markup is text")
            << Par("1", "IT", "000000000001", "<b>TORO", "20000101", "03") +
                   QStringLiteral("LG10;LINDKGGR;<i>1<br>") + eof
            << QStringList{"SOG-M|1|IT|000000000001|<b>TORO|01-01-2000|03|LG|100"}
            << QStringList{"0,1=<b>TORO", "6,4=<i>1", udder} << "Soggetti in genealogia: 0"
            << QStringList();
        // ERRUTE brings a single warning and an empty grid, while the corner still shows the
        // searched identifier.
        QTest::newRow("rejected login")
            << QStringLiteral("ERRUTE<br>") + eof << QStringList{}
            << QStringList{"0,0=IT 000000000001", "0,1=", udder} << "Soggetti in genealogia: 0"
            << QStringList{"Utente/Password non valido !!!"};
        // An empty answer shows no rows and no box; only the identifier and the udder label
        // remain.
        QTest::newRow("empty answer")
            << QString() << QStringList{} << QStringList{"0,0=IT 000000000001", udder}
            << "Soggetti in genealogia: 0" << QStringList();
    }

    void answerFillsGrids()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, panel);
        QFETCH(QString, count);
        QFETCH(QStringList, warnings);

        WindowUnderTest w;
        w.logIn();
        // An earlier subject's values must not survive into this one's panel.
        w.setSubjectAnswer(QStringLiteral(
            "IGLO;IGLOIRCM;99<br>LG10;LINDACCURA;98<br>LNPU;LNPUMAMMEL;97<br>EOF<br>"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000009"));
        // Cell 12,4 holds the LINDACCURA value, which shows that the first answer reached the
        // panel before the second query.
        QCOMPARE(w.window->fg2().text(12, 4), QStringLiteral("98"));

        w.setSubjectAnswer(answer);
        // Boxes raised during the search are closed and their texts collected, so a warning cannot
        // block the test.
        const QStringList shown = CloseMessageBoxesDuring(
            [&] { w.search(QStringLiteral("IT"), QStringLiteral("000000000001")); });
        QCOMPARE(shown, warnings);

        QCOMPARE(PedigreeRows(w.window->fg()), rows);
        QCOMPARE(w.control<QLabel>("lblLG1")->text(), count);
        const TextGrid& fg2 = w.window->fg2();
        QStringList named;
        for (const QString& expectation : panel) {
            const QString where = expectation.section(QLatin1Char('='), 0, 0);
            named << where;
            QCOMPARE(Cell(fg2, where), expectation.section(QLatin1Char('='), 1));
        }
        // Every value cell not named in the row must be empty, which catches 99, 98 or 97 left
        // over from the earlier subject.
        for (const QString& where : ValueCells()) {
            if (!named.contains(where))
                QVERIFY2(Cell(fg2, where).isEmpty(), qPrintable(where));
        }
        // The busy cursor must be gone once the query ends, whatever the answer.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void requestCarriesIdentifierAndCredentials()
    {
        WindowUnderTest w;
        // Leading and trailing spaces in user and password are dropped before sending, inner
        // spaces are kept, and &, = and + reach the server unchanged inside the value.
        QTest::keyClicks(w.box("txtUser"), QStringLiteral(" mario r "));
        QTest::keyClicks(w.box("txtPass"), QStringLiteral(" a&b=c+d "));
        QTest::mouseClick(w.control<QPushButton>("cmdElbSoggInProp"), Qt::LeftButton);
        // The log is cleared after the button click, so only the search's own request is counted.
        w.server().clearRequests();

        // The number is sent as typed, inner space included, and joined to the country with no
        // separator.
        w.search(QStringLiteral("IT"), QStringLiteral("0012345678 9"));
        const auto requests = w.server().requests();
        QCOMPARE(requests.size(), std::size_t(1));
        const LoopbackServer::Request& request = requests.front();
        QCOMPARE(request.method, std::string("POST"));
        QCOMPARE(request.path, std::string("/_lg1024.php"));
        QCOMPARE(request.params.find("p")->second, std::string("IT0012345678 9"));
        QCOMPARE(request.params.find("u")->second, std::string("mario r"));
        QCOMPARE(request.params.find("s")->second, std::string("a&b=c+d"));
        QCOMPARE(w.window->fg2().text(0, 0), QStringLiteral("IT 0012345678 9"));
    }

    void unreachableServerShowsNothing()
    {
        // The port is opened on the local host and closed again when the probe leaves its scope,
        // so nothing listens on it and the window's connection fails.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        ServerEndpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = closedPort;
        // The window is built directly on that endpoint rather than through WindowUnderTest, so no
        // loopback server answers.
        frmLG1 window(endpoint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A value planted at 6,4 must be cleared by the failed query as well.
        window.fg2().setText(6, 4, QStringLiteral("120"));

        window.findChild<QLineEdit*>(QStringLiteral("txtMatri2"))
            ->setText(QStringLiteral("000000000001"));
        // The click handler is called directly. A failed connection must raise no box, leave only
        // the header row and still show the searched identifier in the corner.
        const QStringList shown = CloseMessageBoxesDuring([&] { window.cmdELB_Click(); });
        QVERIFY(shown.isEmpty());
        QCOMPARE(window.fg().rowCount(), 1);
        QCOMPARE(window.fg().text(0, ColNumber), QStringLiteral("Matricola"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblLG1"))->text(),
                 QStringLiteral("Soggetti in genealogia: 0"));
        QCOMPARE(window.fg2().text(0, 0), QStringLiteral("IT 000000000001"));
        QCOMPARE(window.fg2().text(0, 1), QString());
        QCOMPARE(window.fg2().text(6, 4), QString());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The panel's thirteen rows, "Accuratezza" last, fit its design height
    // at 96 DPI, when it first shows and after a query has filled it.
    void indexPanelShowsEveryRow()
    {
        WindowUnderTest w;
        w.logIn();
        TextGridView* panel = w.view("fg2");
        QVERIFY(panel->isVisible());
        QString fault = PanelFault(panel);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at start: ") + fault));

        w.setSubjectAnswer(FullPanelAnswer());
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        // The value 110 at 12,4 confirms that the full answer was applied before the layout is
        // checked again.
        QCOMPARE(w.window->fg2().text(12, 4), QStringLiteral("110"));
        fault = PanelFault(panel);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after a query: ") + fault));
    }

    // The member reads the panel and never picks from it: no cell takes the
    // selection colour, yet the keyboard still walks its cells.
    void indexPanelSelectsNothing()
    {
        WindowUnderTest w;
        w.logIn();
        w.setSubjectAnswer(FullPanelAnswer());
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        TextGridView* panel = w.view("fg2");
        QVERIFY(panel->selectionModel()->selectedIndexes().isEmpty());

        // A click gives the panel focus, and the arrow keys then move the current cell from 0,0 to
        // 1,1 without selecting anything.
        ClickCell(panel, 0, 0);
        QVERIFY(panel->hasFocus());
        QTest::keyClick(panel, Qt::Key_Down);
        QTest::keyClick(panel, Qt::Key_Right);
        QCOMPARE(w.window->fg2().currentRow(), 1);
        QCOMPARE(w.window->fg2().currentColumn(), 1);
        QVERIFY(panel->selectionModel()->selectedIndexes().isEmpty());
    }

    void skeletonAfterLoginIsFolded()
    {
        WindowUnderTest w;
        w.logIn();
        const TextGrid& fg = w.window->fg();
        // One header row plus a row for each tree position from 1 to 1023, matching the range that
        // answers may fill; after login only seven of them are shown.
        QCOMPARE(fg.rowCount(), 1024);
        int shown = 0;
        for (int row = 1; row < fg.rowCount(); ++row)
            shown += fg.isRowShown(row) ? 1 : 0;
        QCOMPARE(shown, 7);
        QCOMPARE(w.view("fg")->model()->rowCount(), 1); // the subject, as the tree's root
    }

    // Choosing an ancestor's "Matricola" cell with the mouse opens its own
    // pedigree; other cells do nothing.
    void ancestorClickOpensItsPedigree()
    {
        WindowUnderTest w;
        w.logIn();
        // Position 6's identifier has eleven digits, so clicking it must send nothing.
        w.setSubjectAnswerFor(QStringLiteral("IT000000000001"),
                              Par("1", "IT", "000000000001", "FIGLIA", "20100101", "03", "2") +
                                  Par("2", "IT", "000000000002", "MADRE", "20000101", "03") +
                                  Par("3", "FR", "000000000003", "PADRE", "20000202", "18") +
                                  Par("6", "FR", "00000000006", "CORTO", "19900101", "03") +
                                  QStringLiteral("EOF<br>"));
        w.setSubjectAnswerFor(QStringLiteral("FR000000000003"),
                              Par("1", "FR", "000000000003", "PADRE", "20000202", "18", "1") +
                                  Par("3", "FR", "000000000033", "NONNO", "19800101", "18") +
                                  QStringLiteral("EOF<br>"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        TextGridView* view = w.view("fg");
        const TextGrid& fg = w.window->fg();
        // The header plus one row for each of the four records.
        QCOMPARE(fg.rowCount(), 5);
        const auto rowOf = [&fg](const QString& position) {
            for (int row = 1; row < fg.rowCount(); ++row)
                if (fg.text(row, ColPosition) == position)
                    return row;
            return -1;
        };
        // The log is cleared so that only the clicks below count.
        w.server().clearRequests();

        // Not the identifier column, the title, or an identifier of 11 characters.
        ClickCell(view, rowOf("3"), ColName);
        ClickCell(view, rowOf("3"), ColCountry);
        QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(view->header()->sectionViewportPosition(ColNumber) + 5, 5));
        // Expanding position 3's row brings position 6's cell into view for the click.
        view->setExpanded(view->grid()->gridModel()->indexOfCell(rowOf("3"), 0), true);
        ClickCell(view, rowOf("6"), ColNumber);
        QCOMPARE(w.server().requests().size(), std::size_t(0));
        QCOMPARE(w.box("txtMatri2")->text(), QStringLiteral("000000000001"));

        // A click on a twelve-character identifier sends one query for that ancestor and fills the
        // boxes with its country and number. It also replaces both grids with its pedigree, where
        // breed 18 gives the fighting label.
        ClickCell(view, rowOf("3"), ColNumber);
        const auto requests = w.server().requests();
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(requests.front().params.find("p")->second, std::string("FR000000000003"));
        QCOMPARE(w.box("txtMatri1")->text(), QStringLiteral("FR"));
        QCOMPARE(w.box("txtMatri2")->text(), QStringLiteral("000000000003"));
        QCOMPARE(PedigreeRows(fg),
                 (QStringList{"SOG-M|1|FR|000000000003|PADRE|02-02-2000|18|LG|100",
                              "P1|3|FR|000000000033|NONNO|01-01-1980|18|LG|100"}));
        QCOMPARE(w.window->fg2().text(7, 0), QStringLiteral("Indice combattivit\u00e0"));
        QCOMPARE(w.window->fg2().text(0, 0), QStringLiteral("FR 000000000003"));
    }

    // A country code of another length is sent as it stands in the pedigree.
    void navigationKeepsTheWholeCountryCode()
    {
        WindowUnderTest w;
        w.logIn();
        w.setSubjectAnswer(Par("1", "ITA", "000000000001", "TORO", "20100101", "03") +
                           QStringLiteral("EOF<br>"));
        w.search(QStringLiteral("IT"), QStringLiteral("000000000001"));
        w.server().clearRequests();
        // Row 1 is the subject, and its country ITA is sent whole, as ITA000000000001.
        ClickCell(w.view("fg"), 1, ColNumber);
        QCOMPARE(w.box("txtMatri1")->text(), QStringLiteral("ITA"));
        QCOMPARE(w.server().lastRequest().params.find("p")->second, std::string("ITA000000000001"));
    }
};

QTEST_MAIN(tst_SubjectSearch)
#include "tst_SubjectSearch.moc"

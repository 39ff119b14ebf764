// The owned-subjects answer applied to a grid with no screen: what lands in
// which cell, what the window is asked to do, and in which order.
#include "ExportFile.h"
#include "OwnedGridLayout.h"
#include "OwnedQuery.h"
#include "TextGrid.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTest>

namespace {

// The answer fills fourteen cells per owned-subject row; rowTexts and padded compare exactly this
// many columns, so a grid with more or fewer cells per row fails the comparisons.
constexpr int OwnedColumns = 14;

// Writes down what the answer asked of the window, and whether the grid was
// still frozen at that moment (a warning box over a frozen grid would show
// stale rows).
class RecordingSink final : public OwnedAnswerSink
{
public:
    // Keeps a reference to the grid rather than a copy, so each record() reads whether updates are
    // suspended at the moment the callback fires; the grid must outlive the sink.
    explicit RecordingSink(const TextGrid& grid) : m_grid(grid) {}

    void rejectedLogin() override { record(QStringLiteral("rejected")); }
    // An absent text and an empty text stay apart: "member(no text)" appears only when the
    // optional holds nothing, so a bare "UTE" record can be told from "UTE;".
    void memberAccepted(const std::optional<QString>& text) override
    {
        record(text ? QStringLiteral("member:") + *text : QStringLiteral("member(no text)"));
    }
    void dataDate(const QString& caption) override { record(QStringLiteral("date:") + caption); }

    // Callbacks in arrival order; the tests compare the whole list, so count, order and any "
    // [frozen]" suffix all have to match. A suffix therefore fails a test whenever a callback
    // fires while the grid is still suspended.
    QStringList events;

private:
    void record(const QString& event)
    {
        events << (m_grid.updatesSuspended() ? event + QStringLiteral(" [frozen]") : event);
    }
    const TextGrid& m_grid;
};

// The grid as the window hands it over: laid out and emptied to its header.
void prepareOwnedGrid(TextGrid& grid)
{
    // Apply keeps rows already present (layout() checks this), so the row count is set afterwards
    // to leave only the title row at 0; data rows then start at grid row 1.
    OwnedGridLayout::Apply(grid);
    grid.setRowCount(1);
}

// Reads the first fourteen cells of one grid row, empty ones included, so trailing cells that
// should be blank are compared too.
QStringList rowTexts(const TextGrid& grid, int row)
{
    QStringList cells;
    for (int column = 0; column < OwnedColumns; ++column)
        cells << grid.text(row, column);
    return cells;
}

// Expected rows list only their leading cells; this appends empty strings up to fourteen. For
// example, {"IT1"} becomes "IT1" followed by thirteen empty strings, which matches cells the
// answer never filled.
QStringList padded(QStringList cells)
{
    while (cells.size() < OwnedColumns)
        cells << QString();
    return cells;
}

// One complete owned-subject record. The identifier is IT followed by i zero-padded to twelve
// digits, so i = 7 gives IT000000000007. Breed PR, the ISO date and a last cell of 3 are what
// manyOwnedSubjects checks. The record is 65 characters long.
QString sogRecord(int i)
{
    return QStringLiteral("SOG;IT%1;F;PR;2010-03-15;105;98;101;110;3;2;4;3;4;3<br>")
        .arg(i, 12, 10, QLatin1Char('0'));
}

} // namespace

using Rows = QList<QStringList>;

class tst_OwnedQuery final : public QObject
{
    Q_OBJECT

private slots:
    void exampleAnswer();
    void answers_data();
    void answers();
    void birthDate_data();
    void birthDate();
    void manyOwnedSubjects();
    void bulkAppendIsOneRefresh();
    void rowsLeftFromEarlier();
    void layout();
    void exportTexts();
};

void tst_OwnedQuery::exampleAnswer()
{
    TextGrid grid;
    prepareOwnedGrid(grid);
    RecordingSink sink(grid);

    // A member, a data date, one animal and the end record; ApplyAnswer returns how many data rows
    // it added, here one.
    const QString answer =
        QStringLiteral("UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>"
                       "SOG;IT001234567890;F;PN;2010-03-15;105;98;101;110;3;2;4;3;4;3<br>EOF<br>");
    QCOMPARE(OwnedQuery::ApplyAnswer(answer, grid, sink), qsizetype(1));

    QCOMPARE(sink.events, QStringList({QStringLiteral("member:Az. Agricola Esempio"),
                                       QStringLiteral("date:Dati aggiornati al:31-05-2016")}));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.columnCount(), OwnedColumns);
    // Breed PN shows as 18 and the received 2010-03-15 shows as 15-03-2010; every other cell is
    // copied as received.
    const QStringList expected{"IT001234567890",
                               "F",
                               "18",
                               "15-03-2010",
                               "105",
                               "98",
                               "101",
                               "110",
                               "3",
                               "2",
                               "4",
                               "3",
                               "4",
                               "3"};
    for (int column = 0; column < OwnedColumns; ++column)
        QCOMPARE(grid.text(1, column), expected.at(column));
    // The data date is appended to the first title after a carriage return, in the same
    // day-month-year form as the caption passed to dataDate.
    QCOMPARE(grid.text(0, 0), QStringLiteral("Matricola\r(aggiornamento al:31-05-2016)"));
    QCOMPARE(grid.text(0, 1), QStringLiteral("Sesso"));
    // Once ApplyAnswer returns, the grid must no longer be suspended, whatever the answer held.
    QVERIFY(!grid.updatesSuspended());
}

void tst_OwnedQuery::answers_data()
{
    // Each row gives the raw answer, the sink events expected, the data rows expected, and the
    // text of title cell (0,0) afterwards.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<Rows>("rows"); // data rows; missing trailing cells must be empty
    QTest::addColumn<QString>("header");

    // The title text when no DTX record was read; any DTX, even an empty one, appends
    // "(aggiornamento al:" plus the date and ")".
    const QString bare = QStringLiteral("Matricola\r");
    const QString fullRow = QStringLiteral(";F;CA;20100315;1;2;3;4;5;6;7;8;9;10");

    QTest::newRow("no owned subject")
        << "UTE;Socio<br>DTX;2016-05-31<br>EOF<br>"
        << QStringList{"member:Socio", "date:Dati aggiornati al:31-05-2016"} << Rows{}
        << bare + "(aggiornamento al:31-05-2016)";
    QTest::newRow("rejected login")
        << "ERRUTE<br>EOF<br>" << QStringList{"rejected"} << Rows{} << bare;
    // ERRUTE does not stop the reading. Each ERRUTE fires rejectedLogin, including one with extra
    // fields, and the SOG between them still becomes a row.
    QTest::newRow("rejected twice, rows still read")
        << "ERRUTE<br>SOG;IT1<br>ERRUTE;x<br>EOF<br>" << QStringList{"rejected", "rejected"}
        << Rows{{"IT1"}} << bare;
    QTest::newRow("empty answer") << "" << QStringList{} << Rows{} << bare;
    // Text with no record tags applies nothing and fires no callback, the same as an empty answer.
    QTest::newRow("transport error text")
        << "Error: 1 - Connection refused" << QStringList{} << Rows{} << bare;
    // Only the exact upper-case codes PR, PN and CA are translated, to 03, 18 and 61. Lower case,
    // a leading blank, a longer code, an already numeric code and an empty field all pass through
    // unchanged.
    QTest::newRow("breed codes")
        << "SOG;A;M;PR<br>SOG;B;M;PN<br>SOG;C;M;CA<br>SOG;D;M;pr<br>SOG;E;M; PR<br>"
           "SOG;F;M;PRX<br>SOG;G;M;03<br>SOG;H;M;<br>EOF<br>"
        << QStringList{}
        << Rows{{"A", "M", "03"},  {"B", "M", "18"},  {"C", "M", "61"}, {"D", "M", "pr"},
                {"E", "M", " PR"}, {"F", "M", "PRX"}, {"G", "M", "03"}, {"H", "M", ""}}
        << bare;
    QTest::newRow("short record") << "SOG;IT001234567890;F<br>EOF<br>" << QStringList{}
                                  << Rows{{"IT001234567890", "F"}} << bare;
    // A bare SOG with no separator still adds a row, and its first cell is expected to read "1".
    // "SOG;" instead gives an empty identifier.
    QTest::newRow("tag alone") << "SOG<br>EOF<br>" << QStringList{} << Rows{{"1"}} << bare;
    QTest::newRow("tag and empty identifier")
        << "SOG;<br>EOF<br>" << QStringList{} << Rows{{""}} << bare;
    // Fields past the fourteenth are dropped, and the compact date 20100315 is shown as
    // 15-03-2010.
    QTest::newRow("fields after the fourteenth are not used")
        << "SOG;X" + fullRow + ";extra;more<br>EOF<br>" << QStringList{}
        << Rows{{"X", "F", "61", "15-03-2010", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}
        << bare;
    // An empty DTX and a DTX with no field both still call dataDate, with the caption prefix
    // alone, and both append an empty date to the title.
    QTest::newRow("empty data date") << "DTX;<br>EOF<br>" << QStringList{"date:Dati aggiornati al:"}
                                     << Rows{} << bare + "(aggiornamento al:)";
    QTest::newRow("data date without field")
        << "DTX<br>EOF<br>" << QStringList{"date:Dati aggiornati al:"} << Rows{}
        << bare + "(aggiornamento al:)";
    QTest::newRow("member without field")
        << "UTE<br>EOF<br>" << QStringList{"member(no text)"} << Rows{} << bare;
    QTest::newRow("two members, two data dates")
        << "UTE;Primo<br>DTX;2016-05-31<br>UTE;Secondo<br>DTX;2017-01-02<br>EOF<br>"
        << QStringList{"member:Primo", "date:Dati aggiornati al:31-05-2016", "member:Secondo",
                       "date:Dati aggiornati al:02-01-2017"}
        << Rows{} << bare + "(aggiornamento al:02-01-2017)";
    // Nothing after EOF is applied, neither SOG rows nor UTE, DTX or ERRUTE callbacks.
    QTest::newRow("records after the end")
        << "SOG;IT1<br>EOF<br>SOG;IT2<br>UTE;Tardi<br>DTX;2020-01-01<br>ERRUTE<br>" << QStringList{}
        << Rows{{"IT1"}} << bare;
    // "EOF;more" still ends the answer, so the tag is matched on the text before the first
    // semicolon.
    QTest::newRow("end record with trailing text")
        << "SOG;IT1<br>EOF;more<br>SOG;IT2<br>" << QStringList{} << Rows{{"IT1"}} << bare;
    // Without EOF, only records closed by <br> are applied; the trailing "SOG;IT2" has no
    // terminator and adds no row.
    QTest::newRow("no end record, last record unterminated")
        << "SOG;IT1<br>SOG;IT2" << QStringList{} << Rows{{"IT1"}} << bare;
    // Lower- or mixed-case tags are skipped entirely, even "eof", so reading continues and the
    // later SOG;IT2 is applied.
    QTest::newRow("tags are case-sensitive")
        << "sog;IT1<br>ute;x<br>Dtx;2016-05-31<br>errute<br>eof<br>SOG;IT2<br>" << QStringList{}
        << Rows{{"IT2"}} << bare;
    // Records may come in any order. Rows keep the order in which they arrived, and the last DTX
    // read decides the title.
    QTest::newRow("records interleaved")
        << "SOG;IT1<br>UTE;Socio<br>SOG;IT2<br>DTX;2016-05-31<br>SOG;IT3<br>EOF<br>"
        << QStringList{"member:Socio", "date:Dati aggiornati al:31-05-2016"}
        << Rows{{"IT1"}, {"IT2"}, {"IT3"}} << bare + "(aggiornamento al:31-05-2016)";
}

void tst_OwnedQuery::answers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, events);
    QFETCH(Rows, rows);
    QFETCH(QString, header);

    TextGrid grid;
    prepareOwnedGrid(grid);
    RecordingSink sink(grid);

    QCOMPARE(OwnedQuery::ApplyAnswer(answer, grid, sink), qsizetype(rows.size()));
    QCOMPARE(sink.events, events);
    // The title row stays at index 0, so the count is one more than the data rows, and data row i
    // sits at grid row i + 1.
    QCOMPARE(grid.rowCount(), 1 + int(rows.size()));
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rowTexts(grid, i + 1), padded(rows.at(i)));
    QCOMPARE(grid.text(0, 0), header);
    QVERIFY(!grid.updatesSuspended());
}

void tst_OwnedQuery::birthDate_data()
{
    // Accepted input: day-month-year with a single separator (slash, dash or dot), year-month-day
    // with dashes or slashes, or eight compact digits, with one-digit day or month zero-padded.
    // Input that is not a real calendar date, or has mixed separators, a two-digit or three-digit
    // part in the wrong place, non-ASCII digits or words, is returned unchanged.
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("shown");

    QTest::newRow("iso") << "2010-03-15"
                         << "15-03-2010";
    QTest::newRow("compact") << "20100315"
                             << "15-03-2010";
    QTest::newRow("slashes") << "15/03/2010"
                             << "15-03-2010";
    QTest::newRow("dashes") << "15-03-2010"
                            << "15-03-2010";
    QTest::newRow("dots") << "15.03.2010"
                          << "15-03-2010";
    QTest::newRow("one-digit day and month") << "5/3/2010"
                                             << "05-03-2010";
    QTest::newRow("one-digit month only") << "12/1/2010"
                                          << "12-01-2010";
    QTest::newRow("iso, one-digit parts") << "2010-3-5"
                                          << "05-03-2010";
    QTest::newRow("year first with slashes") << "2010/03/15"
                                             << "15-03-2010";
    // Blanks around a valid date are trimmed before parsing, while a lone blank is returned as it
    // came.
    QTest::newRow("blanks around") << " 2010-03-15 "
                                   << "15-03-2010";
    QTest::newRow("leap day") << "2012-02-29"
                              << "29-02-2012";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no leap day") << "2011-02-29"
                                 << "2011-02-29";
    QTest::newRow("thirtieth of February") << "2010-02-30"
                                           << "2010-02-30";
    QTest::newRow("month 13") << "15/13/2010"
                              << "15/13/2010";
    QTest::newRow("compact, day 32") << "20100132"
                                     << "20100132";
    QTest::newRow("year zero") << "0000-01-01"
                               << "0000-01-01";
    QTest::newRow("mixed separators") << "15-03/2010"
                                      << "15-03/2010";
    QTest::newRow("year first, mixed separators") << "2010-03/15"
                                                  << "2010-03/15";
    QTest::newRow("two-digit year") << "15/03/10"
                                    << "15/03/10";
    QTest::newRow("three-digit day") << "115/03/2010"
                                     << "115/03/2010";
    QTest::newRow("words") << "sconosciuta"
                           << "sconosciuta";
    QTest::newRow("seven digits") << "2010031"
                                  << "2010031";
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0662\u0660\u0661\u0660-03-15")
                                      << QString::fromUtf8("\u0662\u0660\u0661\u0660-03-15");
    QTest::newRow("blank alone") << " "
                                 << " ";
}

void tst_OwnedQuery::birthDate()
{
    QFETCH(QString, received);
    QFETCH(QString, shown);
    QCOMPARE(OwnedQuery::FormatBirthDate(received), shown);

    // The same text as field 4 of an owned-subject record.
    TextGrid grid;
    prepareOwnedGrid(grid);
    RecordingSink sink(grid);
    // The same text goes through the whole answer path: the fifth field of a SOG record lands in
    // column 3. No EOF is needed because the record ends in <br>.
    OwnedQuery::ApplyAnswer(QStringLiteral("SOG;IT1;F;PR;") + received + QStringLiteral("<br>"),
                            grid, sink);
    QCOMPARE(grid.text(1, 3), shown);
}

// A member with more animals than a 16-bit counter holds still gets every
// one, each in its own row.
void tst_OwnedQuery::manyOwnedSubjects()
{
    // 40000 is above 32767, the largest signed 16-bit value, so rows past that index are included.
    constexpr int Owned = 40000;
    QString answer = QStringLiteral("UTE;Grande allevamento<br>");
    // Each sogRecord is 65 characters, so 70 per animal leaves headroom and the answer is built
    // without repeated reallocation.
    answer.reserve(Owned * 70);
    for (int i = 1; i <= Owned; ++i)
        answer += sogRecord(i);
    answer += QStringLiteral("EOF<br>");

    TextGrid grid;
    prepareOwnedGrid(grid);
    RecordingSink sink(grid);
    QCOMPARE(OwnedQuery::ApplyAnswer(answer, grid, sink), qsizetype(Owned));
    QCOMPARE(grid.rowCount(), Owned + 1);
    // Every row is checked by plain comparison, with only the first row that differs reported,
    // instead of tens of thousands of separate QCOMPAREs.
    for (int row = 1; row <= Owned; ++row) {
        const QString identifier = QStringLiteral("IT%1").arg(row, 12, 10, QLatin1Char('0'));
        if (grid.text(row, 0) != identifier || grid.text(row, 13) != QLatin1String("3"))
            QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(row).arg(grid.text(row, 0))));
    }
    // Grid row 32768 is the first past the signed 16-bit range; breed PR must still show as 03
    // there.
    QCOMPARE(grid.text(32768, 2), QStringLiteral("03"));
    QCOMPARE(grid.text(Owned, 3), QStringLiteral("15-03-2010"));
}

// Views see one reset for the whole list, not a signal per row or cell.
void tst_OwnedQuery::bulkAppendIsOneRefresh()
{
    TextGrid grid;
    prepareOwnedGrid(grid);
    RecordingSink sink(grid);
    QAbstractItemModel* model = grid.model();
    // The spies are attached before ApplyAnswer, so they count every signal the whole answer
    // produces.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    QString answer;
    for (int i = 1; i <= 500; ++i)
        answer += sogRecord(i);
    answer += QStringLiteral("EOF<br>");
    OwnedQuery::ApplyAnswer(answer, grid, sink);

    QCOMPARE(grid.rowCount(), 501);
    // Exactly one reset and no row-insert or cell-change signals, so 500 rows must reach views as
    // a single refresh rather than one signal per row or cell.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(changes.count(), 0);
}

// A grid that still holds rows keeps them; each animal still gets its own row.
void tst_OwnedQuery::rowsLeftFromEarlier()
{
    TextGrid grid;
    OwnedGridLayout::Apply(grid);
    // A title row plus two data rows already present, as after an earlier answer.
    grid.setRowCount(3);
    grid.setText(1, 0, QStringLiteral("OLD1"));
    grid.setText(2, 0, QStringLiteral("OLD2"));
    RecordingSink sink(grid);

    QCOMPARE(OwnedQuery::ApplyAnswer(QStringLiteral("SOG;NEW1;F<br>SOG;NEW2;M<br>"), grid, sink),
             qsizetype(2));
    // ApplyAnswer appends after the rows it finds instead of clearing them: 3 existing plus 2 new.
    QCOMPARE(grid.rowCount(), 5);
    QCOMPARE(rowTexts(grid, 1), padded({"OLD1"}));
    QCOMPARE(rowTexts(grid, 2), padded({"OLD2"}));
    QCOMPARE(rowTexts(grid, 3), padded({"NEW1", "F"}));
    QCOMPARE(rowTexts(grid, 4), padded({"NEW2", "M"}));
}

void tst_OwnedQuery::layout()
{
    // Rows already there (an earlier answer) keep their texts, and columns
    // beyond the fourteenth go.
    TextGrid grid;
    // Sixteen columns and a title cell carrying a data-date note; Apply must cut the grid to
    // fourteen columns and rewrite every title.
    grid.setColumnCount(16);
    grid.setRowCount(3);
    grid.setText(0, 0, QStringLiteral("Matricola\r(aggiornamento al:31-05-2016)"));
    grid.setText(1, 0, QStringLiteral("IT001234567890"));
    grid.setText(2, 13, QStringLiteral("3"));

    OwnedGridLayout::Apply(grid);

    QCOMPARE(grid.columnCount(), OwnedColumns);
    QCOMPARE(grid.rowCount(), 3);
    // The first title comes back as plain "Matricola", because Apply replaces the note with the
    // bare title.
    QCOMPARE(
        rowTexts(grid, 0),
        QStringList({"Matricola", "Sesso", "Razza", "Nascita", "IRCM", "IRC", "Musc.", "Mamm/Comb",
                     "Giud.CO", "Giud.COE", "Pnt.Mole", "Pnt.Musc.", "Pnt.Forma", "Pnt.Mammella"}));
    // The width each column must have after Apply, in the units columnWidth reports.
    const QList<int> widths{2250, 750,  750,  1400, 1065, 1150, 765,
                            1620, 1095, 1185, 1245, 1245, 1245, 1245};
    for (int column = 0; column < OwnedColumns; ++column)
        QCOMPARE(grid.columnWidth(column), widths.at(column));
    QCOMPARE(grid.text(1, 0), QStringLiteral("IT001234567890"));
    QCOMPARE(grid.text(2, 13), QStringLiteral("3"));
    QCOMPARE(grid.setting(GridSetting::CellAlignment).toInt(), 5);
}

void tst_OwnedQuery::exportTexts()
{
    // The name uses day, month and two-digit year, zero-padded: 6 December 2026 gives 06-12-26,
    // and 9 January 2000 gives 09-01-00.
    QCOMPARE(ExportFile::ProposedName(QDate(2026, 12, 6)), QStringLiteral("Sogg_al06-12-26.xls"));
    QCOMPARE(ExportFile::ProposedName(QDate(2000, 1, 9)), QStringLiteral("Sogg_al09-01-00.xls"));
    // The path, blanks included, follows a carriage return after the fixed text.
    QCOMPARE(ExportFile::ConfirmationText(QStringLiteral("/tmp/a b/Sogg_al06-12-26.xls")),
             QStringLiteral(" File salvato !!!\r/tmp/a b/Sogg_al06-12-26.xls"));
    QCOMPARE(ExportFile::Title(), QStringView(u"Salvataggio sogg. in propriet\u00e0").toString());
}

// The tests run under a QCoreApplication, since the grid is exercised with no screen.
QTEST_GUILESS_MAIN(tst_OwnedQuery)
#include "tst_OwnedQuery.moc"

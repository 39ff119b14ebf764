/*
 * Tests the answer side of the subject query. SubjectAnswer::Parse splits the reply text into
 * records closed by "<br>", with fields separated by ";". SubjectQuery::Run places the parsed
 * pedigree into a pair of TextGrids. The Grids helper prepares both grids, builds the full
 * ancestor tree in the first, and applies a reply through a CannedChannel, keeping what was handed
 * back in shown. The tests cover how a position field is read, what a parsed answer keeps, that
 * LayoutPedigreeGrids leaves cell texts alone, and how many model signals an apply emits.
 */
#include "AncestorTree.h"
#include "CannedChannel.h"
#include "PedigreeLayout.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTest>

using namespace PedigreeLayout;

// Lets QTest keep the enum in its data table, which addColumn<Status> and QFETCH need.
Q_DECLARE_METATYPE(PedigreeEntry::PositionStatus)

// The answer side of the subject query on bare grids; the window's own test
// drives whole answers through the real window and server.
class tst_SubjectAnswer final : public QObject
{
    Q_OBJECT

private:
    // Each test gets a fresh pair of grids built the same way, so every apply starts from the full
    // 1024-row tree.
    struct Grids
    {
        TextGrid fg;
        TextGrid fg2;
        SubjectQuery::Reply shown; // what the last query handed back
        Grids()
        {
            SetUpPedigreeGrids(fg, fg2);
            AncestorTree::BuildAncestorTree(fg);
        }
        QString apply(const QString& answer)
        {
            // Asks about subject IT 000000000001 and hands the given text over as the reply. The
            // returned string is the caption, for example "Soggetti in genealogia: 0" when no
            // entry could be placed.
            return SubjectQuery::Run({QStringLiteral("IT"), QStringLiteral("000000000001")}, {},
                                     CannedChannel(answer), fg, fg2, {}, &shown);
        }
    };

private slots:
    // Positions are compared by their numeric value, as a number typed into
    // a form would be read.
    void findsRowByPositionValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("position"); // 0: no row is filled

        QTest::newRow("plain") << "3" << 3;
        QTest::newRow("leading zero") << "03" << 3;
        QTest::newRow("blanks around") << " 3 " << 3;
        // Blanks are dropped before reading, so "1 0" reads as 10.
        QTest::newRow("blank inside") << "1 0" << 10;
        QTest::newRow("plus sign") << "+3" << 3;
        QTest::newRow("decimal zero") << "3.0" << 3;
        // Reading stops at the first character that cannot continue the number, so "3abc" and
        // "3,0" give 3, while "3.5" reads as a fraction and places nothing.
        QTest::newRow("trailing letters") << "3abc" << 3;
        QTest::newRow("last position") << "1023" << 1023;
        QTest::newRow("fraction") << "3.5" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Zero, negatives and 1024 lie outside positions 1..1023.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("past the tree") << "1024" << 0;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("comma is no decimal point") << "3,0" << 3;
    }

    void findsRowByPositionValue()
    {
        QFETCH(QString, field);
        QFETCH(int, position);

        Grids grids;
        const QString caption =
            grids.apply(QStringLiteral("PAR;%1;IT;000000000099;ANIMA;20000101;03;LG;101<br>EOF<br>")
                            .arg(field));
        const TextGrid& fg = grids.fg;
        // The answer shown comes back whole, whether the grid could place it
        // or not.
        QCOMPARE(grids.shown.answer.entries.size(), std::size_t(1));
        QCOMPARE(grids.shown.answer.entries.front().positionText, field);
        QCOMPARE(grids.shown.answer.entries.front().position, position);
        // Applying replaces the built tree with only the rows it could place; here none, so only
        // the title row is left.
        if (position == 0) {
            QCOMPARE(fg.rowCount(), 1);
            QCOMPARE(caption, QStringLiteral("Soggetti in genealogia: 0"));
            return;
        }
        QCOMPARE(fg.rowCount(), 2);
        QCOMPARE(fg.text(1, ColPosition), QString::number(position));
        QCOMPARE(fg.text(1, ColNumber), QStringLiteral("000000000099"));
        // The birth field 20000101 is shown as day-month-year.
        QCOMPARE(fg.text(1, ColBirth), QStringLiteral("01-01-2000"));
    }

    // What an analysis learns of a position it may not be able to use.
    void positionOfAnEntry_data()
    {
        using Status = PedigreeEntry::PositionStatus;
        QTest::addColumn<QString>("field");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("position");

        QTest::newRow("plain") << "3" << Status::Valid << 3;
        QTest::newRow("blanks inside and around") << " 1 0 " << Status::Valid << 10;
        QTest::newRow("trailing letters") << "7abc" << Status::Valid << 7;
        QTest::newRow("decimal zero") << "5.0" << Status::Valid << 5;
        QTest::newRow("last") << "1023" << Status::Valid << 1023;
        // NoNumber when no digit can be read at all, as with a lone sign or point.
        QTest::newRow("empty") << "" << Status::NoNumber << 0;
        QTest::newRow("letters") << "abc" << Status::NoNumber << 0;
        QTest::newRow("sign alone") << "+" << Status::NoNumber << 0;
        QTest::newRow("point alone") << "." << Status::NoNumber << 0;
        // OutsideTree when a number is read but is not a whole value in 1..1023; the 400-nines
        // case must end up here too, whatever its size.
        QTest::newRow("zero") << "0" << Status::OutsideTree << 0;
        QTest::newRow("negative") << "-2" << Status::OutsideTree << 0;
        QTest::newRow("fraction") << "3.5" << Status::OutsideTree << 0;
        QTest::newRow("fraction without integer") << ".5" << Status::OutsideTree << 0;
        QTest::newRow("past the tree") << "1024" << Status::OutsideTree << 0;
        QTest::newRow("four hundred digits")
            << QString(400, QLatin1Char('9')) << Status::OutsideTree << 0;
    }

    void positionOfAnEntry()
    {
        QFETCH(QString, field);
        QFETCH(PedigreeEntry::PositionStatus, status);
        QFETCH(int, position);

        // Calls Parse alone, with no grid, so the status is visible even for positions no grid
        // could hold.
        const SubjectAnswer answer =
            SubjectAnswer::Parse(QStringLiteral("PAR;%1;IT;000000000099<br>").arg(field));
        QCOMPARE(answer.entries.size(), std::size_t(1));
        const PedigreeEntry& entry = answer.entries.front();
        QCOMPARE(entry.positionText, field);
        QCOMPARE(entry.positionStatus, status);
        QCOMPARE(entry.position, position);
    }

    // Every entry stays, in order, also those the grid cannot place or that
    // repeat a position; a short record says which fields it lacked.
    void keepsEveryRecordOfTheAnswer()
    {
        const SubjectAnswer answer = SubjectAnswer::Parse(
            QStringLiteral("ERRUTE<br>"
                           "PAR;1;IT;000000000001;BELLA;19990731;18;LG;99;2;extra<br>"
                           "PAR;01;IT;000000000001<br>"
                           "PAR;x;FR;000000000007;ALTRA;2001<br>"
                           "PAR;2048;IT;000000000008;LONTANA<br>"
                           "IGLO;IGLOIRCM;110<br>IGLO;IGLOIRCM;112<br>IGLO;IGLONUOVO;7<br>"
                           "LNPU;LNPUFORMA<br>LG10<br>LG10;LINDKGGR;<br>"
                           "ERRUTE;again<br>EOF<br>PAR;3;IT;000000000003<br>"));

        // Both ERRUTE records count, with or without an extra field.
        QCOMPARE(answer.rejectedLogins, 2);
        QVERIFY(answer.endSeen);
        // Thirteen records, from the first through EOF. The PAR record after EOF is neither
        // counted nor kept, which is why four entries remain.
        QCOMPARE(answer.recordCount, qsizetype(13));
        QVERIFY(answer.hasPedigree());
        QCOMPARE(answer.entries.size(), std::size_t(4));

        const PedigreeEntry& subject = answer.entries[0];
        // fieldCount includes the PAR tag and the eleventh field, which no member holds.
        QCOMPARE(subject.fieldCount, 11);
        QCOMPARE(subject.position, 1);
        // identifier joins country and number.
        QCOMPARE(subject.identifier(), QStringLiteral("IT000000000001"));
        QCOMPARE(subject.name, QStringLiteral("BELLA"));
        QCOMPARE(subject.birthDate, QStringLiteral("19990731"));
        // The yyyymmdd birth field is shown as dd-mm-yyyy.
        QCOMPARE(subject.birthShown, QStringLiteral("31-07-1999"));
        QCOMPARE(subject.breed, QStringLiteral("18"));
        QCOMPARE(subject.book, QStringLiteral("LG"));
        QCOMPARE(subject.ircm, QStringLiteral("99"));
        QCOMPARE(subject.sex, QStringLiteral("2"));
        // A sex field of "2" makes the entry female.
        QVERIFY(subject.isFemale());

        // Repeats position 1 as "01". With only four fields it has a number but no name or sex,
        // and without a sex it is not female.
        const PedigreeEntry& again = answer.entries[1];
        QCOMPARE(again.position, 1);
        QCOMPARE(again.positionText, QStringLiteral("01"));
        QVERIFY(again.has(PedigreeEntry::NumberField));
        QVERIFY(!again.has(PedigreeEntry::NameField));
        QVERIFY(!again.isFemale());

        QCOMPARE(answer.entries[2].positionStatus, PedigreeEntry::PositionStatus::NoNumber);
        QCOMPARE(answer.entries[2].country, QStringLiteral("FR"));
        QCOMPARE(answer.entries[2].birthShown, QStringLiteral("01--2001")); // cut by position
        QCOMPARE(answer.entries[3].positionStatus, PedigreeEntry::PositionStatus::OutsideTree);
        QCOMPARE(answer.entries[3].name, QStringLiteral("LONTANA"));

        // A record without a key names nothing and is left out.
        QCOMPARE(answer.indexRecords.size(), std::size_t(5));
        using Kind = IndexRecord::Kind;
        // When a key repeats within a kind, the later record wins: 112 over 110.
        QCOMPARE(answer.indexValue(Kind::Genetic, u"IGLOIRCM"), QStringLiteral("112"));
        QCOMPARE(answer.indexValue(Kind::Genetic, u"IGLONUOVO"), QStringLiteral("7"));
        // Lookup is per kind; IGLOIRCM appears only among Genetic records.
        QCOMPARE(answer.indexValue(Kind::Productive, u"IGLOIRCM"), std::nullopt);
        QCOMPARE(answer.indexValue(Kind::Score, u"LNPUFORMA"), std::nullopt);
        // An empty value field gives an empty string, which differs from the nullopt of no match.
        QCOMPARE(answer.indexValue(Kind::Productive, u"LINDKGGR"), QString());
    }

    void answerWithoutRecords()
    {
        // Empty text, a connection error and a PAR line without its closing "<br>" all yield zero
        // records, so no end is seen and there is no pedigree.
        for (const QString& text : {QString(), QStringLiteral("Error: 1 - Connection refused"),
                                    QStringLiteral("PAR;1;IT;000000000001")}) {
            const SubjectAnswer answer = SubjectAnswer::Parse(text);
            QVERIFY(!answer.hasPedigree());
            QVERIFY(!answer.endSeen);
            QCOMPARE(answer.recordCount, qsizetype(0));
            QCOMPARE(answer.rejectedLogins, 0);
        }
    }

    void layoutKeepsRowsAndValues()
    {
        Grids grids;
        // A female subject, a mother record without a sex field, and three index records.
        grids.apply(QStringLiteral(
            "PAR;1;IT;000000000001;MADRE;19990731;18;LG;99;2<br>"
            "PAR;2;IT;000000000002;NONNA;19900101;18;LG;98<br>"
            "LG10;LINDKGGR;120<br>LNPU;LNPUFORMA;85<br>IGLO;IGLOIRCM;110<br>EOF<br>"));
        TextGrid& fg = grids.fg;
        TextGrid& fg2 = grids.fg2;
        // After apply, row 7 of the second grid shows this caption; the layout below rewrites it.
        QCOMPARE(fg2.text(7, 0), QStringLiteral("Indice combattivit\u00e0"));

        QStringList before;
        for (int row = 0; row < fg.rowCount(); ++row)
            for (int column = 0; column < fg.columnCount(); ++column)
                before << fg.text(row, column);
        // Widens a column so the test can see whether the layout's own width wins.
        fg.setColumnWidth(ColName, 5000); // a width the user dragged
        LayoutPedigreeGrids(fg, fg2);

        QStringList after;
        for (int row = 0; row < fg.rowCount(); ++row)
            for (int column = 0; column < fg.columnCount(); ++column)
                after << fg.text(row, column);
        QCOMPARE(after, before);
        // The layout sets the name column back to 1800, whatever width was dragged.
        QCOMPARE(fg.columnWidth(ColName), 1800);
        // Index values keep their cells: LINDKGGR at (6, 4), LNPUFORMA at (8, 7) and IGLOIRCM at
        // (3, 1).
        QCOMPARE(fg2.text(6, 4), QStringLiteral("120"));
        QCOMPARE(fg2.text(8, 7), QStringLiteral("85"));
        QCOMPARE(fg2.text(3, 1), QStringLiteral("110"));
        QCOMPARE(fg2.text(0, 0), QString());
        QCOMPARE(fg2.text(0, 1), QString());
        // The layout replaces row 7's caption, while the values stay.
        QCOMPARE(fg2.text(7, 0), QStringLiteral("Indice mammella"));
        QCOMPARE(fg2.rowCount(), PanelRowCount);
    }

    void appliesInOneRefresh()
    {
        Grids grids;
        QSignalSpy fgResets(grids.fg.model(), &QAbstractItemModel::modelReset);
        QSignalSpy fgRemoved(grids.fg.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy fgChanged(grids.fg.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy fg2Resets(grids.fg2.model(), &QAbstractItemModel::modelReset);
        QSignalSpy fg2Changed(grids.fg2.model(), &QAbstractItemModel::dataChanged);
        grids.apply(QStringLiteral("PAR;1;IT;000000000001;TORO;20000101;03;LG;99;1<br>"
                                   "LG10;LINDKGGR;120<br>EOF<br>"));
        // Applying resets each grid's model once and emits no removal or cell signals, even though
        // the first grid shrinks from 1024 rows.
        QCOMPARE(fgResets.count(), 1);
        QCOMPARE(fgRemoved.count(), 0);
        QCOMPARE(fgChanged.count(), 0);
        QCOMPARE(fg2Resets.count(), 1);
        QCOMPARE(fg2Changed.count(), 0);
        // Neither grid is left suspended afterwards.
        QVERIFY(!grids.fg.updatesSuspended());
        QVERIFY(!grids.fg2.updatesSuspended());
    }
};

// Runs the test slots with a core application only, without a GUI.
QTEST_GUILESS_MAIN(tst_SubjectAnswer)
#include "tst_SubjectAnswer.moc"

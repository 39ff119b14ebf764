/*
 * Tests RecordScan, which splits a server answer into records that each end with a lower-case
 * "<br>". Scan passes each record to a handler, calls a warning callback for each record tagged
 * ERRUTE, and returns how many records it delivered. SplitFields cuts a record at each ';', and
 * HasTag checks whether a record begins with a tag, case included. The scan table fixes the stop
 * rules. A record that begins with EOF is delivered and then ends the scan, and text after the
 * last separator is no record.
 */
#include "server/RecordScan.h"

#include <QTest>

class TestRecordScan final : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void longAnswerLosesNoRecord();
    void splitFields_data();
    void splitFields();
    void hasTag_data();
    void hasTag();
};

void TestRecordScan::scan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("warnings");

    QTest::newRow("empty") << "" << QStringList() << 0;
    // Error text from the transport holds no "<br>", so it yields no records and no warning.
    QTest::newRow("error text") << "Error: 1 - Connection refused" << QStringList() << 0;
    QTest::newRow("records then EOF")
        << "PAR;1;IT<br>LG10;2<br>EOF<br>" << QStringList{"PAR;1;IT", "LG10;2", "EOF"} << 0;
    // A rejected login is still delivered and counted as a record; the warning comes on top of it.
    QTest::newRow("rejected login") << "ERRUTE<br>EOF<br>" << QStringList{"ERRUTE", "EOF"} << 1;
    // "ERRUTE;x" also warns, so the tag is matched as a prefix. Scanning goes on after each
    // rejection.
    QTest::newRow("rejected twice, scan goes on")
        << "ERRUTE;x<br>UTE;1<br>ERRUTE<br>" << QStringList{"ERRUTE;x", "UTE;1", "ERRUTE"} << 2;
    QTest::newRow("nothing after EOF")
        << "A<br>EOF<br>B<br>ERRUTE<br>" << QStringList{"A", "EOF"} << 0;
    // "EOFX;1" stops the scan, so EOF is matched as a prefix and not as a whole record.
    QTest::newRow("EOF with more characters stops")
        << "A<br>EOFX;1<br>B<br>" << QStringList{"A", "EOFX;1"} << 0;
    QTest::newRow("EOF not at start does not stop")
        << "xEOF<br>B<br>" << QStringList{"xEOF", "B"} << 0;
    QTest::newRow("trailing text is not a record") << "A<br>B" << QStringList{"A"} << 0;
    QTest::newRow("trailing EOF without separator") << "A<br>EOF" << QStringList{"A"} << 0;
    QTest::newRow("empty records") << "<br><br>A<br>" << QStringList{"", "", "A"} << 0;
    // The separator match is case-sensitive. With no real "<br>", the whole text is a trailing
    // piece and gives no record.
    QTest::newRow("upper-case separator") << "A<BR>B<Br>" << QStringList() << 0;
    QTest::newRow("escaped separator") << "A&lt;br&gt;B&lt;br&gt;" << QStringList() << 0;
    // Tracing "<b<br<br>x<br": the first complete "<br>" ends the record "<b<br", and the rest,
    // "x<br", lacks its '>' and is dropped.
    QTest::newRow("broken separators around a real one")
        << "<b<br<br>x<br" << QStringList{"<b<br"} << 0;
    // Characters one of whose bytes equals the byte of '<' are not '<'.
    QTest::newRow("look-alike bytes")
        << QStringLiteral("A\u013cbr>B\u3c3c<br>\u3c62r><br>")
        << QStringList{QStringLiteral("A\u013cbr>B\u3c3c"), QStringLiteral("\u3c62r>")} << 0;
    QTest::newRow("lower-case errute is no warning") << "errute<br>" << QStringList{"errute"} << 0;
}

void TestRecordScan::scan()
{
    QFETCH(QString, text);
    QFETCH(QStringList, records);
    QFETCH(int, warnings);

    QStringList seen;
    int warned = 0;
    int rejectedRecords = 0;
    // The handler compares the warning count with its own count of ERRUTE records at each record.
    // The two match only if the warning for a record has fired before that record is handed over.
    // A failing QCOMPARE returns from the lambda, but QTest still records the failure.
    const qsizetype count = RecordScan::Scan(
        text,
        [&](QStringView record) {
            // The warning comes before the record reaches the handlers.
            if (RecordScan::HasTag(record, QLatin1String("ERRUTE")))
                ++rejectedRecords;
            QCOMPARE(warned, rejectedRecords);
            seen << record.toString();
        },
        [&] { ++warned; });
    QCOMPARE(seen, records);
    // The returned count covers every delivered record, the EOF record included.
    QCOMPARE(count, records.size());
    QCOMPARE(warned, warnings);
}

void TestRecordScan::longAnswerLosesNoRecord()
{
    // Well past 100,000 characters and 32,767 positions.
    QString text;
    const int records = 5000;
    for (int i = 0; i < records; ++i)
        text += QStringLiteral("PAR;%1;IT;0000000%2;nome lungo di un soggetto<br>").arg(i).arg(i);
    text += QStringLiteral("EOF<br>");
    QVERIFY(text.size() > 200000);

    int last = -1;
    const qsizetype count =
        RecordScan::Scan(text,
                         [&](QStringView record) {
                             // Only PAR records update last, so the final EOF record leaves it
                             // alone. A last of 4999 proves that the final PAR record was reached.
                             if (RecordScan::HasTag(record, QLatin1String("PAR")))
                                 last = RecordScan::SplitFields(record).at(1).toInt();
                         },
                         {});
    // The count is 5000 PAR records plus the EOF record.
    QCOMPARE(count, records + 1);
    QCOMPARE(last, records - 1);
}

void TestRecordScan::splitFields_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("fields");

    // As with QString::split, an empty record gives one empty field and not none.
    QTest::newRow("empty record") << "" << QStringList{""};
    QTest::newRow("tag only") << "EOF" << QStringList{"EOF"};
    // Fields come back as they stand, with no trimming and no unescaping.
    QTest::newRow("fields as they stand") << "PAR; 1 ;&lt,x" << QStringList{"PAR", " 1 ", "&lt,x"};
    // A trailing ';' gives a trailing empty field, and two ';' in a row give an empty field
    // between them.
    QTest::newRow("empty fields count") << "A;;B;" << QStringList{"A", "", "B", ""};
    // The expected list comes from QString::split, so SplitFields must agree with it on all 19
    // fields.
    QTest::newRow("many fields")
        << "A;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18"
        << QStringLiteral("A;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18").split(';');
}

void TestRecordScan::splitFields()
{
    QFETCH(QString, record);
    QFETCH(QStringList, fields);

    const RecordScan::Fields split = RecordScan::SplitFields(record);
    QStringList got;
    for (QStringView field : split)
        got << field.toString();
    QCOMPARE(got, fields);
}

void TestRecordScan::hasTag_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("has");

    QTest::newRow("exact") << "SOG"
                           << "SOG" << true;
    QTest::newRow("longer record") << "SOG;1"
                                   << "SOG" << true;
    QTest::newRow("case matters") << "sog;1"
                                  << "SOG" << false;
    QTest::newRow("shorter record") << "SO"
                                    << "SOG" << false;
    QTest::newRow("empty record") << ""
                                  << "EOF" << false;
}

void TestRecordScan::hasTag()
{
    QFETCH(QString, record);
    QFETCH(QString, tag);
    QFETCH(bool, has);
    // QLatin1String only points at bytes, so the converted tag is kept in a named array that
    // outlives the HasTag call.
    const QByteArray latin = tag.toLatin1();
    QCOMPARE(RecordScan::HasTag(record, QLatin1String(latin)), has);
}

QTEST_GUILESS_MAIN(TestRecordScan)
#include "tst_RecordScan.moc"

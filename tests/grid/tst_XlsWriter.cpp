#include "TextGrid.h"
#include "XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace {

// One cell as FreeXL reads it back: "text:...", "number:..." or "date:yyyy-mm-dd";
// an empty cell is "".
QString describe(const FreeXL_CellValue& v)
{
    switch (v.type) {
    case FREEXL_CELL_NULL:
        return QString();
    case FREEXL_CELL_INT:
        return QStringLiteral("number:") + QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QStringLiteral("number:") +
               QString::number(v.value.double_value, 'g', QLocale::FloatingPointShortest);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QStringLiteral("text:") + QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_DATE:
        return QStringLiteral("date:") + QString::fromUtf8(v.value.text_value);
    default:
        return QStringLiteral("other:%1").arg(v.type);
    }
}

// The first sheet as FreeXL sees it: dimensions and every cell described.
struct Sheet
{
    unsigned rows = 0;
    unsigned short columns = 0;
    QList<QStringList> cells;
    bool ok = false;
};

Sheet readBack(const QString& path)
{
    Sheet sheet;
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return sheet;
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns) == FREEXL_OK) {
        sheet.ok = true;
        for (unsigned r = 0; r < sheet.rows && sheet.ok; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < sheet.columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    sheet.ok = false;
                    break;
                }
                row << describe(v);
            }
            sheet.cells << row;
        }
    }
    freexl_close(handle);
    return sheet;
}

// What FreeXL must read back for a cell of the grid, given the kind the test
// expects it to have: 'T' text, 'N' number, 'D' date (written dd-mm-yyyy),
// '-' nothing.
QString expectedCell(const QString& text, QChar kind)
{
    switch (kind.unicode()) {
    case u'-':
        return QString();
    case u'N':
        return QStringLiteral("number:") + text;
    case u'D':
        return QStringLiteral("date:") + text.mid(6, 4) + QLatin1Char('-') + text.mid(3, 2) +
               QLatin1Char('-') + text.left(2);
    default:
        break;
    }
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QStringLiteral("text:") + t;
}

// Saves the grid, reads it back and compares every cell with what the grid
// holds, read as the kind the test names for it: one string of kind letters
// per row (see expectedCell).
void compareRoundTrip(const TextGrid& grid, const QString& path, const QStringList& kinds)
{
    QCOMPARE(kinds.size(), grid.rowCount());
    QString error;
    QVERIFY2(grid.saveToFile(path, 6, 1, &error), qPrintable(error));
    const Sheet sheet = readBack(path);
    QVERIFY(sheet.ok);
    QCOMPARE(int(sheet.rows), grid.rowCount());
    QCOMPARE(int(sheet.columns), grid.rowCount() > 0 ? grid.columnCount() : 0);
    for (int r = 0; r < grid.rowCount(); ++r) {
        QCOMPARE(kinds[r].size(), grid.columnCount());
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString expected = expectedCell(grid.text(r, c), kinds[r][c]);
            if (sheet.cells[r][c] != expected)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2: read %3, expected %4")
                                     .arg(r)
                                     .arg(c)
                                     .arg(sheet.cells[r][c], expected)));
        }
    }
}

// The records of the Workbook stream, for what FreeXL does not report.
struct Record
{
    quint16 id;
    qsizetype offset; // of the record header in the stream
    QByteArray data;
};

QList<Record> records(const QString& path)
{
    QList<Record> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray file = f.readAll();
    GsfInput* input =
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), file.size(), FALSE);
    GsfInfile* ole = gsf_infile_msole_new(input, nullptr);
    GsfInput* stream = ole ? gsf_infile_child_by_name(ole, "Workbook") : nullptr;
    if (stream) {
        const gsf_off_t size = gsf_input_size(stream);
        QByteArray bytes(size, '\0');
        gsf_input_read(stream, size, reinterpret_cast<guint8*>(bytes.data()));
        qsizetype at = 0;
        while (at + 4 <= bytes.size()) {
            const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + at);
            const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
            if (id == 0 && length == 0)
                break; // the padding after the last record
            out.push_back({id, at, bytes.mid(at + 4, length)});
            at += 4 + length;
        }
        g_object_unref(stream);
    }
    if (ole)
        g_object_unref(ole);
    g_object_unref(input);
    return out;
}

quint16 u16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// The strings of the SST record and its CONTINUE records, where a string
// that runs on into the next record repeats its option byte there.
QStringList sharedStrings(const QList<Record>& recs)
{
    QList<QByteArray> parts;
    for (const Record& rec : recs) {
        if (rec.id == 0x00FC || (rec.id == 0x003C && !parts.isEmpty()))
            parts << rec.data;
        else if (!parts.isEmpty())
            break;
    }
    QStringList out;
    if (parts.isEmpty())
        return out;
    const quint32 unique = u32(parts[0], 4);
    int part = 0;
    int at = 8;
    for (quint32 i = 0; i < unique; ++i) {
        if (at >= parts[part].size()) {
            ++part;
            at = 0;
        }
        const QByteArray& head = parts[part];
        int left = u16(head, at);
        bool wide = head.at(at + 2) & 1;
        at += 3;
        QString s;
        while (true) {
            const QByteArray& p = parts[part];
            const int fit = std::min(left, int(p.size() - at) / (wide ? 2 : 1));
            for (int k = 0; k < fit; ++k) {
                s += wide ? QChar(u16(p, at)) : QChar(uchar(p.at(at)));
                at += wide ? 2 : 1;
            }
            left -= fit;
            if (left == 0)
                break;
            ++part;
            wide = parts[part].at(0) & 1;
            at = 1;
        }
        out << s;
    }
    return out;
}

// The shared-string table as the strictest readers walk it. Each string
// begins with its header, the character count and the option byte, and at
// least its first character must follow in the same record: the format
// forbids a record that ends with a string's header alone. A string that
// runs on into the next record repeats its option byte there and never
// splits a character. EXTSST then names, for every bucket of strings, the
// stream position of the bucket's first string and its offset in its record
// (the record's own four-byte header included).
struct SstString
{
    QString text;
    qsizetype streamPos = 0; // of the string's header in the Workbook stream
    int recordOffset = 0;    // of the same, from the start of its record
    int endRecord = 0;       // where the string's last byte lies: the record,
    int endOffset = 0;       // counted from 0 (the SST), and the offset in its data
};

struct SstLayout
{
    QList<SstString> strings;
    QString fault; // the first rule broken, empty when none
    int perBucket = 0;
    QList<QPair<quint32, quint16>> buckets; // EXTSST: stream position, record offset
};

SstLayout readSstLayout(const QList<Record>& recs)
{
    SstLayout layout;
    QList<const Record*> parts;
    qsizetype next = 0;
    for (; next < recs.size(); ++next) {
        if (recs[next].id == 0x00FC || (recs[next].id == 0x003C && !parts.isEmpty()))
            parts << &recs[next];
        else if (!parts.isEmpty())
            break;
    }
    if (parts.isEmpty() || parts[0]->data.size() < 8) {
        layout.fault = QStringLiteral("no SST record");
        return layout;
    }
    const quint32 unique = u32(parts[0]->data, 4);
    int part = 0;
    int at = 8;
    for (quint32 i = 0; i < unique && layout.fault.isEmpty(); ++i) {
        const auto fail = [&](const QString& why) {
            layout.fault = QStringLiteral("string %1, record %2, offset %3: %4")
                               .arg(i)
                               .arg(part)
                               .arg(at)
                               .arg(why);
        };
        if (at == parts[part]->data.size() && part + 1 < parts.size()) {
            ++part;
            at = 0;
        }
        const QByteArray* data = &parts[part]->data;
        if (at + 3 > data->size()) {
            fail(QStringLiteral("the header is cut by the end of the record"));
            break;
        }
        SstString string;
        string.streamPos = parts[part]->offset + 4 + at;
        string.recordOffset = at + 4;
        int left = u16(*data, at);
        const quint8 options = quint8(data->at(at + 2));
        if (options & ~0x01) {
            fail(QStringLiteral("option byte %1").arg(options));
            break;
        }
        bool wide = options & 0x01;
        at += 3;
        if (left > 0 && at + (wide ? 2 : 1) > data->size()) {
            fail(QStringLiteral("the header ends the record without the first character"));
            break;
        }
        while (left > 0) {
            const int fit = std::min(left, int(data->size() - at) / (wide ? 2 : 1));
            for (int k = 0; k < fit; ++k) {
                string.text += wide ? QChar(u16(*data, at)) : QChar(uchar(data->at(at)));
                at += wide ? 2 : 1;
            }
            left -= fit;
            if (left == 0)
                break;
            if (at != data->size()) {
                fail(QStringLiteral("a character split between records"));
                break;
            }
            if (++part >= parts.size()) {
                fail(QStringLiteral("the table ends inside the string"));
                break;
            }
            data = &parts[part]->data;
            if (data->isEmpty() || (quint8(data->at(0)) & ~0x01)) {
                fail(QStringLiteral("no option byte where the string runs on"));
                break;
            }
            wide = data->at(0) & 0x01;
            at = 1;
        }
        string.endRecord = part;
        string.endOffset = at;
        layout.strings << string;
    }
    if (layout.fault.isEmpty() && (part != parts.size() - 1 || at != parts[part]->data.size()))
        layout.fault = QStringLiteral("bytes after the last string");

    if (next >= recs.size() || recs[next].id != 0x00FF) {
        if (layout.fault.isEmpty())
            layout.fault = QStringLiteral("no EXTSST record after the table");
        return layout;
    }
    const QByteArray& ext = recs[next].data;
    layout.perBucket = u16(ext, 0);
    for (int k = 2; k + 8 <= ext.size(); k += 8)
        layout.buckets << qMakePair(u32(ext, k), u16(ext, k + 4));
    return layout;
}

// EXTSST: at least eight strings a bucket and at most 128 buckets; each
// bucket points at its first string.
void checkBuckets(const SstLayout& layout)
{
    QVERIFY(layout.perBucket >= 8);
    const qsizetype count = layout.strings.size();
    QCOMPARE(layout.buckets.size(), (count + layout.perBucket - 1) / layout.perBucket);
    QVERIFY(layout.buckets.size() <= 128);
    for (int k = 0; k < layout.buckets.size(); ++k) {
        const SstString& first = layout.strings[k * layout.perBucket];
        if (qsizetype(layout.buckets[k].first) != first.streamPos ||
            int(layout.buckets[k].second) != first.recordOffset)
            QFAIL(qPrintable(QStringLiteral("bucket %1 points at %2 (%3 in its record), its "
                                            "first string is at %4 (%5)")
                                 .arg(k)
                                 .arg(layout.buckets[k].first)
                                 .arg(layout.buckets[k].second)
                                 .arg(first.streamPos)
                                 .arg(first.recordOffset)));
    }
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_XlsWriter : public QObject
{
    Q_OBJECT
private slots:
    void cellKinds_data();
    void cellKinds();
    void ownedGridRoundTrip();
    void emptyGrids();
    void tenThousandRows();
    void longStringsCrossRecords();
    void longestTextsSpanManyRecords();
    void stringHeadersAtRecordEnds_data();
    void stringHeadersAtRecordEnds();
    void workbookLayout();
    void failuresLeaveExistingFile();
    void rowsInTheOrderGiven();

private:
    QTemporaryDir m_dir;
};

void tst_XlsWriter::cellKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accents") << QStringLiteral("àèìòù ÀÈ") << QStringLiteral("text:àèìòù ÀÈ");
    QTest::newRow("euro") << QStringLiteral("€ 12") << QStringLiteral("text:€ 12");
    QTest::newRow("integer") << "105"
                             << "number:105";
    QTest::newRow("negative") << "-3"
                              << "number:-3";
    QTest::newRow("decimal") << "98.5"
                             << "number:98.5";
    QTest::newRow("zero") << "0"
                          << "number:0";
    QTest::newRow("below one") << "0.25"
                               << "number:0.25";
    QTest::newRow("leading zero") << "03"
                                  << "text:03";
    QTest::newRow("exponent") << "1e5"
                              << "text:1e5";
    QTest::newRow("trailing zero") << "98.50"
                                   << "text:98.50";
    QTest::newRow("minus zero") << "-0"
                                << "text:-0";
    QTest::newRow("plus sign") << "+5"
                               << "text:+5";
    QTest::newRow("bare point") << ".5"
                                << "text:.5";
    QTest::newRow("blank around") << " 105"
                                  << "text: 105";
    QTest::newRow("comma decimal") << "98,5"
                                   << "text:98,5";
    QTest::newRow("too many digits") << "1234567890123456"
                                     << "text:1234567890123456";
    QTest::newRow("identifier") << "IT001234567890"
                                << "text:IT001234567890";
    QTest::newRow("date") << "31-07-1999"
                          << "date:1999-07-31";
    QTest::newRow("leap day") << "29-02-2016"
                              << "date:2016-02-29";
    QTest::newRow("not a leap day") << "29-02-2015"
                                    << "text:29-02-2015";
    QTest::newRow("month 13") << "01-13-2000"
                              << "text:01-13-2000";
    QTest::newRow("date before 1900") << "31-12-1899"
                                      << "text:31-12-1899";
    QTest::newRow("iso date") << "1999-07-31"
                              << "text:1999-07-31";
    QTest::newRow("carriage return") << "Matricola\r(al:31-05-2016)"
                                     << "text:Matricola\n(al:31-05-2016)";
    QTest::newRow("cr lf") << "a\r\nb"
                           << "text:a\nb";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_XlsWriter::cellKinds()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TextGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(2);
    grid.setText(0, 0, QStringLiteral("Titolo"));
    grid.setText(1, 1, text);
    const QString path = m_dir.filePath(QStringLiteral("kind.xls"));
    QString error;
    QVERIFY2(grid.saveToFile(path, 6, 1, &error), qPrintable(error));
    const Sheet sheet = readBack(path);
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.cells.value(1).value(1), expected);
    QCOMPARE(sheet.cells.value(0).value(0), QStringLiteral("text:Titolo"));
}

void tst_XlsWriter::ownedGridRoundTrip()
{
    TextGrid grid;
    grid.setColumnCount(14);
    grid.setRowCount(1);
    const QStringList header = {"Matricola\r(aggiornamento al:31-05-2016)",
                                "Sesso",
                                "Razza",
                                "Nasc.",
                                "IRCM",
                                "Mole",
                                "Musc.",
                                "Forma",
                                "Mamm.",
                                "Giud.",
                                "x",
                                "y",
                                "z",
                                "Proprietà"};
    for (int c = 0; c < header.size(); ++c)
        grid.setText(0, c, header[c]);
    const QStringList row = {"IT001234567890",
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
                             "Soc. Agricola Sant'Anna àè"};
    for (int i = 1; i <= 3; ++i) {
        grid.appendRow(row[0]);
        for (int c = 1; c < row.size(); ++c)
            grid.setText(i, c, row[c]);
    }
    grid.setText(2, 4, QStringLiteral("-1.5"));
    grid.setText(3, 3, QString());
    // The breed code 18 is a number, unlike 03; the identifier stays text.
    compareRoundTrip(grid, m_dir.filePath(QStringLiteral("owned.xls")),
                     {"TTTTTTTTTTTTTT", "TTNDNNNNNNNNNT", "TTNDNNNNNNNNNT", "TTN-NNNNNNNNNT"});
}

void tst_XlsWriter::emptyGrids()
{
    TextGrid headerOnly;
    headerOnly.setColumnCount(3);
    headerOnly.setText(0, 0, QStringLiteral("Matricola\r"));
    compareRoundTrip(headerOnly, m_dir.filePath(QStringLiteral("header.xls")), {"T--"});

    TextGrid nothing;
    nothing.setRowCount(0);
    compareRoundTrip(nothing, m_dir.filePath(QStringLiteral("nothing.xls")), {});
}

void tst_XlsWriter::tenThousandRows()
{
    TextGrid grid;
    grid.setColumnCount(5);
    grid.setRowCount(10001);
    const QStringList titles = {"Matricola", "Nome", "Nasc.", "IRCM", "Note"};
    for (int c = 0; c < titles.size(); ++c)
        grid.setText(0, c, titles[c]);
    QStringList kinds{"TTTTT"};
    for (int r = 1; r < grid.rowCount(); ++r) {
        // "0n" keeps its leading zero as text.
        kinds << (r % 3 ? "TTDNT" : "TTDN-");
        grid.setText(r, 0, QStringLiteral("IT%1").arg(r, 12, 10, QLatin1Char('0')));
        grid.setText(r, 1, QStringLiteral("Vacca %1 già €").arg(r));
        grid.setText(r, 2, QDate(1990, 1, 1).addDays(r).toString(QStringLiteral("dd-MM-yyyy")));
        grid.setText(r, 3, QString::number(r % 250 - 100));
        grid.setText(r, 4, r % 3 ? QStringLiteral("0%1").arg(r % 10) : QString());
    }
    const QString path = m_dir.filePath(QStringLiteral("big.xls"));
    compareRoundTrip(grid, path, kinds);
    if (QTest::currentTestFailed())
        return;
    // Twenty thousand strings over three hundred records: buckets of more
    // than eight.
    const SstLayout layout = readSstLayout(records(path));
    QVERIFY2(layout.fault.isEmpty(), qPrintable(layout.fault));
    QCOMPARE(layout.strings.size(), 5 + 2 * 10000 + 10); // titles, ids, names, "00".."09"
    QVERIFY(layout.perBucket > 8);
    checkBuckets(layout);
}

// Texts long enough that the string table runs on through CONTINUE records,
// split in the middle of strings of both kinds at many offsets.
void tst_XlsWriter::longStringsCrossRecords()
{
    TextGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(60);
    for (int r = 0; r < grid.rowCount(); ++r) {
        // FreeXL follows a string into one CONTINUE record only, so these
        // stay below two records' worth; longer texts are checked below.
        QString narrow(100 + 131 * r, QLatin1Char('a' + r % 26));
        narrow[0] = QChar(0xE0); // à: still one byte a character
        QString wide(50 + 67 * r, QLatin1Char('A' + r % 26));
        wide[wide.size() / 2] = QChar(0x20AC); // €: two bytes a character
        grid.setText(r, 0, narrow);
        grid.setText(r, 1, wide);
        grid.setText(r, 2, QString::number(r));
    }
    compareRoundTrip(grid, m_dir.filePath(QStringLiteral("long.xls")),
                     QStringList(grid.rowCount(), QStringLiteral("TTN")));
}

// The longest texts a cell holds span many records; their characters come
// back whole from the table itself.
void tst_XlsWriter::longestTextsSpanManyRecords()
{
    TextGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(3);
    QString narrow(32767, QLatin1Char('n'));
    narrow[20000] = QChar(0xE8);
    QString wide(32767, QLatin1Char('w'));
    wide[9000] = QChar(0x20AC);
    grid.setText(0, 0, QStringLiteral("short"));
    grid.setText(1, 0, narrow);
    grid.setText(2, 1, wide);
    const QString path = m_dir.filePath(QStringLiteral("longest.xls"));
    QVERIFY(grid.saveToFile(path, 6, 1));
    QCOMPARE(sharedStrings(records(path)), (QStringList{"short", narrow, wide}));
    const SstLayout layout = readSstLayout(records(path));
    QVERIFY2(layout.fault.isEmpty(), qPrintable(layout.fault));
    checkBuckets(layout);

    grid.setText(2, 1, wide + QLatin1Char('!'));
    QString error;
    QVERIFY(!grid.saveToFile(path, 6, 1, &error)); // more than a cell can hold
    QVERIFY(!error.isEmpty());
}

// A string whose header would fall in the last bytes of a record, in the SST
// record itself and in a CONTINUE record after it, narrow (one byte a
// character) and wide: it must start the next record unless its header and
// first character both fit. EXTSST must point at it wherever it went; it
// begins a bucket of eight.
void tst_XlsWriter::stringHeadersAtRecordEnds_data()
{
    QTest::addColumn<int>("record"); // 0: the SST record; 1: the CONTINUE record after it
    QTest::addColumn<int>("left");   // bytes of the record left where its header would start
    QTest::addColumn<bool>("wide");

    for (int record : {0, 1}) {
        for (int left = 0; left <= 5; ++left) {
            for (bool wide : {false, true}) {
                QTest::addRow("%s, %d bytes left, %s", record ? "CONTINUE" : "SST", left,
                              wide ? "wide" : "narrow")
                    << record << left << wide;
            }
        }
    }
}

void tst_XlsWriter::stringHeadersAtRecordEnds()
{
    QFETCH(int, record);
    QFETCH(int, left);
    QFETCH(bool, wide);

    constexpr int kRecordData = 8224; // the most a record holds
    // Strings 0 to 6 take 8 bytes of counts plus 9 + 6 x 5 bytes of the SST
    // record; string 7, the filler, starts at byte 47 and its characters at
    // byte 50. It ends "left" bytes before the end of the record named:
    // either in the SST record, or in the CONTINUE record where it runs on
    // after its repeated option byte.
    const int firstRecordChars = kRecordData - 50;
    const int fillerLength =
        record == 0 ? kRecordData - left - 50 : firstRecordChars + (kRecordData - left - 1);
    QStringList texts{QStringLiteral("Titolo")};
    for (int i = 1; i <= 6; ++i)
        texts << QStringLiteral("s%1").arg(i);
    texts << QString(fillerLength, QLatin1Char('f'));
    texts << (wide ? QStringLiteral("\u20ac probe") : QStringLiteral("probe"));
    for (int i = 9; i < 20; ++i)
        texts << QStringLiteral("t%1").arg(i);

    TextGrid grid;
    grid.setColumnCount(1);
    grid.setRowCount(int(texts.size()));
    for (int row = 0; row < texts.size(); ++row)
        grid.setText(row, 0, texts[row]);
    const QString path = m_dir.filePath(QStringLiteral("boundary.xls"));
    QString error;
    QVERIFY2(grid.saveToFile(path, 6, 1, &error), qPrintable(error));

    const SstLayout layout = readSstLayout(records(path));
    QVERIFY2(layout.fault.isEmpty(), qPrintable(layout.fault));
    QCOMPARE(layout.strings.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        QCOMPARE(layout.strings[i].text, texts[i]);
    // The fixture does what it is for: the filler ends where it should.
    QCOMPARE(layout.strings[7].endRecord, record);
    QCOMPARE(layout.strings[7].endOffset, kRecordData - left);
    // The probe stays only when its header and first character both fit.
    const bool fits = left >= 3 + (wide ? 2 : 1);
    QCOMPARE(layout.strings[8].recordOffset, fits ? 4 + kRecordData - left : 4);

    QCOMPARE(layout.perBucket, 8);
    checkBuckets(layout);
}

void tst_XlsWriter::workbookLayout()
{
    TextGrid grid;
    grid.setColumnCount(4);
    grid.setRowCount(2);
    grid.setText(0, 0, QStringLiteral("Relazione"));
    grid.setText(0, 1, QStringLiteral("12"));
    grid.setText(0, 3, QStringLiteral("Matricola\r(x)"));
    grid.setText(1, 0, QStringLiteral("M1"));
    grid.setText(1, 2, QStringLiteral("31-07-1999"));
    grid.setColumnWidth(0, 3300);
    grid.setColumnWidth(1, 0);
    grid.setColumnWidth(2, 885);
    const QString path = m_dir.filePath(QStringLiteral("layout.xls"));
    QVERIFY(grid.saveToFile(path, 6, 1));
    const QList<Record> recs = records(path);
    QVERIFY(recs.size() > 10);

    QList<QByteArray> fonts;
    QList<QByteArray> xfs;
    QMap<quint16, QString> formats;
    std::map<int, QByteArray> colInfo;
    QMap<QPair<int, int>, quint16> cellXf;
    qsizetype sheetBof = -1;
    quint32 boundSheetOffset = 0;
    for (int i = 0; i < recs.size(); ++i) {
        const Record& rec = recs[i];
        QVERIFY(rec.data.size() <= 8224);
        switch (rec.id) {
        case 0x0809:
            if (u16(rec.data, 2) == 0x0010) {
                sheetBof = rec.offset;
                QCOMPARE(recs.value(i + 1).id, quint16(0x0200)); // DIMENSIONS first
            }
            break;
        case 0x0042:
            QCOMPARE(u16(rec.data, 0), quint16(1200));
            break;
        case 0x0031:
            fonts << rec.data;
            if (fonts.size() == 4)
                fonts << QByteArray(); // font 4 does not exist
            break;
        case 0x00E0:
            xfs << rec.data;
            break;
        case 0x041E:
            formats.insert(u16(rec.data, 0), QString::fromLatin1(rec.data.mid(5)));
            break;
        case 0x0085:
            boundSheetOffset = u32(rec.data, 0);
            break;
        case 0x007D:
            colInfo[u16(rec.data, 0)] = rec.data;
            break;
        case 0x00FD: // LABELSST
        case 0x0203: // NUMBER
        case 0x027E: // RK
            cellXf.insert({u16(rec.data, 0), u16(rec.data, 2)}, u16(rec.data, 4));
            break;
        case 0x00BD: // MULRK: a run of whole numbers
            for (int k = 0; 4 + 6 * k + 6 <= rec.data.size() - 2; ++k)
                cellXf.insert({u16(rec.data, 0), u16(rec.data, 2) + k}, u16(rec.data, 4 + 6 * k));
            break;
        default:
            break;
        }
    }
    QCOMPARE(recs.first().id, quint16(0x0809));
    QCOMPARE(qsizetype(boundSheetOffset), sheetBof);

    // Widths follow the grid, in 1/256 of a digit of the workbook's default
    // font (Arial 10: a digit is 7 pixels, and a column has 5 pixels of
    // margin, at 96 DPI): 3300 twips are 220 pixels, (220 - 5) / 7 digits,
    // 7863 units; 885 twips are 59 pixels, 1975 units. The zero-width column
    // is hidden; the column with the default width gets no entry.
    QCOMPARE(colInfo.size(), std::size_t(3));
    QCOMPARE(u16(colInfo[0], 0), quint16(0)); // first and last column of the entry
    QCOMPARE(u16(colInfo[0], 2), quint16(0));
    QCOMPARE(u16(colInfo[0], 4), quint16(7863));
    QCOMPARE(u16(colInfo[2], 4), quint16(1975));
    QCOMPARE(u16(colInfo[1], 4), quint16(0));
    QCOMPARE(u16(colInfo[1], 8) & 1, 1);
    QCOMPARE(u16(colInfo[0], 8) & 1, 0);
    QCOMPARE(u16(colInfo[2], 8) & 1, 0);
    QVERIFY(!colInfo.count(3));

    auto fontOf = [&](int row, int col) {
        return fonts.value(u16(xfs.value(cellXf[{row, col}]), 0));
    };
    auto bold = [&](int row, int col) { return u16(fontOf(row, col), 6) >= 700; };
    auto wraps = [&](int row, int col) {
        return (xfs.value(cellXf[{row, col}]).at(6) & 0x08) != 0;
    };
    QVERIFY(bold(0, 0));
    QVERIFY(bold(0, 1)); // a number in the title row is bold too
    QVERIFY(bold(0, 3));
    QVERIFY(!bold(1, 0));
    QVERIFY(wraps(0, 3));
    QVERIFY(!wraps(0, 0));
    const quint16 dateFormat = u16(xfs.value(cellXf[{1, 2}]), 2);
    QCOMPARE(formats.value(dateFormat), QStringLiteral("dd-mm-yyyy"));
}

void tst_XlsWriter::failuresLeaveExistingFile()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Sogg_al06-12-26.xls"));
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("previous export");
    }
    TextGrid grid;
    grid.setColumnCount(3);
    grid.setRowCount(2);
    grid.setText(1, 0, QStringLiteral("IT001234567890"));
    QString error;

    // Not the spreadsheet format.
    QVERIFY(!grid.saveToFile(existing, 5, 1, &error));
    QVERIFY(!error.isEmpty());

    // A folder that cannot hold files: a path under a plain file fails even
    // for the super-user.
    error.clear();
    QVERIFY(!grid.saveToFile(existing + QStringLiteral("/x.xls"), 6, 1, &error));
    QVERIFY(!error.isEmpty());

    // More rows than a sheet holds.
    TextGrid huge;
    huge.setRowCount(65537);
    error.clear();
    QVERIFY(!huge.saveToFile(existing, 6, 1, &error));
    QVERIFY(!error.isEmpty());

    // The disk refuses the file half-way (a file-size limit binds the
    // super-user too).
    TextGrid big;
    big.setColumnCount(4);
    big.setRowCount(5000);
    for (int r = 0; r < big.rowCount(); ++r)
        big.setText(r, 0, QStringLiteral("riga %1").arg(r));
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 16 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    error.clear();
    const bool saved16k = big.saveToFile(existing, 6, 1, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!saved16k);
    QVERIFY(!error.isEmpty());

    QCOMPARE(contents(existing), QByteArray("previous export"));
    QCOMPARE(filesIn(dir.path()), QStringList{"Sogg_al06-12-26.xls"});

    // A good save replaces the file whole.
    QVERIFY(grid.saveToFile(existing, 6, 1, &error));
    QCOMPARE(filesIn(dir.path()), QStringList{"Sogg_al06-12-26.xls"});
    const Sheet sheet = readBack(existing);
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.cells.value(1).value(0), QStringLiteral("text:IT001234567890"));
}

// A sorted or filtered list: the rows given, in that order, one sheet row
// each; rows the grid does not have are passed over.
void tst_XlsWriter::rowsInTheOrderGiven()
{
    TextGrid grid;
    grid.setColumnCount(2);
    grid.setText(0, 0, QStringLiteral("Matricola"));
    for (int i = 1; i <= 4; ++i) {
        grid.appendRow(QStringLiteral("IT%1").arg(i));
        grid.setText(i, 1, QString::number(10 * i));
    }
    const QString path = m_dir.filePath(QStringLiteral("order.xls"));
    QString error;
    QVERIFY2(grid.saveRowsToFile(path, {0, 3, 1, 99, -1, 4}, &error), qPrintable(error));
    const Sheet sheet = readBack(path);
    QVERIFY(sheet.ok);
    const QList<QStringList> expected = {{"text:Matricola", ""},
                                         {"text:IT3", "number:30"},
                                         {"text:IT1", "number:10"},
                                         {"text:IT4", "number:40"}};
    QCOMPARE(sheet.cells, expected);
}

QTEST_GUILESS_MAIN(tst_XlsWriter)
#include "tst_XlsWriter.moc"

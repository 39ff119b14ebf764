// What the network may bring to the client: answers of megabytes, answers cut
// short or stalled halfway, other charsets, control characters, separators
// split between packets, records of thousands of fields. Each answer comes
// from a real HTTP server over loopback, goes through the transport and is
// applied to the grids the way the window applies it; the grids must then
// show exactly the complete records the answer carried, nothing else.

#include "LoopbackServer.h"
#include "OwnedGridLayout.h"
#include "OwnedQuery.h"
#include "PedigreeLayout.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "server/ServerQuery.h"
#include "server/SoapTransport.h"

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

enum Query
{
    Owned,
    Subject
};

using Rows = QList<QStringList>;

const ServerQuery::Credentials Member{QStringLiteral("demo"), QStringLiteral("brenvale1")};
const SubjectQuery::SubjectId Subject1{QStringLiteral("IT"), QStringLiteral("000000000001")};

class RecordingSink final : public OwnedAnswerSink
{
public:
    void rejectedLogin() override {}
    void memberAccepted(const std::optional<QString>&) override {}
    void dataDate(const QString&) override {}
};

QByteArray Soap(const QByteArray& result)
{
    return QByteArray::fromStdString(LoopbackServer::soapResponse(result.toStdString()));
}

// An owned animal whose every field shows as received: a numeric breed code
// and a birth date already written dd-mm-yyyy. pad lengthens the index fields.
QStringList OwnedFields(int i, int pad = 0)
{
    QStringList fields{QStringLiteral("IT%1").arg(i, 12, 10, QLatin1Char('0')),
                       i % 2 ? QStringLiteral("F") : QStringLiteral("M"), QStringLiteral("03"),
                       QStringLiteral("15-03-2010")};
    for (int j = 5; j <= 14; ++j)
        fields << QStringLiteral("%1").arg(i * 10 + j, pad, 10, QLatin1Char('0'));
    return fields;
}

QByteArray SogRecord(const QStringList& fields)
{
    return "SOG;" + fields.join(u';').toUtf8() + "<br>";
}

// A pedigree entry and the grid row it must give: relation label, position,
// then the seven shown fields (the birth date turned to dd-mm-yyyy).
struct Pedigree
{
    QByteArray record;
    QStringList row;
};

Pedigree Par(int position, const QByteArray& name, const QByteArray& sex = "1")
{
    const QByteArray pos = QByteArray::number(position);
    const QByteArray number = QByteArray::number(position).rightJustified(12, '0');
    Pedigree p;
    p.record = "PAR;" + pos + ";IT;" + number + ";" + name + ";19990731;03;LG;105;" + sex + "<br>";
    QString relation;
    if (position == 1) {
        relation = sex == "2" ? QStringLiteral("SOG-F") : QStringLiteral("SOG-M");
    } else {
        int generation = 0;
        for (int k = position; k > 1; k /= 2)
            ++generation;
        relation = QLatin1Char(position % 2 ? 'P' : 'M') + QString::number(generation);
    }
    p.row = {relation,
             QString::number(position),
             QStringLiteral("IT"),
             QString::fromLatin1(number),
             QString::fromUtf8(name),
             QStringLiteral("31-07-1999"),
             QStringLiteral("03"),
             QStringLiteral("LG"),
             QStringLiteral("105")};
    return p;
}

Rows GridRows(const TextGrid& grid, int columns)
{
    Rows rows;
    for (int row = 1; row < grid.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << grid.text(row, column);
        rows << cells;
    }
    return rows;
}

} // namespace

class tst_HostileAnswers final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answerIsShownExactly_data();
    void answerIsShownExactly();
    void stalledServerLeavesTheLoopRunning();

private:
    // The loopback server as the queries' channel: every post goes through a
    // transport with this idle limit, and its text is kept in *text.
    ServerQuery::Channel Channel(int idleTimeoutMs, QString* text) const;

    std::unique_ptr<LoopbackServer> m_server;
};

void tst_HostileAnswers::init()
{
    m_server = std::make_unique<LoopbackServer>();
}

void tst_HostileAnswers::cleanup()
{
    m_server.reset();
}

ServerQuery::Channel tst_HostileAnswers::Channel(int idleTimeoutMs, QString* text) const
{
    ServerQuery::Channel channel;
    channel.endpoint.host = QStringLiteral("127.0.0.1");
    channel.endpoint.port = m_server->port();
    channel.post = [idleTimeoutMs, text](const QString& url, const QString& action,
                                         const QString& envelope) {
        SoapTransport transport(idleTimeoutMs);
        PostReply reply = transport.post(url, action, envelope);
        *text = reply.text;
        return reply;
    };
    return channel;
}

void tst_HostileAnswers::answerIsShownExactly_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType"); // empty: no Content-Type header
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<bool>("failed");     // the transport must give an error text
    QTest::addColumn<Rows>("rows");       // the data rows the grid must hold
    QTest::addColumn<QString>("caption"); // of a pedigree: the count of its ancestors

    const QByteArray utf8 = "text/xml; charset=utf-8";

    {
        QByteArray result = "UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>";
        Rows rows;
        for (int i = 1; i <= 50000; ++i) {
            const QStringList fields = OwnedFields(i, 8);
            result += SogRecord(fields);
            rows << fields;
        }
        result += "EOF<br>";
        QVERIFY(result.size() > 5 * 1000 * 1000);
        QTest::newRow("5 MB, 50,000 records")
            << int(Owned) << Soap(result) << utf8 << 0 << false << false << rows << "";
    }
    {
        const QStringList fourth = OwnedFields(4);
        const QByteArray cut = SogRecord(fourth).left(40);
        QTest::newRow("owned answer cut in the middle of a record")
            << int(Owned)
            << "UTE;Az. Agricola Esempio<br>" + SogRecord(OwnedFields(1)) +
                   SogRecord(OwnedFields(2)) + SogRecord(OwnedFields(3)) + cut
            << utf8 << 0 << false << false << Rows{OwnedFields(1), OwnedFields(2), OwnedFields(3)}
            << "";
        QTest::newRow("owned answer cut inside a separator")
            << int(Owned) << SogRecord(OwnedFields(1)) + SogRecord(OwnedFields(2)).chopped(2)
            << utf8 << 0 << false << false << Rows{OwnedFields(1)} << "";
    }
    {
        const Pedigree p1 = Par(1, "Bella", "2"), p2 = Par(2, "Rosa"), p3 = Par(3, "Tuono");
        QTest::newRow("pedigree cut in the middle of a record")
            << int(Subject) << p1.record + p2.record + p3.record.left(20) << utf8 << 0 << false
            << false << Rows{p1.row, p2.row} << "Soggetti in genealogia: 1";
    }
    {
        QByteArray result = "UTE;Az. Agricola Esempio<br>";
        for (int i = 1; i <= 200; ++i)
            result += SogRecord(OwnedFields(i));
        QTest::newRow("half an answer, then silence")
            << int(Owned) << Soap(result + "EOF<br>") << utf8 << 0 << true << true << Rows{} << "";
    }
    {
        // "à", "€", "è" as Windows-1252 bytes; the server names no charset.
        const QByteArray name = "Verit\xe0 \x80 Caff\xe8";
        const QByteArray record = Par(1, name).record;
        QStringList row = Par(1, "x").row;
        row[4] = QStringLiteral("Verit\u00e0 \u20ac Caff\u00e8");
        QTest::newRow("Windows-1252 without a charset")
            << int(Subject) << Soap(record + "EOF<br>") << QByteArray("text/xml") << 0 << false
            << false << Rows{row} << "Soggetti in genealogia: 0";
        QTest::newRow("Windows-1252 without a Content-Type")
            << int(Subject) << Soap(record + "EOF<br>") << QByteArray() << 0 << false << false
            << Rows{row} << "Soggetti in genealogia: 0";
    }
    {
        QByteArray name("Bel\0la", 6);
        QStringList row = Par(1, "x").row;
        row[4] = QString::fromUtf8(name);
        QVERIFY(row[4].size() == 6);
        QTest::newRow("NUL byte in a field")
            << int(Subject) << Soap(Par(1, name).record) << utf8 << 0 << false << false << Rows{row}
            << "Soggetti in genealogia: 0";

        QStringList fields = OwnedFields(1);
        fields[1] = QString(QChar(0));
        QTest::newRow("field that is a NUL byte alone")
            << int(Owned) << SogRecord(fields) + SogRecord(OwnedFields(2)) << utf8 << 0 << false
            << false << Rows{fields, OwnedFields(2)} << "";
    }
    {
        // U+D800 written as UTF-8 is no character: each of its bytes becomes
        // a replacement character, and the record around it stays whole.
        QStringList row = Par(1, "x").row;
        row[4] = QStringLiteral("Bel\ufffd\ufffd\ufffdla");
        QTest::newRow("lone surrogate in a UTF-8 answer")
            << int(Subject) << Soap(Par(1, "Bel\xed\xa0\x80la").record + Par(2, "Rosa").record)
            << utf8 << 0 << false << false << Rows{row, Par(2, "Rosa").row}
            << "Soggetti in genealogia: 1";

        // In UTF-16 the lone code unit is what the answer holds.
        const QString text =
            QString::fromUtf8(Par(1, "Bel").record)
                .replace(QStringLiteral("Bel"),
                         QStringLiteral("B") + QChar(0xD800) + QStringLiteral("l"));
        QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QStringList surrogateRow = Par(1, "x").row;
        surrogateRow[4] = QStringLiteral("B") + QChar(0xD800) + QStringLiteral("l");
        QTest::newRow("lone surrogate in a UTF-16 answer")
            << int(Subject) << utf16 << QByteArray("text/xml; charset=utf-16le") << 0 << false
            << false << Rows{surrogateRow} << "Soggetti in genealogia: 0";
    }
    {
        QByteArray result;
        Rows rows;
        for (int i = 1; i <= 60; ++i) {
            result += SogRecord(OwnedFields(i));
            rows << OwnedFields(i);
        }
        result += "EOF<br>";
        // Records of 60 or so bytes in packets of 1, 3 and 7 bytes: separators
        // fall across packet boundaries at every possible offset.
        for (const int chunk : {1, 3, 7}) {
            QTest::newRow(qPrintable(QStringLiteral("<br> split across packets of %1").arg(chunk)))
                << int(Owned) << Soap(result) << utf8 << chunk << false << false << rows << "";
        }
        const Pedigree p1 = Par(1, "Bella", "2"), p2 = Par(2, "Rosa"), p3 = Par(3, "Tuono");
        QTest::newRow("pedigree in packets of 2 bytes")
            << int(Subject) << Soap(p1.record + p2.record + p3.record + "EOF<br>") << utf8 << 2
            << false << false << Rows{p1.row, p2.row, p3.row} << "Soggetti in genealogia: 2";
    }
    {
        QByteArray many = SogRecord(OwnedFields(1)).chopped(4);
        for (int j = 0; j < 5000; ++j)
            many += ";extra" + QByteArray::number(j);
        QTest::newRow("owned record with 5,000 fields")
            << int(Owned) << Soap(many + "<br>" + SogRecord(OwnedFields(2)) + "EOF<br>") << utf8
            << 0 << false << false << Rows{OwnedFields(1), OwnedFields(2)} << "";

        const Pedigree p1 = Par(1, "Bella", "2"), p3 = Par(3, "Tuono");
        QByteArray wide = p3.record.chopped(4);
        for (int j = 0; j < 10000; ++j)
            wide += ';';
        QTest::newRow("pedigree entry with 10,000 fields")
            << int(Subject) << Soap(p1.record + wide + "<br>EOF<br>") << utf8 << 0 << false << false
            << Rows{p1.row, p3.row} << "Soggetti in genealogia: 1";

        QByteArray longField = p3.record;
        longField.replace("Tuono", QByteArray(200000, 'T'));
        Pedigree longRow = Par(3, "x");
        longRow.row[4] = QString(200000, QLatin1Char('T'));
        QTest::newRow("field of 200,000 characters")
            << int(Subject) << p1.record + longField << utf8 << 0 << false << false
            << Rows{p1.row, longRow.row} << "Soggetti in genealogia: 1";
    }
}

void tst_HostileAnswers::answerIsShownExactly()
{
    QFETCH(int, query);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, chunkBytes);
    QFETCH(bool, stall);
    QFETCH(bool, failed);
    QFETCH(Rows, rows);
    QFETCH(QString, caption);

    LoopbackServer::Reply reply;
    reply.body = body.toStdString();
    reply.contentType = contentType.toStdString();
    reply.chunkBytes = chunkBytes;
    reply.stall = stall;
    m_server->setReply(reply);

    // A stalled answer ends at the idle limit; a short one keeps the test
    // short. Answers that keep coming are never cut by it.
    QString answer;
    const ServerQuery::Channel channel = Channel(stall ? 500 : 30000, &answer);

    if (query == Owned) {
        TextGrid owned;
        owned.setFixedRows(1);
        owned.setRowCount(1);
        OwnedGridLayout::Apply(owned);
        RecordingSink sink;
        const qsizetype count = OwnedQuery::Run(Member, channel, owned, sink).animals;
        QCOMPARE(answer.startsWith(QLatin1String("Error: ")), failed);
        QCOMPARE(count, rows.size());
        QCOMPARE(owned.columnCount(), 14);
        const Rows shown = GridRows(owned, 14);
        QCOMPARE(shown.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (shown[i] != rows[i])
                QCOMPARE(shown[i], rows[i]); // names the first row that differs
        }
    } else {
        TextGrid fg;
        TextGrid fg2;
        PedigreeLayout::DesignPedigreeGrid(fg);
        PedigreeLayout::DesignIndexPanel(fg2);
        PedigreeLayout::ConfigurePedigreeGrid(fg);
        const QString shownCaption = SubjectQuery::Run(Subject1, Member, channel, fg, fg2, nullptr);
        QCOMPARE(answer.startsWith(QLatin1String("Error: ")), failed);
        QCOMPARE(GridRows(fg, PedigreeLayout::PedigreeColumnCount), rows);
        QCOMPARE(shownCaption, caption);
        const bool subjectShown = !rows.isEmpty() && rows.front().at(1) == QLatin1String("1");
        QCOMPARE(fg2.text(0, 1), subjectShown ? rows.front().at(4) : QString());
    }
}

void tst_HostileAnswers::stalledServerLeavesTheLoopRunning()
{
    // While the member waits for a stalled answer the window keeps
    // repainting and its timers keep running; once the idle limit has ended
    // the request, the next query is answered normally.
    LoopbackServer::Reply stalled;
    stalled.body = LoopbackServer::soapResponse(std::string(4000, 'x'));
    stalled.stall = true;
    m_server->setReply(stalled);

    bool timerRan = false;
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    QString failed;
    TextGrid owned;
    owned.setFixedRows(1);
    owned.setRowCount(1);
    OwnedGridLayout::Apply(owned);
    RecordingSink sink;
    OwnedQuery::Run(Member, Channel(500, &failed), owned, sink);
    QVERIFY2(failed.startsWith(QLatin1String("Error: 5 - ")), qPrintable(failed));
    QVERIFY(timerRan);

    LoopbackServer::Reply good;
    good.body = LoopbackServer::soapResponse(SogRecord(OwnedFields(1)).toStdString() + "EOF<br>");
    m_server->setReply(good);
    QString answer;
    QCOMPARE(OwnedQuery::Run(Member, Channel(500, &answer), owned, sink).animals, qsizetype(1));
    QCOMPARE(GridRows(owned, 14), Rows{OwnedFields(1)});
}

QTEST_GUILESS_MAIN(tst_HostileAnswers)
#include "tst_HostileAnswers.moc"

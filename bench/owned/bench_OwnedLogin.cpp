// From the press of "[Conferma]" to the filled owned-subjects grid, for a
// member with 10,000 animals, against a plain Qt client that fetches the same
// answer from the same loopback server and fills a QTableWidget with the same
// texts.
#include "LoopbackServer.h"
#include "OwnedHerd.h"
#include "WidgetBenchmarkMain.h"
#include "frmLG1.h"
#include "server/QueryUrl.h"
#include "server/ServerEndpoint.h"
#include "server/ServerQuery.h"
#include "server/SoapTransport.h"

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Shared state for both benchmarks: a loopback server that hands every request the same SOAP
// answer holding the 10,000-animal herd, its endpoint, and the owned-list query URL for the plain
// client.
struct Fixture
{
    LoopbackServer server;
    ServerEndpoint endpoint;
    QString url;

    Fixture()
    {
        LoopbackServer::Reply reply;
        // Built once, so each request in every iteration gets an identical body and only the
        // client's work varies.
        reply.body = LoopbackServer::soapResponse(OwnedHerdAnswer());
        server.setReply(reply);
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = server.port();
        // Carries the same user and password that BM_WindowLogin types into the window, so both
        // clients ask for the same thing.
        url = QueryUrl::Build(endpoint, QString::fromLatin1(ServerQuery::OwnedScript),
                              QString::fromLatin1(ServerQuery::OwnedQueryCode),
                              QStringLiteral("socio"), QStringLiteral("segreto"));
    }
};

Fixture& fixture()
{
    // Built on the first call and kept for the process, so the server is started once and both
    // benchmarks use it.
    static Fixture instance;
    return instance;
}

void BM_WindowLogin(benchmark::State& state)
{
    Fixture& f = fixture();
    // The window is built and shown outside the loop, so only the click and the grid's filling are
    // timed.
    frmLG1 window(f.endpoint);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("socio"));
    window.findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("segreto"));
    QCoreApplication::processEvents();

    for (auto _ : state) {
        // Calls the button's handler directly, as a press of the button would.
        window.cmdElbSoggInProp_Click();
        // The grid is filled once the view has taken the rows in.
        QCoreApplication::processEvents();
    }
    // The grid holds one row more than the herd, so the last animal sits at row OwnedAnimals and
    // must carry the identifier of the herd's last animal.
    if (window.fgSogProp().rowCount() != OwnedAnimals + 1 ||
        window.fgSogProp().text(OwnedAnimals, 0) != OwnedHerdIdentifier(OwnedAnimals))
        state.SkipWithError("the owned grid does not hold every animal");
}

// A plain client: one POST with the same envelope, the answer cut and split
// with QString's own tools, and a QTableWidget item per cell with the same
// breed codes and dd-mm-yyyy birth dates.
void BM_PeerPlainTable(benchmark::State& state)
{
    Fixture& f = fixture();
    // Serialized once, outside the loop, so the timed part is the POST, the parsing and the table.
    const QByteArray envelope = SoapTransport::SerializeEnvelope(SoapTransport::RequestEnvelope());
    QNetworkAccessManager network;
    QTableWidget table;
    table.resize(1000, 700);
    table.show();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        // Drops last iteration's items, so each iteration builds all 10,000 × 14 cells again.
        table.setRowCount(0);
        QNetworkRequest request{QUrl(f.url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
        request.setRawHeader("SOAPAction", "getcustomersv2");
        // The reply is owned here and deleted at the end of each iteration.
        std::unique_ptr<QNetworkReply> reply(network.post(request, envelope));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QString body = QString::fromUtf8(reply->readAll());

        // 7 is the length of "Result>", so start is the first character of the answer's text,
        // which runs up to the next closing tag.
        const qsizetype start = body.indexOf(QLatin1String("Result>")) + 7;
        const qsizetype end = body.indexOf(QLatin1String("</"), start);
        const QStringList records =
            body.mid(start, end - start).split(QStringLiteral("<br>"), Qt::SkipEmptyParts);

        table.setColumnCount(OwnedColumns);
        table.setRowCount(OwnedAnimals);
        int row = 0;
        for (const QString& record : records) {
            // The UTE and DTX records before the animals are skipped by the SOG test below; EOF
            // ends the list.
            if (record.startsWith(QLatin1String("EOF")))
                break;
            if (!record.startsWith(QLatin1String("SOG")))
                continue;
            const QStringList fields = record.split(QLatin1Char(';'));
            // Field 0 is the SOG tag, so field j lands in column j − 1; each record has 15 fields,
            // filling exactly 14 columns.
            for (int j = 1; j < fields.size() && j <= OwnedColumns; ++j) {
                QString text = fields.at(j);
                // Field 3 holds the breed: three known codes are rewritten to two-digit ones, any
                // other stays as it is.
                if (j == 3)
                    text = text == QLatin1String("PR")   ? QStringLiteral("03")
                           : text == QLatin1String("PN") ? QStringLiteral("18")
                           : text == QLatin1String("CA") ? QStringLiteral("61")
                                                         : text;
                else if (j == 4)
                    text =
                        QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
                table.setItem(row, j - 1, new QTableWidgetItem(text));
            }
            ++row;
        }
        // Lets the table lay out and repaint inside the timed iteration, as the window's grid
        // does.
        QCoreApplication::processEvents();
    }
    if (table.rowCount() != OwnedAnimals || !table.item(OwnedAnimals - 1, 0) ||
        table.item(OwnedAnimals - 1, 0)->text() != OwnedHerdIdentifier(OwnedAnimals))
        state.SkipWithError("the table does not hold every animal");
}

BENCHMARK(BM_WindowLogin)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PeerPlainTable)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

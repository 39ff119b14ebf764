// From the press of "[Conferma]" to the filled owned-subjects grid, for a
// member with 10,000 animals, against a plain Qt client that fetches the same
// answer from the same loopback server and fills a QTableWidget with the same
// texts.
#include "LoopbackServer.h"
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

constexpr int OwnedAnimals = 10000;
constexpr int OwnedColumns = 14;

std::string ownedAnswer()
{
    static const char* const breeds[] = {"PR", "PN", "CA", "03"};
    std::string text = "UTE;Allevamento Grande<br>DTX;2016-05-31<br>";
    text.reserve(OwnedAnimals * 80);
    for (int i = 1; i <= OwnedAnimals; ++i) {
        const QDate birth = QDate(2005, 1, 1).addDays(i % 4000);
        text += QStringLiteral("SOG;IT%1;%2;%3;%4;%5;%6;%7;%8;%9;")
                    .arg(i, 12, 10, QLatin1Char('0'))
                    .arg(i % 3 ? QLatin1Char('F') : QLatin1Char('M'))
                    .arg(QLatin1String(breeds[i % 4]))
                    .arg(birth.toString(Qt::ISODate))
                    .arg(90 + i % 30)
                    .arg(95 + i % 20)
                    .arg(100 + i % 15)
                    .arg(85 + i % 40)
                    .arg(i % 5)
                    .toStdString();
        text += QStringLiteral("%1;%2;%3;%4;%5<br>")
                    .arg(i % 4)
                    .arg(i % 6)
                    .arg(i % 7)
                    .arg(i % 8)
                    .arg(i % 9)
                    .toStdString();
    }
    text += "EOF<br>";
    return text;
}

struct Fixture
{
    LoopbackServer server;
    ServerEndpoint endpoint;
    QString url;

    Fixture()
    {
        LoopbackServer::Reply reply;
        reply.body = LoopbackServer::soapResponse(ownedAnswer());
        server.setReply(reply);
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = server.port();
        url = QueryUrl::Build(endpoint, QString::fromLatin1(ServerQuery::OwnedScript),
                              QString::fromLatin1(ServerQuery::OwnedQueryCode),
                              QStringLiteral("socio"), QStringLiteral("segreto"));
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_WindowLogin(benchmark::State& state)
{
    Fixture& f = fixture();
    frmLG1 window(f.endpoint);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("socio"));
    window.findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("segreto"));
    QCoreApplication::processEvents();

    for (auto _ : state) {
        window.cmdElbSoggInProp_Click();
        // The grid is filled once the view has taken the rows in.
        QCoreApplication::processEvents();
    }
    if (window.fgSogProp().rowCount() != OwnedAnimals + 1 ||
        window.fgSogProp().text(OwnedAnimals, 0) !=
            QStringLiteral("IT%1").arg(OwnedAnimals, 12, 10, QLatin1Char('0')))
        state.SkipWithError("the owned grid does not hold every animal");
}

// A plain client: one POST with the same envelope, the answer cut and split
// with QString's own tools, and a QTableWidget item per cell with the same
// breed codes and dd-mm-yyyy birth dates.
void BM_PeerPlainTable(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray envelope = SoapTransport::SerializeEnvelope(SoapTransport::RequestEnvelope());
    QNetworkAccessManager network;
    QTableWidget table;
    table.resize(1000, 700);
    table.show();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        table.setRowCount(0);
        QNetworkRequest request{QUrl(f.url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=utf-8");
        request.setRawHeader("SOAPAction", "getcustomersv2");
        std::unique_ptr<QNetworkReply> reply(network.post(request, envelope));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QString body = QString::fromUtf8(reply->readAll());

        const qsizetype start = body.indexOf(QLatin1String("Result>")) + 7;
        const qsizetype end = body.indexOf(QLatin1String("</"), start);
        const QStringList records =
            body.mid(start, end - start).split(QStringLiteral("<br>"), Qt::SkipEmptyParts);

        table.setColumnCount(OwnedColumns);
        table.setRowCount(OwnedAnimals);
        int row = 0;
        for (const QString& record : records) {
            if (record.startsWith(QLatin1String("EOF")))
                break;
            if (!record.startsWith(QLatin1String("SOG")))
                continue;
            const QStringList fields = record.split(QLatin1Char(';'));
            for (int j = 1; j < fields.size() && j <= OwnedColumns; ++j) {
                QString text = fields.at(j);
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
        QCoreApplication::processEvents();
    }
    if (table.rowCount() != OwnedAnimals || !table.item(OwnedAnimals - 1, 0) ||
        table.item(OwnedAnimals - 1, 0)->text() !=
            QStringLiteral("IT%1").arg(OwnedAnimals, 12, 10, QLatin1Char('0')))
        state.SkipWithError("the table does not hold every animal");
}

BENCHMARK(BM_WindowLogin)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PeerPlainTable)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

// The subject query from the click on "!" to the filled grids on screen, on a
// full nine-generation pedigree (1023 positions and every index record)
// served from loopback. The peer, in the same run and against the same
// server, fetches the same answer with a plain QNetworkAccessManager POST,
// cuts it into records and fields and fills a plain QTableWidget with the
// same 1023 x 9 texts. Both end when the event loop has laid out and painted
// their window.

#include "FullPedigreeServer.h"
#include "LoopbackServer.h"
#include "Twips.h"
#include "WidgetBenchmarkMain.h"
#include "frmLG1.h"
#include "server/ServerEndpoint.h"
#include "server/SoapTransport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

QString SubjectUrl()
{
    return QStringLiteral("http://127.0.0.1:%1/_lg1024.php?p=IT000004100001&u=socio&s=segreta")
        .arg(FullPedigreeServer().port());
}

void BM_SubjectQueryWindow(benchmark::State& state)
{
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = FullPedigreeServer().port();
    frmLG1 window(endpoint);
    // The full-size window, as after a login.
    window.resize(Twips::ToPixelsX(frmLG1::FullWidthTwips, window),
                  Twips::ToPixelsY(frmLG1::FullHeightTwips, window));
    window.show();
    for (QWidget* hidden : window.findChildren<QWidget*>(QStringLiteral("SSTab1")))
        hidden->show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    window.findChild<QLineEdit*>(QStringLiteral("txtMatri2"))
        ->setText(QStringLiteral("000004100001"));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdELB"));
    QApplication::processEvents();

    for (auto _ : state) {
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    if (window.fg().rowCount() != 1024)
        state.SkipWithError("the pedigree did not arrive whole");
}

void BM_SubjectQueryPeer(benchmark::State& state)
{
    QWidget window;
    window.resize(Twips::ToPixelsX(frmLG1::FullWidthTwips, window),
                  Twips::ToPixelsY(frmLG1::FullHeightTwips, window));
    auto* table = new QTableWidget(&window);
    (new QVBoxLayout(&window))->addWidget(table);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    QNetworkAccessManager network;
    const QUrl url(SubjectUrl());
    const QByteArray body = SoapTransport::SerializeEnvelope(SoapTransport::RequestEnvelope());

    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("text/xml; charset=utf-8"));
        QNetworkReply* reply = network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        const QString answer = QString::fromUtf8(reply->readAll());
        reply->deleteLater();

        const qsizetype open = answer.indexOf(QStringLiteral("Result>")) + 7;
        const QString result = answer.mid(open, answer.indexOf(QStringLiteral("</")) - open);
        const QStringList records = result.split(QStringLiteral("<br>"), Qt::SkipEmptyParts);
        table->clear();
        table->setColumnCount(9);
        table->setRowCount(1023);
        int row = 0;
        for (const QString& record : records) {
            if (!record.startsWith(QLatin1String("PAR")) || row >= 1023)
                continue;
            const QStringList fields = record.split(QLatin1Char(';'));
            for (int column = 0; column < 9 && column + 1 < fields.size(); ++column)
                table->setItem(row, column, new QTableWidgetItem(fields[column + 1]));
            ++row;
        }
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SubjectQueryWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SubjectQueryPeer)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}

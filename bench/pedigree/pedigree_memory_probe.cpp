// Shows the main window at full size with a full pedigree, or with --bare a
// plain QWidget of the same size, lets it settle for a second and exits, so
// the peak resident memory of the two processes can be compared. Both run
// the same loopback server, so only the window and its data differ.
//
//   pedigree_memory_probe [--bare] [--screenshot FILE]
//
// Prints the peak resident set (VmHWM) on exit. --screenshot grabs the
// window from the screen (run it under Xvfb for a real screenshot).

#include "AppSetup.h"
#include "FullPedigree.h"
#include "LoopbackServer.h"
#include "Twips.h"
#include "frmLG1.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QByteArray PeakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "unknown";
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed();
    }
    return "unknown";
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppSetup::InstallItalianTranslations(app);
    const QStringList args = app.arguments();
    const bool bare = args.contains(QStringLiteral("--bare"));
    const int shotAt = int(args.indexOf(QStringLiteral("--screenshot")));
    const QString shotFile =
        shotAt > 0 && shotAt + 1 < args.size() ? args.at(shotAt + 1) : QString();

    LoopbackServer server;
    server.setHandler([](const LoopbackServer::Request& request) {
        LoopbackServer::Reply reply;
        reply.body = request.path == "/_lg1024p.php"
                         ? LoopbackServer::soapResponse("UTE;Az. Agricola Esempio - Val Brena<br>"
                                                        "DTX;2016-05-31<br>EOF<br>")
                         : LoopbackServer::soapResponse(FullPedigreeAnswer());
        return reply;
    });

    std::unique_ptr<QWidget> window;
    if (bare) {
        window = std::make_unique<QWidget>();
        window->resize(Twips::ToPixelsX(frmLG1::FullWidthTwips, *window),
                       Twips::ToPixelsY(frmLG1::FullHeightTwips, *window));
        window->show();
    } else {
        ServerEndpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = server.port();
        auto* main = new frmLG1(endpoint);
        window.reset(main);
        main->move(0, 0);
        main->show();
        main->findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("socio"));
        main->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("segreta"));
        main->cmdElbSoggInProp_Click();
        main->findChild<QLineEdit*>(QStringLiteral("txtMatri2"))
            ->setText(QStringLiteral("000004100001"));
        main->cmdELB_Click();
    }
    window->move(0, 0);
    QTimer::singleShot(1000, &app, [&] {
        if (!shotFile.isEmpty()) {
            const QRect frame = window->frameGeometry();
            window->screen()
                ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                .save(shotFile);
        }
        app.quit();
    });
    const int result = app.exec();
    std::printf("%s peak resident: %s\n", bare ? "bare window" : "main window",
                PeakResident().constData());
    return result;
}

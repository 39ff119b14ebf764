// The helpers every window and server test leans on must themselves end:
// a loopback server that never starts, a box that opens late or is left open,
// a menu, each comes to an end within a bound instead of hanging the suite.
#include "LoopbackServer.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

// Runs the wait on a thread of its own so that a wait without a bound fails
// the test instead of hanging it; that thread is then left behind.
std::future_status WaitFor(std::function<bool()> ready, int boundMs, bool* held)
{
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> done = result->get_future();
    std::thread([result, ready = std::move(ready), boundMs] {
        result->set_value(LoopbackServer::waitUntil(ready, boundMs));
    }).detach();
    const std::future_status status = done.wait_for(std::chrono::seconds(30));
    if (status == std::future_status::ready)
        *held = done.get();
    return status;
}

} // namespace

class tst_TestSupport final : public QObject
{
    Q_OBJECT

private slots:
    void serverStartIsBounded();
    void loopbackServerAnswersAtOnce();
    void modalDriverEnds_data();
    void modalDriverEnds();
};

void tst_TestSupport::serverStartIsBounded()
{
    // A loop that never runs: the wait gives up at its bound.
    bool held = true;
    const auto start = std::chrono::steady_clock::now();
    QCOMPARE(WaitFor([] { return false; }, 300, &held), std::future_status::ready);
    QVERIFY(!held);
    QVERIFY(std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300));

    // A loop that runs a little later is waited for.
    const auto ready = start + std::chrono::milliseconds(500);
    held = false;
    QCOMPARE(WaitFor([ready] { return std::chrono::steady_clock::now() >= ready; }, 20000, &held),
             std::future_status::ready);
    QVERIFY(held);
}

void tst_TestSupport::loopbackServerAnswersAtOnce()
{
    LoopbackServer server;
    QVERIFY(server.port() > 0);
    // The constructor returned only once the server serves: it ends at once.
}

void tst_TestSupport::modalDriverEnds_data()
{
    QTest::addColumn<QString>("kind"); // what opens: "box" or "menu"
    QTest::addColumn<int>("delayMs");  // before it opens
    QTest::addColumn<bool>("closedByAction");
    QTest::addColumn<int>("boundMs"); // the driver's
    QTest::addColumn<bool>("timedOut");

    QTest::newRow("box opening late") << "box" << 300 << true << 20000 << false;
    QTest::newRow("menu opening late") << "menu" << 300 << true << 20000 << false;
    QTest::newRow("box left open") << "box" << 0 << false << 300 << true;
    QTest::newRow("menu left open") << "menu" << 0 << false << 300 << true;
}

void tst_TestSupport::modalDriverEnds()
{
    QFETCH(QString, kind);
    QFETCH(int, delayMs);
    QFETCH(bool, closedByAction);
    QFETCH(int, boundMs);
    QFETCH(bool, timedOut);

    // The last resort if the driver does not end it: the test fails, the
    // suite goes on.
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&watchdogFired] {
        watchdogFired = true;
        for (int i = 0; i < 4; ++i) {
            if (QWidget* open = QApplication::activePopupWidget())
                open->close();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    watchdog.start(25000);

    QString seen;
    ModalDriver driver({[&seen, closedByAction](QWidget* widget) {
                           seen = QString::fromLatin1(widget->metaObject()->className());
                           if (!closedByAction)
                               return;
                           if (auto* box = qobject_cast<QMessageBox*>(widget))
                               QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                           else
                               widget->close();
                       }},
                       ModalDriver::Watch::ModalWidgetsAndMenus, boundMs);

    QEventLoop late;
    QTimer::singleShot(delayMs, &late, &QEventLoop::quit);
    late.exec();
    if (kind == QLatin1String("box")) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Brenvale "), QStringLiteral("x"),
                        QMessageBox::Ok);
        box.exec();
        QCOMPARE(seen, QStringLiteral("QMessageBox"));
    } else {
        QMenu menu;
        menu.addAction(QStringLiteral("Incolla"));
        menu.exec(QPoint(10, 10));
        QCOMPARE(seen, QStringLiteral("QMenu"));
    }

    QVERIFY(!watchdogFired);
    QCOMPARE(driver.handled(), 1);
    QCOMPARE(driver.timedOut(), timedOut);
    QCOMPARE(driver.unexpected.size(), 0);
}

QTEST_MAIN(tst_TestSupport)
#include "tst_TestSupport.moc"

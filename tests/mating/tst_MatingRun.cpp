/*
 * Drives MatingRun through canned and loopback channels and checks how each animal's reply becomes
 * an outcome and how the run ends. CannedAsyncChannel maps each request's animal parameter to a
 * PostReply built by Answer, and logs what was asked and how many requests waited at once. Each
 * test starts a run for cow C and some bulls, waits for the finished signal, then checks bulls(),
 * cow() and the channel's or server's log. The last two tests use LoopbackServer to go through the
 * real transport, with a stalled reply and a delayed reply.
 */
#include "CannedAsyncChannel.h"
#include "CannedPedigree.h"
#include "LoopbackServer.h"
#include "MatingRun.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <mutex>

// Registers Ending with the meta-type system, so it can be a QTest data column and be read back
// from the finished signal's QVariant with value<Ending>().
Q_DECLARE_METATYPE(MatingRun::Ending)

using Reason = MatingRun::Reason;
using Ending = MatingRun::Ending;

namespace {

// The cow C, daughter of S; three candidate bulls: 1 is unrelated to her,
// 2 is her half-brother (the same sire S), S is her sire himself.
const QString CowPedigree = QStringLiteral("1 C 2, 2 D, 3 S, 6 DD, 7 DS");
// Keyed by the short identifier that the request lambdas recover by stripping the prefix and
// leading zeros. Bull 2 shares sire S with the cow, and bull S is her sire, which gives the calf F
// values checked in outcomes().
const std::map<QString, QString> BullPedigrees = {
    {QStringLiteral("1"), QStringLiteral("1 1, 2 X, 3 Y")},
    {QStringLiteral("2"), QStringLiteral("1 2, 2 Z, 3 S")},
    {QStringLiteral("S"), QStringLiteral("1 S, 2 SD, 3 SS")},
};

// The animal parameter as it reaches the channel: "IT" followed by CannedNumber's text. The test
// lambdas invert it with mid(2) and by dropping leading zeros.
QString P(const QString& identifier)
{
    return QStringLiteral("IT") + CannedNumber(identifier);
}

// The same animal as the country and number pair that MatingRun::start takes.
SubjectQuery::SubjectId Id(const QString& identifier)
{
    return {QStringLiteral("IT"), CannedNumber(identifier)};
}

// What the canned server does with one animal's request.
PostReply Answer(const QString& kind, const QString& pedigree)
{
    using O = PostReply::Outcome;
    // Each kind names one scenario from the data tables. Several give an Answered outcome whose
    // body the run must judge, while the others fail at transport level.
    if (kind == QLatin1String("pedigree"))
        return {O::Answered, CannedPedigreeAnswer(pedigree)};
    if (kind == QLatin1String("no pedigree"))
        return {O::Answered, QStringLiteral("LG10;LINDKGGR;120<br>EOF<br>")};
    if (kind == QLatin1String("ERRUTE"))
        return {O::Answered, QStringLiteral("ERRUTE<br>EOF<br>")};
    // The word appears only inside the names, so the run must not take it as a rejection; the
    // "ERRUTE in a name is no rejection" row expects Completed with all None.
    if (kind == QLatin1String("ERRUTE in names"))
        return {O::Answered, CannedPedigreeAnswer(pedigree).replace(QStringLiteral("NOME"),
                                                                    QStringLiteral("ERRUTE"))};
    // The word leads the body even though pedigree entries follow; the "ERRUTE beside pedigree
    // entries" row expects RejectedLogin for that bull.
    if (kind == QLatin1String("ERRUTE and pedigree"))
        return {O::Answered, QStringLiteral("ERRUTE<br>") + CannedPedigreeAnswer(pedigree)};
    if (kind == QLatin1String("unreachable"))
        return {O::Unreachable, QStringLiteral("Error: 1 - Connection refused")};
    if (kind == QLatin1String("timed out"))
        return {O::TimedOut, QStringLiteral("Error: 5 - Operation canceled")};
    if (kind == QLatin1String("unreadable"))
        return {O::UnreadableAnswer, QStringLiteral("Error: 1002 - Invalid argument")};
    // Any other kind is a generic network failure carrying the kind in its message, e.g.
    // "connection lost" gives Reason::NetworkError.
    return {O::NetworkError, QStringLiteral("Error: 99 - ") + kind};
}

} // namespace

// A ranking's requests one after another, and how each animal's answer ends
// up in its outcome.
class tst_MatingRun final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives what the cow's request and the three bulls' requests receive, the reason each
    // bull is expected to end with, the run's ending, and how many requests go out in total,
    // counting the cow's.
    void outcomes_data()
    {
        QTest::addColumn<QString>("cow");       // what the cow's request gets
        QTest::addColumn<QStringList>("bulls"); // what the requests of bulls 1, 2, S get
        QTest::addColumn<QList<Reason>>("reasons");
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("requests");

        const QString ok = QStringLiteral("pedigree");
        const QStringList all = {ok, ok, ok};
        // Cow plus three bulls makes 4 requests, and every bull is computed.
        QTest::newRow("every answer has a pedigree")
            << ok << all << QList<Reason>{Reason::None, Reason::None, Reason::None}
            << Ending::Completed << 4;
        QTest::newRow("one without pedigree, the others computed")
            << ok << QStringList{ok, "no pedigree", ok}
            << QList<Reason>{Reason::None, Reason::NoPedigree, Reason::None} << Ending::Completed
            << 4;
        QTest::newRow("unreachable and timed out, the others computed")
            << ok << QStringList{"unreachable", ok, "timed out"}
            << QList<Reason>{Reason::Unreachable, Reason::None, Reason::TimedOut}
            << Ending::Completed << 4;
        QTest::newRow("unreadable answer, other failure")
            << ok << QStringList{"unreadable", "connection lost", ok}
            << QList<Reason>{Reason::UnreadableAnswer, Reason::NetworkError, Reason::None}
            << Ending::Completed << 4;
        // Bull 2's answer is rejected, so bull S is never asked. That makes 3 requests (C, 1, 2),
        // with S marked NotReached.
        QTest::newRow("ERRUTE stops the run")
            << ok << QStringList{ok, "ERRUTE", ok}
            << QList<Reason>{Reason::None, Reason::RejectedLogin, Reason::NotReached}
            << Ending::RejectedLogin << 3;
        QTest::newRow("ERRUTE in a name is no rejection")
            << ok << QStringList{ok, "ERRUTE in names", ok}
            << QList<Reason>{Reason::None, Reason::None, Reason::None} << Ending::Completed << 4;
        QTest::newRow("ERRUTE beside pedigree entries")
            << ok << QStringList{"ERRUTE and pedigree", ok, ok}
            << QList<Reason>{Reason::RejectedLogin, Reason::NotReached, Reason::NotReached}
            << Ending::RejectedLogin << 2;
        // When the cow fails or is rejected, no bull request goes out, so every bull stays
        // NotReached and only 1 request is made.
        const QList<Reason> none = {Reason::NotReached, Reason::NotReached, Reason::NotReached};
        QTest::newRow("cow without pedigree: no bull asked")
            << "no pedigree" << all << none << Ending::CowFailed << 1;
        QTest::newRow("cow unreachable") << "unreachable" << all << none << Ending::CowFailed << 1;
        QTest::newRow("cow rejected") << "ERRUTE" << all << none << Ending::RejectedLogin << 1;
    }

    // Runs one row: it routes the cow's identifier to the row's cow answer and each bull's
    // identifier to its own entry. It then checks the ending, the order of requests, the signals
    // and each bull's outcome.
    void outcomes()
    {
        QFETCH(QString, cow);
        QFETCH(QStringList, bulls);
        QFETCH(QList<Reason>, reasons);
        QFETCH(Ending, ending);
        QFETCH(int, requests);

        const QStringList ids = {"1", "2", "S"};
        CannedAsyncChannel canned([&](const QString& p) {
            if (p == P(QStringLiteral("C")))
                return Answer(cow, CowPedigree);
            // Recovers the short identifier by dropping the two-letter prefix and any leading
            // zeros, then finds its position among 1, 2, S to pick that bull's scenario.
            const int bull = int(ids.indexOf(p.mid(2).remove(QRegularExpression("^0+"))));
            return Answer(bulls.value(bull), BullPedigrees.at(ids.value(bull)));
        });
        MatingRun run(canned.channel());
        QSignalSpy finished(&run, &MatingRun::finished);
        QSignalSpy read(&run, &MatingRun::bullRead);
        QSignalSpy started(&run, &MatingRun::requestStarted);

        // Credentials are the third argument; startRefused and cancelKeepsWhatCame pass them
        // empty.
        QVERIFY(run.start(Id("C"), {Id("1"), Id("2"), Id("S")},
                          {QStringLiteral("socio"), QStringLiteral("segreta")}));
        // start() returns with the run already running; the outcome arrives asynchronously, so the
        // QTRY wait below spins the event loop until finished is emitted once.
        QVERIFY(run.isRunning());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<Ending>(), ending);
        QVERIFY(!run.isRunning());

        // The cow first, then the bulls in their order, one at a time.
        QStringList expected = {P("C")};
        // requests - 1 bulls were asked, in list order; e.g. the row expecting 3 requests yields
        // C, 1, 2.
        for (int i = 0; i < requests - 1; ++i)
            expected << P(ids[i]);
        QCOMPARE(canned.log().asked, expected);
        // At most one request was outstanding at any time, so the run waits for each answer before
        // sending the next.
        QCOMPARE(canned.log().mostWaiting, 1);
        // requestStarted fires once per request sent, the cow's included.
        QCOMPARE(started.size(), requests);
        // Each answer read once, in the bulls' order.
        QCOMPARE(read.size(), requests - 1);
        // bullRead carries the bull's index in the list, so the i-th emission must carry i.
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).at(0).toInt(), i);

        QList<Reason> got;
        for (const MatingRun::Outcome& bull : run.bulls()) {
            got << bull.reason;
            // A bull has a result exactly when its reason is None; every failure or NotReached
            // leaves result empty.
            QCOMPARE(bull.result.has_value(), bull.reason == Reason::None);
        }
        QCOMPARE(got, reasons);
        // The calves' F: unrelated, the cow's half-brother, her sire.
        const double calfF[] = {0.0, 0.125, 0.25};
        for (int i = 0; i < 3; ++i) {
            // Only bulls with a result are checked, so failed rows skip the comparison.
            if (const auto& result = run.bulls()[std::size_t(i)].result)
                QCOMPARE(result->calfInbreeding, calfF[i]);
        }
        // The cow's name is read from its canned pedigree answer, so it is checked only when that
        // answer was a pedigree and the run did not end with CowFailed.
        if (ending != Ending::CowFailed && cow == QLatin1String("pedigree"))
            QCOMPARE(run.cowName(), QStringLiteral("NOME C"));
    }

    // "Annulla" stops after the request on its way: its answer is read and
    // kept, no further request goes out.
    void cancelKeepsWhatCame_data()
    {
        // Step 0 is the cow's request and step i the i-th bull's, as carried by requestStarted.
        QTest::addColumn<int>("cancelAt"); // the request during which it is pressed
        QTest::addColumn<QList<Reason>>("reasons");
        QTest::addColumn<Ending>("ending");

        const Reason none = Reason::None;
        const Reason notReached = Reason::NotReached;
        // Cancelling during the cow's request still lets the cow's answer be read (the cow ends
        // None), but no bull is asked.
        QTest::newRow("during the cow's request")
            << 0 << QList<Reason>{notReached, notReached, notReached} << Ending::Cancelled;
        QTest::newRow("after the first bull's request went out")
            << 1 << QList<Reason>{none, notReached, notReached} << Ending::Cancelled;
        // Step 3 is bull S, the last request, so there is nothing left to skip and the run ends
        // Completed.
        QTest::newRow("during the last: nothing left to stop")
            << 3 << QList<Reason>{none, none, none} << Ending::Completed;
    }

    void cancelKeepsWhatCame()
    {
        QFETCH(int, cancelAt);
        QFETCH(QList<Reason>, reasons);
        QFETCH(Ending, ending);

        // Every animal gets its pedigree; only the cancellation decides where the run stops.
        CannedAsyncChannel canned([](const QString& p) {
            const QString id = p.mid(2).remove(QRegularExpression("^0+"));
            return Answer(QStringLiteral("pedigree"),
                          id == QLatin1String("C") ? CowPedigree : BullPedigrees.at(id));
        });
        MatingRun run(canned.channel());
        // Cancels from inside the requestStarted handler of the chosen step, so the request of
        // that step has already gone out. isCancelling() must be true at once, before its answer
        // comes back.
        const auto cancelling =
            connect(&run, &MatingRun::requestStarted, &run, [&run, cancelAt](int step) {
                if (step == cancelAt) {
                    run.cancel();
                    QVERIFY(run.isCancelling());
                }
            });
        QSignalSpy finished(&run, &MatingRun::finished);
        QVERIFY(run.start(Id("C"), {Id("1"), Id("2"), Id("S")}, {}));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<Ending>(), ending);
        // The cancelled step's own request is the last one sent: cancelAt + 1 requests in all.
        QCOMPARE(canned.log().asked.size(), cancelAt + 1);
        QList<Reason> got;
        for (const MatingRun::Outcome& bull : run.bulls())
            got << bull.reason;
        QCOMPARE(got, reasons);
        QCOMPARE(run.cow().reason, Reason::None);

        // The next run starts afresh.
        disconnect(cancelling);
        finished.clear();
        // A second start on the same object must drop the previous bulls: one bull now, and it is
        // the cow's half-brother, so F is 0.125.
        QVERIFY(run.start(Id("C"), {Id("2")}, {}));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<Ending>(), Ending::Completed);
        QCOMPARE(run.bulls().size(), std::size_t(1));
        QCOMPARE(run.bulls()[0].result->calfInbreeding, 0.125);
    }

    // An empty bull list is refused without starting, and a start while a run is going is refused
    // too. The log shows only the first run's two requests.
    void startRefused()
    {
        CannedAsyncChannel canned(
            [](const QString&) { return Answer(QStringLiteral("pedigree"), CowPedigree); });
        MatingRun run(canned.channel());
        QVERIFY(!run.start(Id("C"), {}, {}));
        QVERIFY(!run.isRunning());
        QVERIFY(run.start(Id("C"), {Id("1")}, {}));
        QVERIFY(!run.start(Id("C"), {Id("2")}, {}));
        QTRY_VERIFY(!run.isRunning());
        QCOMPARE(canned.log().asked, (QStringList{P("C"), P("1")}));
    }

    // Through the real transport: identifiers trimmed, the credentials in
    // every request, a server that goes silent ends as a time-out for that
    // bull only.
    void overTheNetwork()
    {
        LoopbackServer server;
        // Recovers the short identifier from the raw "p" query parameter. Bull 2's reply is
        // stalled with a large body, so only that request times out while the others are answered.
        server.setHandler([](const LoopbackServer::Request& request) {
            LoopbackServer::Reply reply;
            const auto p = request.params.find("p");
            const QString id =
                p == request.params.end()
                    ? QString()
                    : QString::fromStdString(p->second).mid(2).remove(QRegularExpression("^0+"));
            if (id == QLatin1String("2")) {
                reply.body = LoopbackServer::soapResponse(std::string(4000, 'r'));
                reply.stall = true;
                return reply;
            }
            const QString pedigree = id == QLatin1String("C") ? CowPedigree : BullPedigrees.at(id);
            reply.body = LoopbackServer::soapResponse(CannedPedigreeAnswer(pedigree).toStdString());
            return reply;
        });
        // The real channel, pointed at the local loopback server's port.
        MatingRun run(
            {{QStringLiteral("127.0.0.1"), server.port()}, ServerQuery::SoapAsyncPost(500)});
        QSignalSpy finished(&run, &MatingRun::finished);
        // The cow's country and number and bull S's number carry stray blanks, and so does the
        // user name. The recorded queries below show them trimmed.
        QVERIFY(run.start(
            {QStringLiteral(" IT "), CannedNumber("C") + QStringLiteral("  ")},
            {Id("1"), Id("2"), {QStringLiteral("IT"), QStringLiteral(" ") + CannedNumber("S")}},
            {QStringLiteral(" socio "), QStringLiteral("segreta")}));
        // A longer wait than the QTRY default, because one request has to run into its time-out
        // before the run can finish.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).value<Ending>(), Ending::Completed);
        QCOMPARE(run.bulls()[0].reason, Reason::None);
        // A stalled reply ends as TimedOut for bull 2 alone, and the run still goes on to bull S
        // and completes.
        QCOMPARE(run.bulls()[1].reason, Reason::TimedOut);
        QCOMPARE(run.bulls()[2].reason, Reason::None);
        QCOMPARE(run.bulls()[2].result->calfInbreeding, 0.25);

        const auto requests = server.requests();
        // All four requests reached the server, the stalled one included.
        QCOMPARE(requests.size(), std::size_t(4));
        QCOMPARE(QString::fromStdString(requests[0].rawQuery),
                 QStringLiteral("p=%1&u=socio&s=segreta").arg(P("C")));
        QCOMPARE(QString::fromStdString(requests[3].rawQuery),
                 QStringLiteral("p=%1&u=socio&s=segreta").arg(P("S")));
    }

    // A run that goes while its request is on the way takes the request
    // with it: nothing arrives afterwards at an object that is gone.
    void goesWithItsRequest()
    {
        // A single reply held back 300 ms by the server, long enough to destroy the run while its
        // cow request is still on the way.
        LoopbackServer server;
        LoopbackServer::Reply reply;
        reply.body = LoopbackServer::soapResponse(CannedPedigreeAnswer(CowPedigree).toStdString());
        reply.delayMs = 300;
        server.setReply(reply);
        auto run = std::make_unique<MatingRun>(ServerQuery::AsyncChannel{
            {QStringLiteral("127.0.0.1"), server.port()}, ServerQuery::SoapAsyncPost(30000)});
        bool read = false;
        connect(run.get(), &MatingRun::cowRead, this, [&read] { read = true; });
        QVERIFY(run->start(Id("C"), {Id("1")}, {}));
        // Waits until the server has recorded the request, so the reset below happens while the
        // request is on the way.
        QVERIFY(QTest::qWaitFor([&server] { return !server.requests().empty(); }, 10000));
        run.reset();
        // Waits well past the 300 ms delay, so a reply that outlived the run would have been
        // delivered by now and set read.
        QTest::qWait(700);
        QVERIFY(!read);
    }
};

QTEST_GUILESS_MAIN(tst_MatingRun)
#include "tst_MatingRun.moc"

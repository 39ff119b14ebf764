// The herd-book server against clients that try to use it up, each test
// bounded in connections and time, on loopback only: clients that trickle
// their request, floods of header lines, crowds of keep-alive connections,
// password guessing, and a new herd book moved in under a busy server.
// Clients leave from many addresses of the loopback network (127.x.y.z), as
// clients of a real server would, so that the cap per address does not
// decide what these tests see.

#include "HerdBookGenerator.h"
#include "HerdBookTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace herdbook;
using namespace herdbook::testing;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kOwned = "/_lg1024p.php";
const std::string kSubject = "/_lg1024.php";

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The i-th of many client addresses: 127.a.b.c, never 127.0.0.1.
std::string clientAddress(int network, int i)
{
    return "127." + std::to_string(network) + "." + std::to_string(i / 250) + "." +
           std::to_string(1 + i % 250);
}

// Whether the server has ended the connection (without waiting).
bool endedByServer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n <= 0;
}

} // namespace

class tst_HostileClients final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tricklingClientsDoNotStopService();
    void headerFloodLeavesMemoryBounded();
    void keepAliveCrowdDoesNotShutOutNewClients();
    void failedLoginsAreLoggedAndSlowed();
    void passwordChecksRunAtMostOnePerCore();
    void newBookUnderBusyServerNeverMixes();

private:
    std::string login() const;

    QTemporaryDir m_dir;
    std::string m_path;
    GenerationSummary m_summary;
};

void tst_HostileClients::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("herdbook.sqlite")).toStdString();
    GeneratorOptions options;
    options.databasePath = m_path;
    options.animals = 2000;
    options.seed = 3;
    m_summary = HerdBookGenerator(options).generate();
}

std::string tst_HostileClients::login() const
{
    return queryTarget(kOwned, "97047201", "demo", "brenvale1");
}

void tst_HostileClients::tricklingClientsDoNotStopService()
{
    // 200 connections send a request head one byte at a time and never end
    // it, each opened again as soon as the server drops it, for 10 s. A
    // member asks every 200 ms meanwhile: every answer within 1 s, and no
    // trickling connection lives much past the request deadline.
    constexpr int kTricklers = 200;
    constexpr auto kDuration = std::chrono::seconds(10);
    ServerOptions options; // the defaults, the cap per address included
    options.databasePath = m_path;
    RunningServer server(options);
    QCOMPARE(server.post(login()).status, 200); // the password is remembered from now on

    std::atomic<bool> done{false};
    std::vector<double> latencies;
    int unanswered = 0;
    std::thread member([&] {
        while (!done) {
            const auto start = Clock::now();
            const HttpReply reply = server.post(login());
            latencies.push_back(millisecondsSince(start));
            if (reply.status != 200)
                ++unanswered;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    const std::string head = "POST " + login() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    struct Trickler
    {
        std::unique_ptr<RawConnection> connection;
        Clock::time_point opened;
    };
    std::vector<Trickler> tricklers(kTricklers);
    const auto open = [&](int i) {
        tricklers[i].connection =
            std::make_unique<RawConnection>(server.port(), clientAddress(1, i / 4));
        tricklers[i].opened = Clock::now();
        tricklers[i].connection->send(head);
    };
    for (int i = 0; i < kTricklers; ++i)
        open(i);
    double longestLife = 0;
    int dropped = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kDuration) {
        for (int i = 0; i < kTricklers; ++i) {
            RawConnection& c = *tricklers[i].connection;
            if (c.connected() && !endedByServer(c.fd()) && c.send("a"))
                continue;
            longestLife = std::max(longestLife, millisecondsSince(tricklers[i].opened));
            ++dropped;
            open(i);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    done = true;
    member.join();
    tricklers.clear();

    QVERIFY(latencies.size() >= 10);
    QCOMPARE(unanswered, 0);
    const double slowest = *std::max_element(latencies.begin(), latencies.end());
    QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("a member waited %1 ms").arg(slowest)));
    // Each trickler was dropped at the deadline (5 s), whatever it sent.
    QVERIFY2(dropped >= kTricklers, qPrintable(QStringLiteral("%1 dropped").arg(dropped)));
    QVERIFY(server.server().deadlineClosures() >= std::size_t(kTricklers));
    QVERIFY2(longestLife < 5000 + 3000,
             qPrintable(QStringLiteral("a trickler lived %1 ms").arg(longestLife)));
}

void tst_HostileClients::headerFloodLeavesMemoryBounded()
{
    // Four connections at once each offer 28 MB of header lines. A
    // connection's head must fit in its 32 KiB, so each is refused early
    // and the process's resident memory grows by less than 16 MB, for
    // good or for a moment (the old server held hundreds of megabytes).
    constexpr std::size_t kFlood = 28u << 20;
    constexpr std::size_t kBound = 16u << 20;
    RunningServer server(m_path);
    QCOMPARE(server.post(login()).status, 200);
    const std::size_t before = residentBytes();

    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "X-Fill-" + std::to_string(i) + ": " + std::string(50, 'a') + "\r\n";
    std::atomic<std::size_t> peak{0};
    std::vector<std::thread> floods;
    std::vector<int> statuses(4, 0);
    for (int f = 0; f < 4; ++f) {
        floods.emplace_back([&, f] {
            RawConnection c(server.port(), clientAddress(2, f));
            c.send("POST " + login() + " HTTP/1.1\r\nHost: x\r\n");
            for (std::size_t sent = 0; sent < kFlood && c.send(lines); sent += lines.size()) {
                const std::size_t now = residentBytes();
                std::size_t seen = peak;
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
            }
            statuses[f] = c.readAnswer(10000).status; // 0 when the refusal was lost in the reset
        });
    }
    for (std::thread& t : floods)
        t.join();

    for (int status : statuses)
        QVERIFY(status == 0 || status == 431);
    QTRY_COMPARE_WITH_TIMEOUT(server.server().openConnections(), std::size_t(0), 10000);
    const std::size_t after = residentBytes();
    QVERIFY2(peak < before + kBound,
             qPrintable(
                 QStringLiteral("%1 MB more at the peak").arg(double(peak - before) / (1 << 20))));
    QVERIFY2(
        after < before + kBound,
        qPrintable(QStringLiteral("%1 MB more after").arg(double(after - before) / (1 << 20))));
    QCOMPARE(server.post(login()).status, 200);
}

void tst_HostileClients::keepAliveCrowdDoesNotShutOutNewClients()
{
    // 200 members keep their connections open and ask again every second
    // and a half (the old server gave each such connection a thread of its
    // 64 and let the rest wait). Newcomers meanwhile are answered within 1 s,
    // and every member of the crowd is answered each round.
    constexpr int kCrowd = 200;
    constexpr int kRounds = 5;
    ServerOptions options;
    options.databasePath = m_path;
    RunningServer server(options);
    QCOMPARE(server.post(login()).status, 200);
    const std::string ask = rawPost(queryTarget(kSubject, "IT000000000000", "demo", "brenvale1"));

    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (int i = 0; i < kCrowd; ++i)
        crowd.push_back(std::make_unique<RawConnection>(server.port(), clientAddress(3, i / 4)));

    std::atomic<bool> done{false};
    std::vector<double> newcomers;
    int newcomersUnanswered = 0;
    std::thread newcomer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; !done && i < 20; ++i) {
            const auto start = Clock::now();
            RawConnection c(server.port(), clientAddress(4, i));
            c.send(rawPost(login()));
            const HttpReply reply = c.readAnswer(30000);
            newcomers.push_back(millisecondsSince(start));
            newcomersUnanswered += reply.status != 200;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });

    int crowdUnanswered = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (auto& c : crowd)
            c->send(ask);
        for (auto& c : crowd) {
            const HttpReply reply = c->readAnswer(30000);
            crowdUnanswered += reply.status != 200 || cutResult(reply.body) != "EOF<br>";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    done = true;
    newcomer.join();

    QCOMPARE(crowdUnanswered, 0);
    QVERIFY(newcomers.size() >= 5);
    QCOMPARE(newcomersUnanswered, 0);
    const double slowest = *std::max_element(newcomers.begin(), newcomers.end());
    QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("a newcomer waited %1 ms").arg(slowest)));
}

void tst_HostileClients::failedLoginsAreLoggedAndSlowed()
{
    ServerOptions options;
    options.databasePath = m_path;
    options.loginThrottle.freeFailures = 3;
    options.loginThrottle.firstDelay = std::chrono::milliseconds(400);
    options.loginThrottle.longestDelay = std::chrono::milliseconds(1600);
    std::mutex logMutex;
    std::vector<std::string> lines;
    options.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        lines.push_back(line);
    };
    RunningServer server(options);
    const auto ask = [&](const std::string& from, const std::string& user,
                         const std::string& password, double* ms) {
        const auto start = Clock::now();
        RawConnection c(server.port(), from);
        c.send(rawPost(queryTarget(kOwned, "97047201", user, password)));
        const HttpReply reply = c.readAnswer(30000);
        if (ms)
            *ms = millisecondsSince(start);
        return splitRecords(cutResult(reply.body)).at(0).at(0);
    };

    // Three failures go free; then each further request from that address
    // waits, twice as long after each failure.
    const std::string guesser = "127.0.5.1";
    double ms = 0;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ask(guesser, "demo", "guess" + std::to_string(i), &ms), std::string("ERRUTE"));
    QCOMPARE(ask(guesser, "demo", "guess3", &ms), std::string("ERRUTE"));
    QVERIFY2(ms >= 400, qPrintable(QString::number(ms)));
    QCOMPARE(ask(guesser, "demo", "guess4", &ms), std::string("ERRUTE"));
    QVERIFY2(ms >= 800, qPrintable(QString::number(ms)));

    // The member is not locked out: the right password still logs in from
    // there (later), and at once from another address.
    QCOMPARE(ask(guesser, "demo", "brenvale1", &ms), std::string("UTE"));
    QVERIFY2(ms >= 1600, qPrintable(QString::number(ms)));
    QCOMPARE(ask("127.0.5.2", "demo", "brenvale1", &ms), std::string("UTE"));
    QVERIFY2(ms < 400, qPrintable(QString::number(ms)));

    // A user code that would break the line is escaped, and cut.
    QCOMPARE(ask("127.0.5.3", "a\"b\nc\\" + std::string(100, 'x'), "segreta", nullptr),
             std::string("ERRUTE"));

    // One line per failure: time, address, user code, recent failures and
    // the wait now imposed; never the password.
    std::lock_guard<std::mutex> lock(logMutex);
    QCOMPARE(lines.size(), std::size_t(6));
    const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ herdbook: login failed: "
                       "address=(\\S+) user=\"((?:[^\"\\\\]|\\\\.)*)\" recent_failures=(\\d+) "
                       "delay_ms=(\\d+)$"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto match = form.match(QString::fromStdString(lines[i]));
        QVERIFY2(match.hasMatch(), lines[i].c_str());
        QVERIFY(lines[i].find("guess") == std::string::npos);
        QVERIFY(lines[i].find("segreta") == std::string::npos);
        if (i < 5) {
            QCOMPARE(match.captured(1), QStringLiteral("127.0.5.1"));
            QCOMPARE(match.captured(2), QStringLiteral("demo"));
            QCOMPARE(match.captured(3).toInt(), int(i) + 1);
            QCOMPARE(match.captured(4).toInt(), i < 2 ? 0 : 400 << (i - 2));
        }
    }
    QCOMPARE(lines[5].substr(lines[5].find("user=")), "user=\"a\\\"b\\x0ac\\\\" +
                                                          std::string(58, 'x') +
                                                          "...\" recent_failures=1 delay_ms=0");
}

void tst_HostileClients::passwordChecksRunAtMostOnePerCore()
{
    // Sixteen wrong passwords at once, from sixteen addresses: a full check
    // takes 64 MiB, so no more run together than the machine has cores.
    RunningServer server(m_path);
    std::vector<std::thread> guessers;
    for (int i = 0; i < 16; ++i) {
        guessers.emplace_back([&, i] {
            RawConnection c(server.port(), clientAddress(6, i));
            c.send(rawPost(queryTarget(kOwned, "97047201", "demo", "x" + std::to_string(i))));
            c.readAnswer(60000);
        });
    }
    for (std::thread& t : guessers)
        t.join();
    QCOMPARE(server.server().fullPasswordChecks(), std::size_t(16));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    QVERIFY2(server.server().peakPasswordChecks() <= cores,
             qPrintable(QString::number(server.server().peakPasswordChecks())));
}

void tst_HostileClients::newBookUnderBusyServerNeverMixes()
{
    // A book is served while clients ask without pause; a new book (another
    // seed) is generated onto its path. Every answer is one of the two
    // books' answers to that request, never a mix, and once the server has
    // taken up the new book, only the new book answers.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("book.sqlite")).toStdString();
    const std::string other = dir.filePath(QStringLiteral("other.sqlite")).toStdString();
    const auto make = [](const std::string& to, std::uint64_t seed) {
        GeneratorOptions options;
        options.databasePath = to;
        options.animals = HerdBookGenerator::kMinAnimals;
        options.seed = seed;
        HerdBookGenerator(options).generate();
    };
    make(path, 21);
    make(other, 22);

    RunningServer oldServer(path);
    RunningServer newServer(other);
    std::vector<std::string> targets = {login()};
    for (const RunningServer* s : {&oldServer, &newServer}) {
        const auto records = splitRecords(cutResult(s->post(login()).body));
        for (std::size_t i = 2; i < records.size() && i < 5; ++i)
            targets.push_back(queryTarget(kSubject, records[i].at(1), "demo", "brenvale1"));
    }
    std::map<std::string, std::pair<std::string, std::string>> expected;
    for (const std::string& target : targets)
        expected[target] = {oldServer.post(target).body, newServer.post(target).body};
    QVERIFY(expected[login()].first != expected[login()].second);

    std::atomic<bool> done{false};
    std::atomic<bool> takenUp{false};
    std::atomic<int> mixed{0}, oldAfterTakeUp{0}, fromOld{0}, fromNew{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        clients.emplace_back([&, c] {
            for (std::size_t i = c; !done && i < 5000; ++i) {
                const std::string& target = targets[i % targets.size()];
                const bool wasTakenUp = takenUp;
                const std::string body = oldServer.post(target).body;
                if (body == expected.at(target).second)
                    ++fromNew;
                else if (body == expected.at(target).first)
                    (wasTakenUp ? ++oldAfterTakeUp : ++fromOld);
                else
                    ++mixed;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    make(path, 22);
    const auto generated = Clock::now();
    while (oldServer.server().bookReplacements() == 0 &&
           Clock::now() - generated < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    takenUp = oldServer.server().bookReplacements() == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    done = true;
    for (std::thread& t : clients)
        t.join();

    QVERIFY(takenUp);
    QCOMPARE(mixed.load(), 0);
    QCOMPARE(oldAfterTakeUp.load(), 0);
    QVERIFY(fromOld > 0);
    QVERIFY(fromNew > 0);
}

QTEST_GUILESS_MAIN(tst_HostileClients)
#include "tst_HostileClients.moc"

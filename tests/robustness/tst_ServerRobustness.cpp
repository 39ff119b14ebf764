// The herd-book server under load and against requests that would tie it
// up or be read two ways: a hundred members at once, bodies it must not
// read, malformed and ambiguous heads, pipelined requests, one address
// opening too many connections.

#include "HerdBookGenerator.h"
#include "HerdBookTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace herdbook;
using namespace herdbook::testing;

namespace {

const std::string kOwned = "/_lg1024p.php";
const std::string kSubject = "/_lg1024.php";

} // namespace

class tst_ServerRobustness final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hundredClientsGetTheirOwnAnswers();
    void oversizedBodyRefusedUnread_data();
    void oversizedBodyRefusedUnread();
    void hostileHeads_data();
    void hostileHeads();
    void answersPipelinedRequestsInOrder();
    void capsConnectionsPerAddress();

private:
    QTemporaryDir m_dir;
    GenerationSummary m_summary;
    std::unique_ptr<RunningServer> m_server;
    // Waits far longer for a request's body than any test runs, so a server
    // that read a refused body would never answer.
    std::unique_ptr<RunningServer> m_patientServer;
};

void tst_ServerRobustness::initTestCase()
{
    QVERIFY(m_dir.isValid());
    GeneratorOptions options;
    options.databasePath = m_dir.filePath(QStringLiteral("herdbook.sqlite")).toStdString();
    options.animals = 3000;
    options.seed = 11;
    m_summary = HerdBookGenerator(options).generate();
    QVERIFY(m_summary.members.size() >= 2);
    m_server = std::make_unique<RunningServer>(options.databasePath);
    ServerOptions patient = RunningServer::lenientOptions(options.databasePath);
    patient.requestDeadline = std::chrono::hours(1);
    patient.idleSeconds = 3600;
    m_patientServer = std::make_unique<RunningServer>(patient);
}

void tst_ServerRobustness::cleanupTestCase()
{
    m_patientServer.reset();
    m_server.reset();
}

void tst_ServerRobustness::hundredClientsGetTheirOwnAnswers()
{
    // Every request's answer is first fetched alone; then a hundred clients
    // send the same requests at once, each must get back exactly the answer
    // that belongs to its own request.
    struct Request
    {
        std::string target;
        std::string expected;
    };
    std::vector<Request> kinds;
    for (const MemberCredentials& member : m_summary.members) {
        kinds.push_back({queryTarget(kOwned, "97047201", member.userCode, member.password), {}});
        kinds.push_back(
            {queryTarget(kOwned, "97047201", member.userCode, member.password + "x"), {}});
    }
    const MemberCredentials& demo = m_summary.members.front();
    const auto login = splitRecords(cutResult(m_server->post(kinds.front().target).body));
    int deepPedigrees = 0;
    for (const auto& record : login) {
        if (record.front() != "SOG" || deepPedigrees == 8)
            continue;
        const std::string target =
            queryTarget(kSubject, record.at(1), demo.userCode, demo.password);
        const auto answer = splitRecords(cutResult(m_server->post(target).body));
        bool ninthGeneration = false;
        for (const auto& r : answer)
            ninthGeneration = ninthGeneration || (r.front() == "PAR" && std::stoi(r.at(1)) >= 512);
        if (ninthGeneration) {
            kinds.push_back({target, {}});
            ++deepPedigrees;
        }
    }
    QVERIFY2(deepPedigrees >= 4, "the herd book holds too few nine-generation pedigrees");
    for (Request& kind : kinds) {
        const HttpReply reply = m_server->post(kind.target);
        QCOMPARE(reply.status, 200);
        kind.expected = reply.body;
    }
    QVERIFY(kinds[0].expected != kinds[2].expected); // two members, two answers
    QCOMPARE(cutResult(kinds[1].expected), std::string("ERRUTE<br>EOF<br>"));

    constexpr int kClients = 100;
    std::vector<std::string> targets;
    for (int i = 0; i < kClients; ++i)
        targets.push_back(kinds[std::size_t(i) % kinds.size()].target);
    const std::vector<HttpReply> replies = postAllAtOnce(*m_server, targets);

    for (int i = 0; i < kClients; ++i) {
        const HttpReply& reply = replies[std::size_t(i)];
        QVERIFY2(reply.answered, qPrintable(QStringLiteral("client %1 got no answer").arg(i)));
        QCOMPARE(reply.status, 200);
        QVERIFY2(reply.body == kinds[std::size_t(i) % kinds.size()].expected,
                 qPrintable(QStringLiteral("client %1 got another request's answer").arg(i)));
    }
}

void tst_ServerRobustness::oversizedBodyRefusedUnread_data()
{
    QTest::addColumn<std::string>("headers");
    QTest::addColumn<int>("status");

    const std::string request = "POST " + queryTarget(kOwned, "97047201", "demo", "brenvale1") +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n";
    QTest::newRow("Content-Length of 1 GB") << request + "Content-Length: 1000000000\r\n\r\n"
                                            << 413;
    QTest::newRow("Content-Length beyond 64 bits")
        << request + "Content-Length: 99999999999999999999999999\r\n\r\n"
        << 413;
    // A length that is no number leaves the body's end unknown: a bad
    // request, not a long one.
    QTest::newRow("negative Content-Length") << request + "Content-Length: -1\r\n\r\n" << 400;
    QTest::newRow("Content-Length one past the bound") << request + "Content-Length: 65537\r\n\r\n"
                                                       << 413;
    QTest::newRow("chunked body") << request + "Transfer-Encoding: chunked\r\n\r\n" << 411;
    QTest::newRow("body without a length") << request + "\r\n" << 411;
}

void tst_ServerRobustness::oversizedBodyRefusedUnread()
{
    QFETCH(std::string, headers);
    QFETCH(int, status);

    // Only the headers go out: the refusal must come without the server
    // waiting for, or reading, a single byte of the body.
    RawConnection connection(m_patientServer->port());
    QVERIFY(connection.connected());
    QVERIFY(connection.send(headers));
    const std::string answer = connection.readHeaders();
    QVERIFY2(answer.rfind("HTTP/1.1 " + std::to_string(status) + " ", 0) == 0, answer.c_str());
    QVERIFY(answer.find("Connection: close") != std::string::npos);

    // And the server goes on serving.
    const HttpReply next =
        m_patientServer->post(queryTarget(kOwned, "97047201", "demo", "brenvale1"));
    QCOMPARE(next.status, 200);
    QCOMPARE(splitRecords(cutResult(next.body)).front().front(), std::string("UTE"));
}

void tst_ServerRobustness::hostileHeads_data()
{
    QTest::addColumn<std::string>("request");
    QTest::addColumn<int>("status");
    // For a 200: the first record the answer must begin with.
    QTest::addColumn<std::string>("firstRecord");

    const std::string login = queryTarget(kOwned, "97047201", "demo", "brenvale1");
    const std::string body = requestEnvelope();
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    const std::string line = "POST " + login + " HTTP/1.1\r\n";
    const std::string host = "Host: 127.0.0.1:8080\r\n";
    const auto row = [](const char* name, const std::string& request, int status,
                        const char* first = "") {
        QTest::newRow(name) << request << status << std::string(first);
    };

    row("as the client sends it", rawPost(login), 200, "UTE");
    // Two lengths that disagree: a server and a proxy in front of it could
    // each end the body at another place (request smuggling).
    row("conflicting Content-Length", line + host + length + "Content-Length: 5\r\n\r\n" + body,
        400);
    row("Content-Length given twice alike", line + host + length + length + "\r\n" + body, 200,
        "UTE");
    row("Content-Length and Transfer-Encoding",
        line + host + length + "Transfer-Encoding: chunked\r\n\r\n" + body, 411);
    row("HTTP/1.1 without Host", line + length + "\r\n" + body, 400);
    row("two Host lines", line + host + "Host: elsewhere\r\n" + length + "\r\n" + body, 400);
    row("HTTP/1.0 without Host", "POST " + login + " HTTP/1.0\r\n" + length + "\r\n" + body, 200,
        "UTE");
    row("header line without a colon", line + host + "NoColonHere\r\n" + length + "\r\n" + body,
        400);
    row("blank between name and colon", line + host + "X-Note : a\r\n" + length + "\r\n" + body,
        400);
    row("control character in a name", line + host + "X-\x01: a\r\n" + length + "\r\n" + body, 400);
    row(
        "65 header lines",
        line + host +
            [] {
                std::string many;
                for (int i = 0; i < 63; ++i)
                    many += "X-Fill-" + std::to_string(i) + ": a\r\n";
                return many;
            }() +
            length + "\r\n" + body,
        431);
    row("head larger than a connection's memory",
        line + host + "X-Fill: " + std::string(40000, 'a') + "\r\n" + length + "\r\n" + body, 431);
    row("request line of 40,000 bytes",
        "POST " + login + "&x=" + std::string(40000, 'a') + " HTTP/1.1\r\n" + host + length +
            "\r\n" + body,
        414);
    // Only "%" and two hexadecimal digits is an escape: "%u0064" is not a
    // second way to write "d", and "+" is a blank.
    row("%u escape in the user code", rawPost(kOwned + "?p=97047201&u=%u0064emo&s=brenvale1"), 200,
        "ERRUTE");
    row("%XX escape in the user code", rawPost(kOwned + "?p=97047201&u=%64emo&s=brenvale1"), 200,
        "UTE");
    row("%u escape in the path", rawPost("/_lg1024p%u002ephp?p=97047201&u=demo&s=brenvale1"), 404);
}

void tst_ServerRobustness::hostileHeads()
{
    QFETCH(std::string, request);
    QFETCH(int, status);
    QFETCH(std::string, firstRecord);

    RawConnection connection(m_server->port());
    QVERIFY(connection.connected());
    QVERIFY(connection.send(request));
    const HttpReply reply = connection.readAnswer(30000);
    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    if (status == 200) {
        const auto records = splitRecords(cutResult(reply.body));
        QVERIFY(!records.empty());
        QCOMPARE(records.front().front(), firstRecord);
    } else {
        QVERIFY(reply.body.find("<br>") == std::string::npos);
    }
    if (status >= 400 && status != 404) {
        // Whatever followed the refused head is not read as a request: the
        // connection ends with the answer, not left hanging.
        QVERIFY(connection.waitClosed(30000));
    }
}

void tst_ServerRobustness::answersPipelinedRequestsInOrder()
{
    const MemberCredentials& demo = m_summary.members.front();
    const std::string login = queryTarget(kOwned, "97047201", demo.userCode, demo.password);
    const auto owned = splitRecords(cutResult(m_server->post(login).body));
    QVERIFY(owned.size() > 3 && owned[2].front() == "SOG");
    const std::string subject = queryTarget(kSubject, owned[2].at(1), demo.userCode, demo.password);
    const std::string wrong = queryTarget(kOwned, "97047201", demo.userCode, "sbagliata");
    const std::vector<std::string> targets = {subject, login, wrong, subject};
    std::vector<std::string> expected;
    for (const std::string& target : targets)
        expected.push_back(m_server->post(target).body);

    // All four requests in one write: each answered, in the order sent.
    RawConnection connection(m_server->port());
    QVERIFY(connection.connected());
    std::string all;
    for (const std::string& target : targets)
        all += rawPost(target);
    QVERIFY(connection.send(all));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const HttpReply reply = connection.readAnswer(30000);
        QVERIFY2(reply.answered, qPrintable(QStringLiteral("answer %1 missing").arg(i)));
        QCOMPARE(reply.status, 200);
        QVERIFY2(reply.body == expected[i], qPrintable(QStringLiteral("answer %1 differs").arg(i)));
    }

    // Behind a refused request, nothing more is answered: the connection
    // closes with the refusal.
    RawConnection refused(m_server->port());
    QVERIFY(refused.connected());
    QVERIFY(refused.send("POST " + login + " HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\n" +
                         "Content-Length: 2\r\n\r\nab" + rawPost(login)));
    QCOMPARE(refused.readAnswer(30000).status, 400);
    QVERIFY(refused.waitClosed(30000));
}

void tst_ServerRobustness::capsConnectionsPerAddress()
{
    ServerOptions options =
        RunningServer::lenientOptions(m_dir.filePath("herdbook.sqlite").toStdString());
    options.maxConnectionsPerAddress = 4;
    RunningServer server(options);
    const std::string login = queryTarget(kOwned, "97047201", "demo", "brenvale1");

    // One address holds four silent connections: its fifth is closed at
    // once, unanswered.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.5"));
        QVERIFY(held.back()->connected());
    }
    RawConnection fifth(server.port(), "127.0.0.5");
    QVERIFY(fifth.connected()); // the kernel accepts; the server then closes
    fifth.send(rawPost(login));
    QVERIFY(!fifth.readAnswer(10000).answered);

    // Another address is served meanwhile.
    RawConnection other(server.port(), "127.0.0.6");
    QVERIFY(other.send(rawPost(login)));
    const HttpReply otherReply = other.readAnswer(30000);
    QCOMPARE(otherReply.status, 200);

    // Once one of the four is gone, the address may connect again.
    held.pop_back();
    QTRY_COMPARE_WITH_TIMEOUT(server.server().openConnections(), std::size_t(4), 10000);
    RawConnection again(server.port(), "127.0.0.5");
    QVERIFY(again.send(rawPost(login)));
    QCOMPARE(again.readAnswer(30000).status, 200);
}

QTEST_GUILESS_MAIN(tst_ServerRobustness)
#include "tst_ServerRobustness.moc"

// The herd-book server under load and against requests that would tie it
// up: a hundred members at once, and bodies it must not read.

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

// A plain TCP connection to the server, for requests no HTTP client sends.
class RawConnection final
{
public:
    explicit RawConnection(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval wait{60, 0}; // a guard against hanging, not a measure
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Everything up to the blank line that ends the answer's headers.
    std::string readHeaders()
    {
        std::string received;
        char buffer[1024];
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, std::size_t(n));
        }
        return received;
    }

private:
    int m_fd;
    bool m_connected = false;
};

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
    ServerOptions patient;
    patient.databasePath = options.databasePath;
    patient.readTimeoutSeconds = 3600;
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
    QTest::newRow("negative Content-Length") << request + "Content-Length: -1\r\n\r\n" << 413;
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

QTEST_GUILESS_MAIN(tst_ServerRobustness)
#include "tst_ServerRobustness.moc"

// The one way both queries reach the server: the URL on the endpoint, the
// action name and the envelope, and how the post ended, through the real
// transport against a loopback server.

#include "LoopbackServer.h"
#include "server/PostReply.h"
#include "server/ServerQuery.h"
#include "server/SoapTransport.h"

#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

// Registers Outcome so that it can serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(PostReply::Outcome)

namespace {

// Says how the loopback server behaves in a row, and is stored in an int column. Gone means the
// server is destroyed after its port is read, so nothing listens there.
enum class Server
{
    Answers,
    Stalls,
    Gone,
};

// Both ways of sending one query: waiting in the transport, or handing the
// reply over later (never before SendAsync has returned).
const char* const Ways[] = {"waiting", "without waiting"};

// With wait set, this calls the blocking Send. Otherwise it calls SendAsync and spins the event
// loop until the callback delivers a reply. Harness failures, meaning no reply within 20 s or a
// callback that ran too early, come back as NetworkError replies with a message, so the caller's
// outcome check fails and shows why.
PostReply SendEitherWay(bool wait, const ServerEndpoint& endpoint, int idleTimeoutMs,
                        const char* script, const QString& p,
                        const ServerQuery::Credentials& credentials)
{
    if (wait)
        return ServerQuery::Send({endpoint, ServerQuery::SoapPost(idleTimeoutMs)}, script, p,
                                 credentials);
    // The context object lives on this frame until the reply has arrived or the wait has timed
    // out.
    QObject context;
    std::optional<PostReply> reply;
    bool returned = false;
    bool calledEarly = false;
    ServerQuery::SendAsync({endpoint, ServerQuery::SoapAsyncPost(idleTimeoutMs)}, script, p,
                           credentials, &context, [&](const PostReply& answer) {
                               // returned is set only after SendAsync has come back, so a callback
                               // that runs inside SendAsync sees false and is flagged.
                               calledEarly = !returned;
                               reply = answer;
                           });
    returned = true;
    // qWaitFor processes events while it waits, which is what lets the asynchronous reply be
    // delivered on this thread.
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 20000))
        return {PostReply::Outcome::NetworkError, QStringLiteral("no reply in 20 s")};
    if (calledEarly)
        return {PostReply::Outcome::NetworkError,
                QStringLiteral("reply before SendAsync returned")};
    return *reply;
}

} // namespace

class tst_ServerQuery final : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheQuery_data();
    void sendsTheQuery();
    void tellsHowThePostEnded_data();
    void tellsHowThePostEnded();
    void requestGoesWithItsContext();
};

void tst_ServerQuery::sendsTheQuery_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("rawQuery");

    for (const char* way : Ways) {
        // The comparison is between pointers, and it works because way runs over the elements of
        // the same array.
        const bool wait = way == Ways[0];
        // p begins with a space and arrives as %20, so p is not trimmed. The credentials "  socio
        // " and "se greta " arrive as socio and se%20greta: their outer blanks are gone and the
        // inner space is escaped as %20.
        QTest::addRow("subject, %s", way)
            << wait << QString::fromLatin1(ServerQuery::SubjectScript)
            << QStringLiteral(" IT000000000001")
            << QStringLiteral("p=%20IT000000000001&u=socio&s=se%20greta");
        QTest::addRow("login, %s", way) << wait << QString::fromLatin1(ServerQuery::OwnedScript)
                                        << QString::fromLatin1(ServerQuery::OwnedQueryCode)
                                        << QStringLiteral("p=97047201&u=socio&s=se%20greta");
    }
}

void tst_ServerQuery::sendsTheQuery()
{
    QFETCH(bool, wait);
    QFETCH(QString, script);
    QFETCH(QString, p);
    QFETCH(QString, rawQuery);

    LoopbackServer server;
    LoopbackServer::Reply reply;
    reply.body = LoopbackServer::soapResponse("EOF<br>");
    server.setReply(reply);

    // p goes as it stands; the credentials lose their outer blanks only.
    const PostReply answer = SendEitherWay(
        wait, {QStringLiteral("127.0.0.1"), server.port()}, 30000, script.toLatin1().constData(), p,
        {QStringLiteral("  socio "), QStringLiteral("se greta ")});
    QCOMPARE(answer.outcome, PostReply::Outcome::Answered);
    QCOMPARE(answer.text, QStringLiteral("EOF<br>"));

    const LoopbackServer::Request request = server.lastRequest();
    QCOMPARE(QString::fromStdString(request.method), QStringLiteral("POST"));
    QCOMPARE(QString::fromStdString(request.path), script);
    QCOMPARE(QString::fromStdString(request.rawQuery), rawQuery);
    const auto action = request.headers.find("SOAPAction");
    QVERIFY(action != request.headers.end());
    QCOMPARE(QString::fromStdString(action->second), QStringLiteral("getcustomersv2"));
    // The body must be byte for byte what SerializeEnvelope writes for the same envelope.
    QCOMPARE(QByteArray::fromStdString(request.body),
             SoapTransport::SerializeEnvelope(SoapTransport::RequestEnvelope()));
}

void tst_ServerQuery::tellsHowThePostEnded_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<PostReply::Outcome>("outcome");
    QTest::addColumn<QString>("text"); // the start of the text the window reads

    using Outcome = PostReply::Outcome;
    const QString loopback = QStringLiteral("127.0.0.1");
    const QByteArray records = "UTE;Socio<br>EOF<br>";
    const QByteArray soap =
        QByteArray::fromStdString(LoopbackServer::soapResponse("UTE;Socio<br>"));

    for (const char* way : Ways) {
        const bool wait = way == Ways[0];
        // Adds the row with its name and the wait column, and returns the row so that the other
        // columns follow in order.
        const auto row = [wait, way](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, way) << wait;
        };
        row("answer") << int(Server::Answers) << loopback << 200 << soap << Outcome::Answered
                      << QStringLiteral("UTE;Socio<br>");
        row("bare records") << int(Server::Answers) << loopback << 200 << records
                            << Outcome::Answered << QString::fromLatin1(records);
        // An empty answer and an unreachable server look alike in the
        // window; only the outcome tells them apart.
        row("empty answer") << int(Server::Answers) << loopback << 200 << QByteArray()
                            << Outcome::Answered << QString();
        // A 500 status still gives Answered, and the page text is passed on as it stands.
        row("error page, status not looked at")
            << int(Server::Answers) << loopback << 500 << QByteArray("<p>Errore</p>")
            << Outcome::Answered << QStringLiteral("<p>Errore</p>");
        // Because an element closes before the result element opens, the answer cannot be cut, and
        // the outcome is UnreadableAnswer.
        row("element closed before the result")
            << int(Server::Answers) << loopback << 200
            << QByteArray("<a></a><getcustomersv2Result>UTE;S<br></getcustomersv2Result>")
            << Outcome::UnreadableAnswer << QStringLiteral("Error: ");
        // Each failing row checks only the outcome and the code prefix of the error text, since
        // the rest of the message comes from the network layer.
        row("nobody listens") << int(Server::Gone) << loopback << 200 << soap
                              << Outcome::Unreachable << QStringLiteral("Error: 1 - ");
        row("answer stops halfway") << int(Server::Stalls) << loopback << 200 << soap
                                    << Outcome::TimedOut << QStringLiteral("Error: 5 - ");
        row("host that is no host")
            << int(Server::Answers) << QStringLiteral("bad host") << 200 << soap
            << Outcome::InvalidUrl << QStringLiteral("Error: 1001 - ");
    }
}

void tst_ServerQuery::tellsHowThePostEnded()
{
    QFETCH(bool, wait);
    QFETCH(int, server);
    QFETCH(QString, host);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(PostReply::Outcome, outcome);
    QFETCH(QString, text);

    // The server sits on the heap so that the Gone rows can destroy it once its port is known.
    auto loopback = std::make_unique<LoopbackServer>();
    LoopbackServer::Reply reply;
    reply.status = status;
    reply.body = body.toStdString();
    reply.stall = server == int(Server::Stalls);
    loopback->setReply(reply);
    const ServerEndpoint endpoint{host, loopback->port()};
    if (server == int(Server::Gone))
        loopback.reset();

    // An idle timeout of 500 ms makes the stalling row end quickly as TimedOut. No credentials are
    // sent.
    const PostReply answer = SendEitherWay(wait, endpoint, 500, ServerQuery::OwnedScript,
                                           QString::fromLatin1(ServerQuery::OwnedQueryCode), {});
    QCOMPARE(answer.outcome, outcome);
    QCOMPARE(answer.answered(), outcome == PostReply::Outcome::Answered);
    QVERIFY2(answer.text.startsWith(text), qPrintable(answer.text));
    // Every text begins with the empty string, so the empty-answer row needs an exact comparison.
    if (text.isEmpty())
        QCOMPARE(answer.text, text);
    // What the window reads is the transport's text, whatever the outcome.
    if (!answer.answered())
        QVERIFY(!answer.text.contains(QLatin1String("<br>")));
}

// A request whose caller has gone is dropped: its reply is never handed
// over, to nothing.
void tst_ServerQuery::requestGoesWithItsContext()
{
    LoopbackServer server;
    LoopbackServer::Reply reply;
    reply.body = LoopbackServer::soapResponse("EOF<br>");
    // The 300 ms delay keeps the reply pending long enough for the context to be destroyed first.
    reply.delayMs = 300;
    server.setReply(reply);

    auto context = std::make_unique<QObject>();
    bool handedOver = false;
    ServerQuery::SendAsync(
        {{QStringLiteral("127.0.0.1"), server.port()}, ServerQuery::SoapAsyncPost(30000)},
        ServerQuery::SubjectScript, QStringLiteral("IT1"), {}, context.get(),
        [&handedOver](const PostReply&) { handedOver = true; });
    // Waiting until the server has seen the request makes sure that the context dies after sending
    // and before the reply.
    QVERIFY(QTest::qWaitFor([&server] { return !server.requests().empty(); }, 10000));
    context.reset();
    // The 800 ms wait is well past the 300 ms delay, so a reply that was going to be handed over
    // would have been by now.
    QTest::qWait(800);
    QVERIFY(!handedOver);
}

QTEST_GUILESS_MAIN(tst_ServerQuery)
#include "tst_ServerQuery.moc"

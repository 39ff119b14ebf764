// The one way both queries reach the server: the URL on the endpoint, the
// action name and the envelope, and how the post ended, through the real
// transport against a loopback server.

#include "LoopbackServer.h"
#include "server/PostReply.h"
#include "server/ServerQuery.h"
#include "server/SoapTransport.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PostReply::Outcome)

namespace {

enum class Server
{
    Answers,
    Stalls,
    Gone,
};

} // namespace

class tst_ServerQuery final : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheQuery_data();
    void sendsTheQuery();
    void tellsHowThePostEnded_data();
    void tellsHowThePostEnded();
};

void tst_ServerQuery::sendsTheQuery_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("rawQuery");

    QTest::newRow("subject") << QString::fromLatin1(ServerQuery::SubjectScript)
                             << QStringLiteral(" IT000000000001")
                             << QStringLiteral("p=%20IT000000000001&u=socio&s=se%20greta");
    QTest::newRow("login") << QString::fromLatin1(ServerQuery::OwnedScript)
                           << QString::fromLatin1(ServerQuery::OwnedQueryCode)
                           << QStringLiteral("p=97047201&u=socio&s=se%20greta");
}

void tst_ServerQuery::sendsTheQuery()
{
    QFETCH(QString, script);
    QFETCH(QString, p);
    QFETCH(QString, rawQuery);

    LoopbackServer server;
    LoopbackServer::Reply reply;
    reply.body = LoopbackServer::soapResponse("EOF<br>");
    server.setReply(reply);
    const ServerQuery::Channel channel{{QStringLiteral("127.0.0.1"), server.port()},
                                       ServerQuery::SoapPost(30000)};

    // p goes as it stands; the credentials lose their outer blanks only.
    const PostReply answer =
        ServerQuery::Send(channel, script.toLatin1().constData(), p,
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
    QCOMPARE(QByteArray::fromStdString(request.body),
             SoapTransport::SerializeEnvelope(SoapTransport::RequestEnvelope()));
}

void tst_ServerQuery::tellsHowThePostEnded_data()
{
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

    QTest::newRow("answer") << int(Server::Answers) << loopback << 200 << soap << Outcome::Answered
                            << QStringLiteral("UTE;Socio<br>");
    QTest::newRow("bare records") << int(Server::Answers) << loopback << 200 << records
                                  << Outcome::Answered << QString::fromLatin1(records);
    // An empty answer and an unreachable server look alike in the window;
    // only the outcome tells them apart.
    QTest::newRow("empty answer") << int(Server::Answers) << loopback << 200 << QByteArray()
                                  << Outcome::Answered << QString();
    QTest::newRow("error page, status not looked at")
        << int(Server::Answers) << loopback << 500 << QByteArray("<p>Errore</p>")
        << Outcome::Answered << QStringLiteral("<p>Errore</p>");
    QTest::newRow("element closed before the result")
        << int(Server::Answers) << loopback << 200
        << QByteArray("<a></a><getcustomersv2Result>UTE;S<br></getcustomersv2Result>")
        << Outcome::UnreadableAnswer << QStringLiteral("Error: ");
    QTest::newRow("nobody listens") << int(Server::Gone) << loopback << 200 << soap
                                    << Outcome::Unreachable << QStringLiteral("Error: 1 - ");
    QTest::newRow("answer stops halfway") << int(Server::Stalls) << loopback << 200 << soap
                                          << Outcome::TimedOut << QStringLiteral("Error: 5 - ");
    QTest::newRow("host that is no host")
        << int(Server::Answers) << QStringLiteral("bad host") << 200 << soap << Outcome::InvalidUrl
        << QStringLiteral("Error: 1001 - ");
}

void tst_ServerQuery::tellsHowThePostEnded()
{
    QFETCH(int, server);
    QFETCH(QString, host);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(PostReply::Outcome, outcome);
    QFETCH(QString, text);

    auto loopback = std::make_unique<LoopbackServer>();
    LoopbackServer::Reply reply;
    reply.status = status;
    reply.body = body.toStdString();
    reply.stall = server == int(Server::Stalls);
    loopback->setReply(reply);
    const ServerQuery::Channel channel{{host, loopback->port()}, ServerQuery::SoapPost(500)};
    if (server == int(Server::Gone))
        loopback.reset();

    const PostReply answer = ServerQuery::Send(
        channel, ServerQuery::OwnedScript, QString::fromLatin1(ServerQuery::OwnedQueryCode), {});
    QCOMPARE(answer.outcome, outcome);
    QCOMPARE(answer.answered(), outcome == PostReply::Outcome::Answered);
    QVERIFY2(answer.text.startsWith(text), qPrintable(answer.text));
    if (text.isEmpty())
        QCOMPARE(answer.text, text);
    // What the window reads is the transport's text, whatever the outcome.
    if (!answer.answered())
        QVERIFY(!answer.text.contains(QLatin1String("<br>")));
}

QTEST_GUILESS_MAIN(tst_ServerQuery)
#include "tst_ServerQuery.moc"

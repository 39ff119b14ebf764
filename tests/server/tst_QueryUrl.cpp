#include "LoopbackServer.h"
#include "server/QueryUrl.h"
#include "server/ServerEndpoint.h"
#include "server/ServerQuery.h"
#include "server/SoapTransport.h"

#include <QTest>

class TestQueryUrl final : public QObject
{
    Q_OBJECT

private slots:
    void builtInEndpoint();
    void trimsBlanksOnly_data();
    void trimsBlanksOnly();
    void serverDecodesWhatWasTyped_data();
    void serverDecodesWhatWasTyped();
};

void TestQueryUrl::builtInEndpoint()
{
    const ServerEndpoint endpoint = ServerEndpoint::builtIn();
    QVERIFY(!endpoint.host.isEmpty());
    QCOMPARE(endpoint.port, quint16(8080));
    // baseUrl is scheme, host and port with no trailing slash, so Build must add the script path
    // itself.
    QCOMPARE(endpoint.baseUrl(), QStringLiteral("http://") + endpoint.host + ":8080");
    // The expected string fixes the parameter order as p, u, s. It also shows that the query code
    // goes into p and that plain credentials go in unchanged.
    QCOMPARE(QueryUrl::Build(endpoint, ServerQuery::OwnedScript, ServerQuery::OwnedQueryCode, "ab",
                             "cd"),
             endpoint.baseUrl() + "/_lg1024p.php?p=97047201&u=ab&s=cd");
}

// Only the space character counts as a blank, and only at the two ends. Tabs and U+00A0 are kept
// even at the ends.
void TestQueryUrl::trimsBlanksOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("both ends") << "  ab "
                               << "ab";
    QTest::newRow("inner blank kept") << " a b "
                                      << "a b";
    // "\tab\t " loses only its last space. Trimming stops at the tab, the first character from
    // that end that is not a space.
    QTest::newRow("tab kept") << "\tab\t "
                              << "\tab\t";
    QTest::newRow("no-break space kept")
        << QStringLiteral("\u00a0ab") << QStringLiteral("\u00a0ab");
}

void TestQueryUrl::trimsBlanksOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QueryUrl::TrimBlanks(text), expected);
}

void TestQueryUrl::serverDecodesWhatWasTyped_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("p");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPassword");

    QTest::newRow("plain") << ServerQuery::SubjectScript << "IT001234567890"
                           << "ab"
                           << "cd"
                           << "ab"
                           << "cd";
    QTest::newRow("user trimmed, inner blank of password kept")
        << ServerQuery::SubjectScript << "IT001234567890"
        << "  ab "
        << " c d "
        << "ab"
        << "c d";
    // The test compares the server's p with this column itself, so " it 12 " must arrive with its
    // blanks. Build does not trim p.
    QTest::newRow("p not trimmed") << ServerQuery::SubjectScript << " it 12 "
                                   << "ab"
                                   << "cd"
                                   << "ab"
                                   << "cd";
    // The password holds the query separators & and =, plus '+', '#', '%' and a space. For the row
    // to pass, Build must escape each of them so that none splits the query, ends it or changes a
    // character.
    QTest::newRow("separators and escapes in password") << ServerQuery::SubjectScript << "IT1"
                                                        << "ab"
                                                        << "a&b=c+d#e%f g"
                                                        << "ab"
                                                        << "a&b=c+d#e%f g";
    QTest::newRow("tab kept") << ServerQuery::OwnedScript << ServerQuery::OwnedQueryCode << "\tab"
                              << "x\t"
                              << "\tab"
                              << "x\t";
    // The non-ASCII letters must travel as UTF-8 escapes. The '?' and '/' in the password must not
    // be read as delimiters.
    QTest::newRow("accented letters as UTF-8")
        << ServerQuery::OwnedScript << ServerQuery::OwnedQueryCode << QStringLiteral("caff\u00e8")
        << QStringLiteral("\u20ac?/") << QStringLiteral("caff\u00e8") << QStringLiteral("\u20ac?/");
}

void TestQueryUrl::serverDecodesWhatWasTyped()
{
    QFETCH(QString, script);
    QFETCH(QString, p);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPassword);

    LoopbackServer server;
    // A default Reply is enough, since only the request the server received is checked.
    server.setReply(LoopbackServer::Reply());
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = server.port();

    // The test trims the credentials before Build, as a caller does, because Build takes the
    // values as given.
    const QString url = QueryUrl::Build(endpoint, script, p, QueryUrl::TrimBlanks(user),
                                        QueryUrl::TrimBlanks(password));
    SoapTransport transport;
    const QString result = transport.PostSoapRequest(url, QStringLiteral("getcustomersv2"),
                                                     SoapTransport::RequestEnvelope());
    // The transport reports failure as text beginning "Error: " and not as an exception, so this
    // prefix is the only sign that the post failed.
    QVERIFY2(!result.startsWith(QLatin1String("Error: ")), qPrintable(result));

    const LoopbackServer::Request request = server.lastRequest();
    QCOMPARE(QString::fromStdString(request.path), script);
    // Exactly three parameters, in order, and each arrives as it was typed.
    QCOMPARE(request.params.size(), size_t(3));
    // Looking a parameter up by name cannot show its position. A raw query that begins with "p="
    // is what pins p as the first of the three.
    QVERIFY(QString::fromStdString(request.rawQuery).startsWith("p="));
    // A count of one for each name rules out a duplicate parameter hiding behind the size of
    // three.
    QCOMPARE(request.params.count("p"), size_t(1));
    QCOMPARE(request.params.count("u"), size_t(1));
    QCOMPARE(request.params.count("s"), size_t(1));
    QCOMPARE(QString::fromStdString(request.params.find("p")->second), p);
    QCOMPARE(QString::fromStdString(request.params.find("u")->second), expectedUser);
    QCOMPARE(QString::fromStdString(request.params.find("s")->second), expectedPassword);
}

QTEST_GUILESS_MAIN(TestQueryUrl)
#include "tst_QueryUrl.moc"

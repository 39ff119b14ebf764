/*
 * Tests SoapTransport against a LoopbackServer that init creates before each test row and cleanup
 * destroys after it. PostSoapRequest posts an envelope to a URL under an action name and returns
 * text. That text is the content cut from the result element, the whole body when no cut applies,
 * or "Error: <code> - ..." on failure. The tests cover the cut rules, charset decoding, the method
 * and headers, the body bytes that SerializeEnvelope writes, and the error codes for refused,
 * silent and invalid requests. FirstElementInFixedOrder lets the body be compared byte for byte
 * whatever order the root element's attributes come out in.
 */
#include "LoopbackServer.h"
#include "server/SoapTransport.h"

#include <QDomDocument>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

#include <memory>

namespace {

// The loopback server's reply and request fields are std::string, so byte arrays are converted
// here.
std::string Bytes(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The request body both queries send, as the server receives it: the fixed
// envelope written again by the XML document, on one line after the
// declaration, empty elements closed in place.
const QByteArray WrittenRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><getcustomersv2 xmlns=\"urn:wsquorlin:wsquorlin\">"
    "<AccessID xmlns=\"\">QMxvRt$72</AccessID>"
    "<FilterCustomerCode xmlns=\"\"/><FilterGroupCode xmlns=\"\"/>"
    "<FilterCustCodeExt xmlns=\"\"/><FilterCustCodeExtType xmlns=\"\"/>"
    "<FilterFirstName xmlns=\"\"/><FilterLastName xmlns=\"\"/><FilterZipCode xmlns=\"\"/>"
    "<FilterCity xmlns=\"\"/><FilterDateOfBirth xmlns=\"\">0001-01-01</FilterDateOfBirth>"
    "<MaxRows xmlns=\"\">10</MaxRows></getcustomersv2></soap:Body></soap:Envelope>";

// The document keeps an element's attributes in a hash, so the envelope's
// three namespace declarations come out in an order that changes from one
// run to the next; XML gives that order no meaning. This puts the first
// element's attributes in alphabetical order and leaves every other byte
// as it is, for a comparison byte for byte.
QByteArray FirstElementInFixedOrder(const QByteArray& body)
{
    // Searching for '<' from the "?>" of the declaration skips the declaration; with no
    // declaration the search starts at 0.
    const qsizetype declarationEnd = body.indexOf("?>");
    const qsizetype open = body.indexOf('<', declarationEnd < 0 ? 0 : declarationEnd);
    const qsizetype nameEnd = open < 0 ? -1 : body.indexOf(' ', open);
    const qsizetype close = open < 0 ? -1 : body.indexOf('>', open);
    // If the first element has no attributes, the first space lies after its '>', so nameEnd >
    // close and the body is returned unchanged. An empty body gives -1 here and also comes back as
    // it is.
    if (nameEnd < 0 || close < 0 || nameEnd > close)
        return body;
    QList<QByteArray> attributes;
    // Splitting at ' ' keeps each attribute whole only while no value holds a space, which is true
    // of the three namespace declarations here.
    for (QByteArray attribute : body.mid(nameEnd + 1, close - nameEnd - 1).split(' '))
        attributes << attribute;
    // Sorting by bytes orders them xmlns:soap, xmlns:xsd, xmlns:xsi, because 's' < 'x' and 'd' <
    // 'i'.
    std::sort(attributes.begin(), attributes.end());
    QByteArray fixed = body.left(nameEnd + 1);
    for (qsizetype i = 0; i < attributes.size(); ++i)
        fixed += (i ? " " : "") + attributes[i];
    // mid(close) starts at the '>' itself, so the tag is closed again and every later byte is
    // kept.
    return fixed + body.mid(close);
}

} // namespace

class TestSoapTransport final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LoopbackServer> m_server;

    // The port is substituted first and the path second, so the default URL is the loopback host,
    // the server's port and this query path.
    QString url(const char* path = "/_lg1024.php?p=IT1&u=a&s=b") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path);
    }

    QString post(SoapTransport& transport)
    {
        return transport.PostSoapRequest(url(), QStringLiteral("getcustomersv2"),
                                         SoapTransport::RequestEnvelope());
    }

private slots:
    // QTest calls init before each data row as well, so every row has its own server and port, and
    // requests() holds only that row's posts.
    void init() { m_server = std::make_unique<LoopbackServer>(); }
    void cleanup() { m_server.reset(); }

    void cutsTheAnswer_data();
    void cutsTheAnswer();
    void decodesByCharset_data();
    void decodesByCharset();
    void sendsHeadersAndMethod();
    void bodyIsTheEnvelopeAsXml();
    void envelopeIsWhatTheDocumentWrites_data();
    void envelopeIsWhatTheDocumentWrites();
    void refusedConnectionGivesErrorText();
    void silentServerGivesErrorText_data();
    void silentServerGivesErrorText();
    void invalidUrlIsNotSent();
};

// The bytes sent for an envelope are written out here in full (the first
// element's attributes in any order); read back, they are the same document
// as the envelope. An envelope that is not XML sends nothing.
void TestSoapTransport::envelopeIsWhatTheDocumentWrites_data()
{
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QByteArray>("expected"); // the body that goes out
    const QString fixed = SoapTransport::RequestEnvelope();
    QTest::newRow("fixed request") << fixed << true << WrittenRequest;
    // Only MaxRows' text changes. The same replacement in the expected bytes shows that the
    // serializer carries content through untouched.
    QTest::newRow("other envelope")
        << QString(fixed).replace(QStringLiteral(">10<"), QStringLiteral(">20<")) << true
        << QByteArray(WrittenRequest).replace(">10<", ">20<");
    // Dropping the last three characters cuts into the closing tag, so the text is no longer
    // well-formed.
    QTest::newRow("not XML") << fixed.left(fixed.size() - 3) << false << QByteArray();
}

void TestSoapTransport::envelopeIsWhatTheDocumentWrites()
{
    QFETCH(QString, envelope);
    QFETCH(bool, wellFormed);
    QFETCH(QByteArray, expected);

    const QByteArray sent = SoapTransport::SerializeEnvelope(envelope);
    // This comparison runs before the wellFormed branch. For the "not XML" row, the empty expected
    // bytes therefore require an empty body, since FirstElementInFixedOrder returns empty input
    // unchanged.
    QCOMPARE(FirstElementInFixedOrder(sent), FirstElementInFixedOrder(expected));
    QDomDocument written;
    // The row's wellFormed flag is checked against QDomDocument itself, parsing with namespace
    // processing off.
    QCOMPARE(written.setContent(envelope, false), wellFormed);
    if (!wellFormed) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QDomDocument reread;
    QVERIFY(reread.setContent(sent, false));
    // The declaration names the encoding in its own spelling; the rest must
    // be the same document.
    const auto afterDeclaration = [](const QDomDocument& document) {
        // An indent of -1 writes the document without added line breaks or indentation, so the two
        // outputs compare as flat text.
        const QByteArray text = document.toByteArray(-1);
        return text.mid(text.indexOf("?>") + 2);
    };
    QCOMPARE(afterDeclaration(reread), afterDeclaration(written));
}

void TestSoapTransport::cutsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<QString>("expected");

    const QByteArray records = "PAR;1;IT;001<br>EOF<br>";
    // Together these rows fix the cut. With no "</" or no "Result>", the body comes back whole.
    // When the first "Result>" ends before the first "</", the text between them is returned. When
    // a "</" comes first, the answer is Error: 1002.
    QTest::newRow("result element")
        << QByteArray(LoopbackServer::soapResponse("ABC").c_str()) << 200 << 0 << "ABC";
    QTest::newRow("records in result")
        << QByteArray(LoopbackServer::soapResponse(Bytes(records)).c_str()) << 200 << 0
        << QString::fromLatin1(records);
    QTest::newRow("empty result element")
        << QByteArray(LoopbackServer::soapResponse("").c_str()) << 200 << 0 << "";
    QTest::newRow("bare records") << records << 200 << 0 << QString::fromLatin1(records);
    QTest::newRow("no Result> but a close tag") << QByteArray("<html><body>Not here</body></html>")
                                                << 200 << 0 << "<html><body>Not here</body></html>";
    QTest::newRow("Result> without close tag")
        << QByteArray("<xResult>ABC") << 200 << 0 << "<xResult>ABC";
    QTest::newRow("empty answer") << QByteArray() << 200 << 0 << "";
    QTest::newRow("element closed before Result>")
        << QByteArray("<a><b>1</b><xResult>ABC</xResult></a>") << 200 << 0 << "Error: 1002";
    // With an attribute, the opening tag does not end in "Result>"; the first "Result>" is inside
    // the closing tag, after a "</", so the answer is Error: 1002.
    QTest::newRow("result element with attributes")
        << QByteArray("<r><xResult type=\"s\">ABC</xResult></r>") << 200 << 0 << "Error: 1002";
    // The status is not looked at: a 500 page is still cut and a 404 page comes back whole.
    QTest::newRow("server error page still cut")
        << QByteArray(LoopbackServer::soapResponse("oops").c_str()) << 500 << 0 << "oops";
    QTest::newRow("not found page returned whole")
        << QByteArray("<h1>404</h1>") << 404 << 0 << "<h1>404</h1>";

    // Positions beyond 32,767 are cut by the same rules.
    const QByteArray filler(34990, 'x');
    QTest::newRow("40000 chars, first </ at 35000, Result> before")
        << "<aResult>" + filler + "</aResult>" + QByteArray(4990, 'y') << 200 << 0
        << QString::fromLatin1(filler);
    QTest::newRow("40000 chars, first </ at 35000, no Result>")
        << filler + "</a>" + QByteArray(5006, 'y') << 200 << 0
        << QString::fromLatin1(filler + "</a>" + QByteArray(5006, 'y'));
    const std::string longRecords(40000, 'r');
    QTest::newRow("result text longer than 32767")
        << QByteArray(LoopbackServer::soapResponse(longRecords).c_str()) << 200 << 0
        << QString::fromStdString(longRecords);
    // With chunkBytes of 997, the body arrives in many pieces, and the cut must still be made on
    // the whole body.
    QTest::newRow("long result in small chunks")
        << QByteArray(LoopbackServer::soapResponse(longRecords).c_str()) << 200 << 997
        << QString::fromStdString(longRecords);
}

void TestSoapTransport::cutsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(int, chunkBytes);
    QFETCH(QString, expected);

    LoopbackServer::Reply reply;
    reply.status = status;
    reply.body = Bytes(answer);
    reply.chunkBytes = chunkBytes;
    m_server->setReply(reply);

    SoapTransport transport;
    const QString result = post(transport);
    // Error rows fix only the code, because the text after " - " varies.
    if (expected.startsWith(QLatin1String("Error: "))) {
        QVERIFY2(result.startsWith(expected + QLatin1String(" - ")), qPrintable(result));
    } else {
        // Comparing sizes first reports a length difference plainly before the comparison of the
        // full long strings.
        QCOMPARE(result.size(), expected.size());
        QCOMPARE(result, expected);
    }
}

void TestSoapTransport::decodesByCharset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");

    const QString italian = QStringLiteral("Citt\u00e0 \u20ac");
    QTest::newRow("utf-8 header") << italian.toUtf8() << QByteArray("text/xml; charset=utf-8")
                                  << italian;
    QTest::newRow("quoted upper-case charset")
        << italian.toUtf8() << QByteArray("text/xml; Charset=\"UTF-8\"") << italian;
    // A latin1 label is read as windows-1252, which is why 0x80 gives the euro sign. The charset
    // name and value are matched without regard to case, and quotes around the value are dropped.
    QTest::newRow("latin1 header means windows-1252")
        << QByteArray("Citt\xe0 \x80") << QByteArray("text/html; charset=ISO-8859-1") << italian;
    QTest::newRow("windows-1252 header")
        << QByteArray("\x93q\x94 \x9f") << QByteArray("text/plain; charset=windows-1252")
        << QStringLiteral("\u201cq\u201d \u0178");
    QTest::newRow("no header, valid utf-8") << italian.toUtf8() << QByteArray() << italian;
    // With no charset, the bytes are read as UTF-8 if they are valid UTF-8 and as windows-1252 if
    // they are not.
    QTest::newRow("no charset, windows-1252 bytes")
        << QByteArray("Citt\xe0 \x80") << QByteArray("text/xml") << italian;
    QTest::newRow("no header, windows-1252 bytes")
        << QByteArray("Citt\xe0 \x80") << QByteArray() << italian;
    // The explicit length of 4 keeps the zero bytes that would otherwise end the literal.
    QTest::newRow("utf-16le header")
        << QByteArray("C\0\xe0\0", 4) << QByteArray("text/plain; charset=utf-16le")
        << QStringLiteral("C\u00e0");
}

void TestSoapTransport::decodesByCharset()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);

    LoopbackServer::Reply reply;
    reply.contentType = Bytes(contentType);
    reply.body = Bytes(bytes);
    m_server->setReply(reply);

    SoapTransport transport;
    QCOMPARE(post(transport), expected);
}

void TestSoapTransport::sendsHeadersAndMethod()
{
    LoopbackServer::Reply reply;
    reply.body = LoopbackServer::soapResponse("EOF<br>");
    m_server->setReply(reply);

    SoapTransport transport;
    QCOMPARE(post(transport), QStringLiteral("EOF<br>"));

    const auto requests = m_server->requests();
    QCOMPARE(requests.size(), size_t(1));
    const LoopbackServer::Request& request = requests.front();
    QCOMPARE(request.method, std::string("POST"));
    // The URL's path and query arrive apart and unchanged, and each header is sent exactly once.
    QCOMPARE(request.path, std::string("/_lg1024.php"));
    QCOMPARE(request.rawQuery, std::string("p=IT1&u=a&s=b"));
    QCOMPARE(request.headers.count("Content-Type"), size_t(1));
    QCOMPARE(request.headers.find("Content-Type")->second, std::string("text/xml; charset=utf-8"));
    QCOMPARE(request.headers.count("SOAPAction"), size_t(1));
    QCOMPARE(request.headers.find("SOAPAction")->second, std::string("getcustomersv2"));
}

void TestSoapTransport::bodyIsTheEnvelopeAsXml()
{
    // The reply does not matter here, so the result of the post is ignored and only the request
    // body is read.
    m_server->setReply(LoopbackServer::Reply());
    SoapTransport transport;
    post(transport);

    const QByteArray body = QByteArray::fromStdString(m_server->lastRequest().body);
    QCOMPARE(FirstElementInFixedOrder(body), FirstElementInFixedOrder(WrittenRequest));

    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    const QString service = QStringLiteral("urn:wsquorlin:wsquorlin");
    struct Element
    {
        QString ns;
        QString name;
        QString text;
    };
    // Every element with its namespace and its text, in document order.
    const QList<Element> expected = {
        {soap, "Envelope", ""},
        {soap, "Body", ""},
        {service, "getcustomersv2", ""},
        {"", "AccessID", "QMxvRt$72"},
        {"", "FilterCustomerCode", ""},
        {"", "FilterGroupCode", ""},
        {"", "FilterCustCodeExt", ""},
        {"", "FilterCustCodeExtType", ""},
        {"", "FilterFirstName", ""},
        {"", "FilterLastName", ""},
        {"", "FilterZipCode", ""},
        {"", "FilterCity", ""},
        {"", "FilterDateOfBirth", "0001-01-01"},
        {"", "MaxRows", "10"},
    };

    // Text is added to the element that started last, which gives each leaf its own text because
    // only leaves carry text in this envelope.
    QXmlStreamReader xml(body);
    QList<Element> found;
    QStringList namespaceDeclarations;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            found.append({xml.namespaceUri().toString(), xml.name().toString(), QString()});
            for (const auto& declaration : xml.namespaceDeclarations())
                namespaceDeclarations << declaration.prefix().toString() + "=" +
                                             declaration.namespaceUri().toString();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Non-blank text before the first element would be a malformed body.
            QVERIFY(!found.isEmpty());
            found.last().text += xml.text();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(found.at(i).ns, expected.at(i).ns);
        QCOMPARE(found.at(i).name, expected.at(i).name);
        QCOMPARE(found.at(i).text, expected.at(i).text);
    }
    // No element uses the xsi or xsd namespace, so their declarations can be checked only through
    // namespaceDeclarations; the soap namespace is checked through the elements.
    QVERIFY(namespaceDeclarations.contains("xsi=http://www.w3.org/2001/XMLSchema-instance"));
    QVERIFY(namespaceDeclarations.contains("xsd=http://www.w3.org/2001/XMLSchema"));
}

void TestSoapTransport::refusedConnectionGivesErrorText()
{
    // url() reads the server's port, so the address must be taken before the server is destroyed.
    const QString address = url();
    m_server.reset(); // nobody listens on that port any more

    SoapTransport transport;
    const QString result = transport.PostSoapRequest(address, QStringLiteral("getcustomersv2"),
                                                     SoapTransport::RequestEnvelope());
    QVERIFY2(result.startsWith(QLatin1String("Error: 1 - ")), qPrintable(result));
    // The error text holds no "<br>", so it cannot be read as records.
    QVERIFY(!result.contains(QLatin1String("<br>")));
}

void TestSoapTransport::silentServerGivesErrorText_data()
{
    QTest::addColumn<bool>("stall");
    QTest::addColumn<int>("delayMs");

    // A 10000 ms delay with no data, or a reply that stops partway, must both end as Error: 5 once
    // the transport built with 300 gives up.
    QTest::newRow("no answer at all") << false << 10000;
    QTest::newRow("answer stops halfway") << true << 0;
}

void TestSoapTransport::silentServerGivesErrorText()
{
    QFETCH(bool, stall);
    QFETCH(int, delayMs);

    LoopbackServer::Reply reply;
    reply.body = LoopbackServer::soapResponse(std::string(4000, 'r'));
    reply.stall = stall;
    reply.delayMs = delayMs;
    m_server->setReply(reply);

    SoapTransport transport(300);
    const QString result = post(transport);
    QVERIFY2(result.startsWith(QLatin1String("Error: 5 - ")), qPrintable(result));
}

void TestSoapTransport::invalidUrlIsNotSent()
{
    SoapTransport transport;
    // The extra colon after the port and the space in the path make the URL invalid. It must be
    // rejected before any connection is made, so the server records no request.
    const QString result = transport.PostSoapRequest(
        QStringLiteral("http://127.0.0.1:%1:/x y").arg(m_server->port()),
        QStringLiteral("getcustomersv2"), SoapTransport::RequestEnvelope());
    QVERIFY2(result.startsWith(QLatin1String("Error: 1001 - ")), qPrintable(result));
    QVERIFY(m_server->requests().empty());
}

QTEST_GUILESS_MAIN(TestSoapTransport)
#include "tst_SoapTransport.moc"

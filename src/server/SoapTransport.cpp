#include "SoapTransport.h"

#include <QDomDocument>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {

// Failures of our own, numbered above every QNetworkReply::NetworkError so
// that an error text names its cause unambiguously.
constexpr int InvalidUrlError = 1001;
constexpr int ResultBeforeOpenError = 1002;

QString ErrorText(int number, const QString& description)
{
    return QStringLiteral("Error: ") + QString::number(number) + QStringLiteral(" - ") +
           description;
}

// What Windows-1252 puts in 0x80..0x9F; the five holes map to the C1 control
// of the same value, as Windows itself does. Every other byte is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? Cp1252High[byte - 0x80] : char16_t(byte);
    }
    return text;
}

QByteArray CharsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

PostReply::Outcome OutcomeOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return PostReply::Outcome::Unreachable;
    // The idle limit cancels the request: nothing else here cancels one.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ProxyTimeoutError:
        return PostReply::Outcome::TimedOut;
    default:
        return PostReply::Outcome::NetworkError;
    }
}

// True when an error only reports the HTTP status of an answer that did
// arrive whole: the body then goes to the cutting like any other answer.
bool IsHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 201 && code < 300) || (code >= 401 && code < 500);
}

} // namespace

SoapTransport::SoapTransport(int idleTimeoutMs) : m_idleTimeoutMs(idleTimeoutMs) {}

QString SoapTransport::RequestEnvelope()
{
    static const char* const pieces[] = {
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
        R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
        R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema">)",
        "<soap:Body>",
        R"(<getcustomersv2 xmlns="urn:wsquorlin:wsquorlin">)",
        R"(<AccessID xmlns="">QMxvRt$72</AccessID>)",
        R"(<FilterCustomerCode xmlns=""></FilterCustomerCode>)",
        R"(<FilterGroupCode xmlns="" />)",
        R"(<FilterCustCodeExt xmlns="" />)",
        R"(<FilterCustCodeExtType xmlns="" />)",
        R"(<FilterFirstName xmlns="" />)",
        R"(<FilterLastName xmlns="" />)",
        R"(<FilterZipCode xmlns="" />)",
        R"(<FilterCity xmlns="" />)",
        R"(<FilterDateOfBirth xmlns="">0001-01-01</FilterDateOfBirth>)",
        R"(<MaxRows xmlns="">10</MaxRows>)",
        "</getcustomersv2>",
        "</soap:Body>",
        "</soap:Envelope>",
    };
    // The same text for every query: joined once, shared after that.
    static const QString envelope = [] {
        QString joined;
        for (const char* piece : pieces) {
            if (!joined.isEmpty())
                joined += QStringLiteral("\r\n");
            joined += QLatin1String(piece);
        }
        return joined;
    }();
    return envelope;
}

QByteArray SoapTransport::SerializeEnvelope(const QString& envelope)
{
    // Loaded without namespace processing so that every xmlns declaration
    // stays an attribute and is written back exactly where it stood.
    QDomDocument document;
    if (!document.setContent(envelope, false))
        return {};
    // The declaration is written for the stream's encoding: taking it from
    // the document would make Qt parse the old declaration with a regular
    // expression, which pulls half a megabyte of pattern code into every
    // query for nothing.
    QByteArray body;
    QTextStream stream(&body);
    stream.setEncoding(QStringConverter::Utf8);
    document.save(stream, -1, QDomNode::EncodingFromTextStream);
    stream.flush();
    return body;
}

QString SoapTransport::CutResult(QString answer, bool* unreadable)
{
    static const QString resultTag = QStringLiteral("Result>");
    static const QString closeTag = QStringLiteral("</");
    const qsizetype result = answer.indexOf(resultTag);
    const qsizetype close = answer.indexOf(closeTag);
    if (result < 0 || close < 0)
        return answer;
    const qsizetype start = result + resultTag.size();
    if (close < start) {
        if (unreadable)
            *unreadable = true;
        return ErrorText(ResultBeforeOpenError,
                         QStringLiteral("Invalid argument: the answer closes an element before "
                                        "its result element opens"));
    }
    // In place: the answer of a full pedigree is a few hundred kilobytes,
    // and a copy of it would only raise the peak.
    answer.truncate(close);
    answer.remove(0, start);
    return answer;
}

QString SoapTransport::DecodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = CharsetOf(contentType);
    if (charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(body);
    // Servers that say Latin-1 usually mean Windows-1252; the two agree on
    // every byte outside 0x80..0x9F, where Latin-1 has only control codes.
    if (charset == "iso-8859-1" || charset == "iso8859-1" || charset == "latin1" ||
        charset == "latin-1" || charset == "windows-1252" || charset == "cp1252" ||
        charset == "us-ascii" || charset == "ascii")
        return DecodeCp1252(body);
    if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        const auto encoding = charset == "utf-16le"   ? QStringConverter::Utf16LE
                              : charset == "utf-16be" ? QStringConverter::Utf16BE
                                                      : QStringConverter::Utf16;
        QStringDecoder decoder(encoding);
        return decoder.decode(body);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return DecodeCp1252(body);
}

QString SoapTransport::PostSoapRequest(const QString& url, const QString& action,
                                       const QString& envelope)
{
    return post(url, action, envelope).text;
}

QNetworkReply* SoapTransport::start(QNetworkAccessManager& manager, const QString& url,
                                    const QString& action, const QString& envelope,
                                    PostReply* refused) const
{
    const QUrl target(url);
    if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
        *refused = {PostReply::Outcome::InvalidUrl,
                    ErrorText(InvalidUrlError, QStringLiteral("Invalid URL: ") + url)};
        return nullptr;
    }

    const QByteArray body = SerializeEnvelope(envelope);

    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", action.toUtf8());
    // An idle limit, not a total one: a long answer that keeps arriving is
    // never cut short, a server that stops sending is.
    request.setTransferTimeout(m_idleTimeoutMs);
    return manager.post(request, body);
}

PostReply SoapTransport::Finish(QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    PostReply result;
    if (error == QNetworkReply::NoError || (answered && IsHttpStatusError(error))) {
        const QByteArray contentType = reply.rawHeader("Content-Type");
        bool unreadable = false;
        result.text = CutResult(DecodeBody(reply.readAll(), contentType), &unreadable);
        if (unreadable)
            result.outcome = PostReply::Outcome::UnreadableAnswer;
    } else {
        result.outcome = OutcomeOf(error);
        result.text = ErrorText(int(error), reply.errorString());
    }
    return result;
}

PostReply SoapTransport::post(const QString& url, const QString& action, const QString& envelope)
{
    QNetworkAccessManager manager;
    PostReply refused;
    QNetworkReply* reply = start(manager, url, action, envelope, &refused);
    if (!reply)
        return refused;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    PostReply result = Finish(*reply);
    delete reply;
    return result;
}

void SoapTransport::postAsync(const QString& url, const QString& action, const QString& envelope,
                              QObject* context, std::function<void(const PostReply&)> done)
{
    // One manager for all of a context's requests, owned by it: a run of
    // requests keeps its connection to the server, and a request nobody
    // waits for any more goes with the context.
    static const QString managerName = QStringLiteral("SoapTransportManager");
    auto* manager =
        context->findChild<QNetworkAccessManager*>(managerName, Qt::FindDirectChildrenOnly);
    if (!manager) {
        manager = new QNetworkAccessManager(context);
        manager->setObjectName(managerName);
    }
    PostReply refused;
    QNetworkReply* reply = start(*manager, url, action, envelope, &refused);
    if (!reply) {
        QTimer::singleShot(0, manager, [refused, done = std::move(done)] { done(refused); });
        return;
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        const PostReply result = Finish(*reply);
        // done may start the next request or drop the context: the reply
        // goes once this returns.
        reply->deleteLater();
        done(result);
    });
}

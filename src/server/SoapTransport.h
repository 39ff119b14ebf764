#pragma once

#include "PostReply.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// Posts one query to the herd-book server and returns the text of the
// answer's result element, the whole answer, or "Error: N - description".
// PostSoapRequest and post are synchronous: the event loop keeps running for
// repaints but user input is held back, so no other handler can run
// meanwhile. postAsync sends the same request and returns at once.
class SoapTransport final
{
public:
    static constexpr int DefaultTimeoutMs = 60000;

    explicit SoapTransport(int idleTimeoutMs = DefaultTimeoutMs);

    QString PostSoapRequest(const QString& url, const QString& action, const QString& envelope);
    // The same post, with how it ended: PostSoapRequest's text and its outcome.
    PostReply post(const QString& url, const QString& action, const QString& envelope);

    // The same post without waiting: done gets the same reply later, from the
    // event loop, while user input goes on (never before postAsync has
    // returned, even for a URL that cannot be sent). The request belongs to
    // context: destroying context drops it, and done is never called.
    void postAsync(const QString& url, const QString& action, const QString& envelope,
                   QObject* context, std::function<void(const PostReply&)> done);

    // The fixed request envelope that both queries send.
    static QString RequestEnvelope();
    // The body that goes on the wire: the envelope loaded into an XML
    // document and serialised again.
    static QByteArray SerializeEnvelope(const QString& envelope);
    // The text between the first "Result>" and the first "</" of the answer,
    // the whole answer when either is missing, or an error text (and
    // *unreadable set) when the answer closes an element before its result.
    static QString CutResult(QString answer, bool* unreadable = nullptr);
    // The answer's bytes as text: the charset of the Content-Type header, else
    // UTF-8 where valid, else Windows-1252.
    static QString DecodeBody(const QByteArray& body, const QByteArray& contentType);

private:
    // The request on its way, or nullptr with *refused set for a URL that
    // cannot be sent.
    QNetworkReply* start(QNetworkAccessManager& manager, const QString& url, const QString& action,
                         const QString& envelope, PostReply* refused) const;
    // How a finished request ended, and its text.
    static PostReply Finish(QNetworkReply& reply);

    int m_idleTimeoutMs;
};

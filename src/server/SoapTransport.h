#pragma once

#include "PostReply.h"

#include <QByteArray>
#include <QString>

// Posts one query to the herd-book server and returns the text of the
// answer's result element, the whole answer, or "Error: N - description".
// The call is synchronous: the event loop keeps running for repaints but user
// input is held back, so no other handler can run meanwhile.
class SoapTransport final
{
public:
    static constexpr int DefaultTimeoutMs = 60000;

    explicit SoapTransport(int idleTimeoutMs = DefaultTimeoutMs);

    QString PostSoapRequest(const QString& url, const QString& action, const QString& envelope);
    // The same post, with how it ended: PostSoapRequest's text and its outcome.
    PostReply post(const QString& url, const QString& action, const QString& envelope);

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
    int m_idleTimeoutMs;
};

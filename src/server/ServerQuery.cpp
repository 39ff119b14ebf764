/*
 * Builds each herd-book query URL from a script path, a p value and the member's credentials, and
 * posts it with the fixed action name and request envelope. Send and SendAsync both get their URL
 * from UrlOf, so a waiting and a non-waiting query carry the same request. SoapPost and
 * SoapAsyncPost capture only the idle timeout and make a new SoapTransport for every call.
 */
#include "ServerQuery.h"

#include "QueryUrl.h"
#include "SoapTransport.h"

namespace ServerQuery {

Post SoapPost(int idleTimeoutMs)
{
    // The lambda captures the timeout by value, so the returned Post stays usable after SoapPost
    // returns.
    return [idleTimeoutMs](const QString& url, const QString& action, const QString& envelope) {
        SoapTransport transport(idleTimeoutMs);
        return transport.post(url, action, envelope);
    };
}

namespace {

// User and password are trimmed of blanks here, once for both ways of sending.
QString UrlOf(const ServerEndpoint& endpoint, const char* script, const QString& p,
              const Credentials& credentials)
{
    return QueryUrl::Build(endpoint, QString::fromLatin1(script), p,
                           QueryUrl::TrimBlanks(credentials.user),
                           QueryUrl::TrimBlanks(credentials.password));
}

} // namespace

PostReply Send(const Channel& channel, const char* script, const QString& p,
               const Credentials& credentials)
{
    return channel.post(UrlOf(channel.endpoint, script, p, credentials),
                        QString::fromLatin1(Action), SoapTransport::RequestEnvelope());
}

AsyncPost SoapAsyncPost(int idleTimeoutMs)
{
    return [idleTimeoutMs](const QString& url, const QString& action, const QString& envelope,
                           QObject* context, Done done) {
        SoapTransport transport(idleTimeoutMs);
        // The transport may end right after this call: postAsync's pending work hangs on the
        // context's manager and the reply's connection, which captures the reply and done but not
        // the transport.
        transport.postAsync(url, action, envelope, context, std::move(done));
    };
}

void SendAsync(const AsyncChannel& channel, const char* script, const QString& p,
               const Credentials& credentials, QObject* context, Done done)
{
    channel.post(UrlOf(channel.endpoint, script, p, credentials), QString::fromLatin1(Action),
                 SoapTransport::RequestEnvelope(), context, std::move(done));
}

} // namespace ServerQuery

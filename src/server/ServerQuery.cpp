#include "ServerQuery.h"

#include "QueryUrl.h"
#include "SoapTransport.h"

namespace ServerQuery {

Post SoapPost(int idleTimeoutMs)
{
    return [idleTimeoutMs](const QString& url, const QString& action, const QString& envelope) {
        SoapTransport transport(idleTimeoutMs);
        return transport.post(url, action, envelope);
    };
}

PostReply Send(const Channel& channel, const char* script, const QString& p,
               const Credentials& credentials)
{
    const QString url = QueryUrl::Build(channel.endpoint, QString::fromLatin1(script), p,
                                        QueryUrl::TrimBlanks(credentials.user),
                                        QueryUrl::TrimBlanks(credentials.password));
    return channel.post(url, QString::fromLatin1(Action), SoapTransport::RequestEnvelope());
}

} // namespace ServerQuery

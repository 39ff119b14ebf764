#include "ServerEndpoint.h"

#include <QUrl>

#ifndef BRENVALE_SERVER_HOST
#define BRENVALE_SERVER_HOST "localhost"
#endif

ServerEndpoint ServerEndpoint::builtIn()
{
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral(BRENVALE_SERVER_HOST);
    endpoint.port = 8080;
    return endpoint;
}

QString ServerEndpoint::baseUrl() const
{
    const bool ipv6 = host.contains(QLatin1Char(':'));
    return QStringLiteral("http://") + (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
           QLatin1Char(':') + QString::number(port);
}

QString ServerEndpoint::normalizedHost(const QString& text)
{
    // QUrl leaves the host empty when the text is not one in strict mode.
    QUrl url;
    url.setHost(text, QUrl::StrictMode);
    return url.host(QUrl::FullyEncoded);
}

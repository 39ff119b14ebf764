#include "ServerEndpoint.h"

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
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port);
}

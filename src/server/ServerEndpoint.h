#pragma once

#include <QString>

// Where the herd-book server listens. Members cannot change it: the host is
// fixed when the client is built and the port is always 8080. Tests hand the
// window an endpoint of their own loopback server instead.
struct ServerEndpoint
{
    QString host;
    quint16 port = 8080;

    static ServerEndpoint builtIn();
    // "http://host:port", the base every query URL starts with.
    QString baseUrl() const;
};

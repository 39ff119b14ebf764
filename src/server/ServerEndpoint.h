#pragma once

#include <QString>

// Where the herd-book server listens. The host is fixed when the client is
// built; a member may name another one on the command line for a test server
// or a demonstration. The port is always 8080. Tests hand the window an
// endpoint of their own loopback server instead.
struct ServerEndpoint
{
    QString host;
    quint16 port = 8080;

    static ServerEndpoint builtIn();
    // "http://host:port", the base every query URL starts with; an IPv6
    // address goes in brackets.
    QString baseUrl() const;

    // The host as a URL carries it (a name's accented letters in their ASCII
    // form, an IPv6 address without brackets), or an empty text when text is
    // no host name or address: a port, a path, a scheme, blanks or user
    // information make it none, since only the host may change.
    static QString normalizedHost(const QString& text);
};

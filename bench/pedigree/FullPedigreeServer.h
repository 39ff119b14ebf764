#pragma once

#include "FullPedigree.h"
#include "LoopbackServer.h"

// A loopback server that answers every query with the full pedigree.
inline LoopbackServer& FullPedigreeServer()
{
    static LoopbackServer server;
    static const bool ready = [] {
        const std::string body = LoopbackServer::soapResponse(FullPedigreeAnswer());
        server.setHandler([body](const LoopbackServer::Request&) {
            LoopbackServer::Reply reply;
            reply.body = body;
            return reply;
        });
        return true;
    }();
    (void)ready;
    return server;
}

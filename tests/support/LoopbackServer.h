#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A real HTTP server on 127.0.0.1, on a free port, running in its own thread.
// It records every request and answers with whatever the test asks for.
class LoopbackServer final
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::string rawQuery; // exactly as sent, still percent-encoded
        std::multimap<std::string, std::string> headers;
        std::string body;
        std::multimap<std::string, std::string> params; // decoded by the HTTP library
    };

    struct Reply
    {
        int status = 200;
        std::string contentType = "text/xml; charset=utf-8"; // empty: no Content-Type header
        std::string body;
        int delayMs = 0;    // wait before answering
        bool stall = false; // send the first half of the body, then hang
        int chunkBytes = 0; // > 0: send the body in chunks of this size
    };

    using Handler = std::function<Reply(const Request&)>;

    // How long the constructor waits for the server's loop to run before it
    // gives up with an exception that says so.
    static constexpr int StartBoundMs = 10000;

    // Throws std::runtime_error when the server cannot bind or does not
    // start serving within StartBoundMs.
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const;

    void setReply(const Reply& reply); // every request gets this reply
    void setHandler(Handler handler);  // or this function decides

    std::vector<Request> requests() const;
    Request lastRequest() const;
    void clearRequests();

    // A SOAP 1.1 response whose result element holds the given text.
    static std::string soapResponse(const std::string& resultText);

    // Polls ready until it holds, for boundMs at most; true when it held.
    static bool waitUntil(const std::function<bool()>& ready, int boundMs);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

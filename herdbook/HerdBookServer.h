#pragma once

#include "LoginThrottle.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace herdbook {

struct ServerOptions
{
    std::string databasePath;
    std::string address = "127.0.0.1"; // IPv4 or IPv6, numeric
    int port = 8080;                   // 0: any free port
    int threads = 16;                  // workers answering queries; a connection holds none
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t maxTargetBytes = 2048; // path and query string
    std::size_t maxHeaderFields = 64;
    // A request head must fit in a connection's memory: beyond it, 431.
    std::size_t connectionMemoryBytes = 32 * 1024;
    unsigned maxConnections = 1000;
    unsigned maxConnectionsPerAddress = 32;
    // From a connection's opening, or from the end of its previous answer,
    // until its next request is complete (head and body), in total.
    std::chrono::milliseconds requestDeadline{5000};
    // A client that neither sends nor reads for this long is dropped.
    unsigned idleSeconds = 10;
    // Full password checks at once; 0: one per core.
    unsigned passwordChecks = 0;
    LoginThrottle::Policy loginThrottle;
    // Where the log lines go (failed logins, a replaced book, failures);
    // standard error when empty. Called from several threads, one line at a
    // time, without its line end.
    std::function<void(const std::string&)> log;
};

// The herd book's HTTP side: POST "/_lg1024p.php" (login and owned subjects)
// and POST "/_lg1024.php" (one subject's pedigree), each answering a SOAP
// response whose result element holds the records.
//
// Connections are handled by libmicrohttpd's event loop, so an open
// connection costs a socket and a bounded piece of memory, never a thread;
// a complete request is handed to a pool of workers and its connection set
// aside (suspended) until the answer is ready.
class HerdBookServer final
{
public:
    // Opens the herd book, every connection the workers will use included;
    // a BookError names the file when it cannot be served.
    explicit HerdBookServer(ServerOptions options);
    ~HerdBookServer();
    HerdBookServer(const HerdBookServer&) = delete;
    HerdBookServer& operator=(const HerdBookServer&) = delete;

    // Opens the listening socket; returns the port. Throws when it cannot.
    // Connections that arrive before run() wait in the socket's queue. A
    // process started as root gives up its privileges between bind() and
    // run(): nothing after bind() needs them.
    int bind();
    // Serves until stop(); blocks the calling thread.
    void run();
    // Safe from any thread; run() returns once every request begun is
    // answered.
    void stop();

    // Full password checks done so far (the rest were remembered).
    std::size_t fullPasswordChecks() const;
    // The most full password checks that ran at once.
    unsigned peakPasswordChecks() const;
    // Connections shut down for not delivering a request in time.
    std::size_t deadlineClosures() const;
    std::size_t openConnections() const;
    // Herd books taken up after being moved onto the path while serving.
    std::size_t bookReplacements() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace herdbook

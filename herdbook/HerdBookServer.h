#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace herdbook {

struct ServerOptions
{
    std::string databasePath;
    std::string address = "127.0.0.1";
    int port = 8080;  // 0: any free port
    int threads = 64; // workers; a keep-alive connection holds one
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t maxTargetBytes = 2048; // path and query string
    int readTimeoutSeconds = 5;
    int keepAliveSeconds = 3;
};

// The herd book's HTTP side: POST "/_lg1024p.php" (login and owned subjects)
// and POST "/_lg1024.php" (one subject's pedigree), each answering a SOAP
// response whose result element holds the records.
class HerdBookServer final
{
public:
    explicit HerdBookServer(ServerOptions options);
    ~HerdBookServer();
    HerdBookServer(const HerdBookServer&) = delete;
    HerdBookServer& operator=(const HerdBookServer&) = delete;

    // Opens the listening socket; returns the port. Throws when it cannot.
    // Connections that arrive before run() wait in the socket's queue.
    int bind();
    // Serves until stop(); blocks the calling thread.
    void run();
    // Safe from any thread; run() returns once the workers are done.
    void stop();

    // Full password checks done so far (the rest were remembered).
    std::size_t fullPasswordChecks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace herdbook

#include "HerdBookServer.h"

#include "CredentialChecker.h"
#include "QueryService.h"
#include "RequestHandler.h"
#include "StorePool.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace herdbook {

namespace {

constexpr const char* kSubjectPath = R"(/_lg1024\.php)";
constexpr const char* kOwnedPath = R"(/_lg1024p\.php)";
constexpr const char* kTextPlain = "text/plain; charset=utf-8";

// The HTTP library listens with a backlog of five, which drops connections
// when dozens of clients arrive at the same moment. Linux lets a listening
// socket be given a longer queue by listening again.
class QueueingServer final : public httplib::Server
{
public:
    void lengthenQueue()
    {
        const auto sock = svr_sock_.load();
        if (sock != INVALID_SOCKET)
            ::listen(sock, SOMAXCONN);
    }
};

// 0 when the body may be read: its length is declared and within the bound,
// or the method carries none. Otherwise 413 (too long, or a length that is
// not a number) or 411 (a body whose length is not declared).
int bodyRefusal(const httplib::Request& req, std::size_t maxBodyBytes)
{
    if (req.has_header("Transfer-Encoding"))
        return 411;
    if (!req.has_header("Content-Length")) {
        const bool readsBody = req.method == "POST" || req.method == "PUT" ||
                               req.method == "PATCH" || req.method == "DELETE" ||
                               req.method == "PRI";
        return readsBody ? 411 : 0;
    }
    const std::string length = req.get_header_value("Content-Length");
    if (length.empty() || length.size() > 19 ||
        length.find_first_not_of("0123456789") != std::string::npos)
        return 413;
    return std::strtoull(length.c_str(), nullptr, 10) > maxBodyBytes ? 413 : 0;
}

} // namespace

struct HerdBookServer::Impl
{
    explicit Impl(ServerOptions o)
        : options(std::move(o)), pool(options.databasePath), service(pool, checker),
          handler(service)
    {
    }

    void setUp();
    void answer(const httplib::Request& req, httplib::Response& res);

    ServerOptions options;
    StorePool pool;
    CredentialChecker checker;
    QueryService service;
    RequestHandler handler;
    QueueingServer http;

    // stop() may come before run() has started listening, or instead of it.
    std::mutex runMutex;
    bool stopRequested = false;
    bool running = false;
    std::atomic<bool> finished{false};
};

HerdBookServer::HerdBookServer(ServerOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options)))
{
    // Fails here, not at the first request, when the file is not a herd book.
    m_impl->pool.acquire()->memberCount();
    m_impl->setUp();
}

HerdBookServer::~HerdBookServer()
{
    stop();
}

void HerdBookServer::Impl::setUp()
{
    const int threads = options.threads > 0 ? options.threads : 1;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(options.maxBodyBytes);
    http.set_read_timeout(options.readTimeoutSeconds, 0);
    http.set_write_timeout(options.readTimeoutSeconds, 0);
    http.set_keep_alive_timeout(options.keepAliveSeconds);
    http.set_keep_alive_max_count(100);
    http.set_tcp_nodelay(true);

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.target.size() > options.maxTargetBytes) {
            res.status = 414;
            res.set_content("Richiesta troppo lunga\n", kTextPlain);
            return httplib::Server::HandlerResponse::Handled;
        }
        // The body has not been read yet. The library would read a body of
        // any declared length (discarding it when too long), a chunked body
        // or one without a length into memory whole, so such requests are
        // refused here and the connection closed on what was never read.
        const int bodyStatus = bodyRefusal(req, options.maxBodyBytes);
        if (bodyStatus != 0) {
            res.status = bodyStatus;
            res.set_header("Connection", "close");
            res.set_content(bodyStatus == 411 ? "Lunghezza richiesta\n"
                                              : "Richiesta troppo lunga\n",
                            kTextPlain);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto route = [this](const httplib::Request& req, httplib::Response& res) {
        answer(req, res);
    };
    for (const char* path : {kSubjectPath, kOwnedPath}) {
        http.Post(path, route);
        http.Get(path, route);
        http.Put(path, route);
        http.Delete(path, route);
        http.Patch(path, route);
    }

    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::cerr << "herdbook: " << e.what() << '\n';
            } catch (...) {
                std::cerr << "herdbook: unknown failure\n";
            }
            res.status = 500;
            res.set_content("Errore interno\n", kTextPlain);
        });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content("Errore " + std::to_string(res.status) + "\n", kTextPlain);
    });
}

void HerdBookServer::Impl::answer(const httplib::Request& req, httplib::Response& res)
{
    const auto question = req.target.find('?');
    const std::string_view rawQuery = question == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(req.target).substr(question + 1);
    HandlerReply reply = handler.handle(req.method, req.path, rawQuery, req.body);
    res.status = reply.status;
    if (!reply.allow.empty())
        res.set_header("Allow", reply.allow);
    res.set_content(std::move(reply.body), reply.contentType);
}

int HerdBookServer::bind()
{
    auto& http = m_impl->http;
    const auto& o = m_impl->options;
    int port = o.port;
    if (port == 0) {
        port = http.bind_to_any_port(o.address);
        if (port < 0)
            throw std::runtime_error("cannot listen on " + o.address);
    } else if (!http.bind_to_port(o.address, port)) {
        throw std::runtime_error("cannot listen on " + o.address + ":" + std::to_string(port));
    }
    http.lengthenQueue();
    return port;
}

void HerdBookServer::run()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->runMutex);
        if (m_impl->stopRequested)
            return;
        m_impl->running = true;
    }
    m_impl->http.listen_after_bind();
    m_impl->finished = true;
}

void HerdBookServer::stop()
{
    bool running = false;
    {
        std::lock_guard<std::mutex> lock(m_impl->runMutex);
        m_impl->stopRequested = true;
        running = m_impl->running;
    }
    if (!running)
        return;
    // The library only stops a server that has entered its accept loop.
    while (!m_impl->http.is_running() && !m_impl->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->http.stop();
}

std::size_t HerdBookServer::fullPasswordChecks() const
{
    return m_impl->checker.fullChecks();
}

} // namespace herdbook

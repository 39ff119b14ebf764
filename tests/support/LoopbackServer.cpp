#include "LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace {

// Carried on the request from the route to the post-routing handler.
constexpr char NoContentTypeMark[] = "X-Loopback-No-Content-Type";

} // namespace

struct LoopbackServer::Impl
{
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> loopEnded{false};
    int port = -1;

    mutable std::mutex mutex;
    std::vector<Request> requests;
    Reply reply;
    Handler handler;

    // Wakes delayed and stalled answers when the server shuts down.
    std::mutex stopMutex;
    std::condition_variable stopCv;
    bool stopping = false;

    // Waits up to ms (forever when ms < 0); false when the server is stopping.
    bool waitUnlessStopping(int ms)
    {
        std::unique_lock<std::mutex> lock(stopMutex);
        if (ms < 0) {
            stopCv.wait(lock, [this] { return stopping; });
            return false;
        }
        return !stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    void handle(const httplib::Request& req, httplib::Response& res);
};

void LoopbackServer::Impl::handle(const httplib::Request& req, httplib::Response& res)
{
    Request recorded;
    recorded.method = req.method;
    recorded.path = req.path;
    const auto question = req.target.find('?');
    if (question != std::string::npos)
        recorded.rawQuery = req.target.substr(question + 1);
    recorded.headers.insert(req.headers.begin(), req.headers.end());
    recorded.body = req.body;
    recorded.params.insert(req.params.begin(), req.params.end());

    Reply answer;
    Handler chosen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(recorded);
        answer = reply;
        chosen = handler;
    }
    if (chosen)
        answer = chosen(recorded);

    // The library would otherwise compress text answers for a client that
    // accepts gzip; the test wants its bytes on the wire exactly as given.
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");

    if (answer.contentType.empty())
        const_cast<httplib::Request&>(req).headers.emplace(NoContentTypeMark, "1");

    if (answer.delayMs > 0 && !waitUnlessStopping(answer.delayMs))
        return;

    res.status = answer.status;
    const auto body = std::make_shared<std::string>(answer.body);
    const std::string& contentType = answer.contentType;

    if (answer.stall) {
        const size_t half = body->size() / 2;
        res.set_content_provider(
            body->size(), contentType,
            [this, body, half](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < half)
                    return sink.write(body->data() + offset, half - offset);
                waitUnlessStopping(-1);
                return false;
            });
    } else if (answer.chunkBytes > 0) {
        const size_t chunk = size_t(answer.chunkBytes);
        res.set_content_provider(
            body->size(), contentType,
            [body, chunk](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(body->data() + offset, std::min(chunk, length));
            });
    } else if (contentType.empty()) {
        res.body = *body;
    } else {
        res.set_content(*body, contentType);
    }
}

LoopbackServer::LoopbackServer() : m_impl(std::make_unique<Impl>())
{
    Impl* impl = m_impl.get();
    const auto route = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    impl->server.Get(".*", route);
    impl->server.Post(".*", route);
    // The library gives every answer without a Content-Type a default one; an
    // empty contentType asks for none at all.
    impl->server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value(NoContentTypeMark) == "1")
            res.headers.erase("Content-Type");
    });
    impl->server.set_read_timeout(5, 0);
    impl->server.set_write_timeout(5, 0);
    impl->server.set_keep_alive_timeout(1);
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    if (impl->port <= 0)
        throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    // The socket already listens, so requests made before the thread runs
    // simply wait in the backlog.
    impl->thread = std::thread([impl] {
        impl->server.listen_after_bind();
        impl->loopEnded = true;
    });
    // stop() does nothing to a server that has not started its loop yet, so
    // the destructor could otherwise wait forever on a server it never saw run.
    const bool settled =
        waitUntil([impl] { return impl->server.is_running() || impl->loopEnded; }, StartBoundMs);
    if (settled && impl->server.is_running())
        return;
    const std::string where = "LoopbackServer on 127.0.0.1:" + std::to_string(impl->port);
    if (impl->loopEnded) {
        impl->thread.join();
        throw std::runtime_error(where + ": the HTTP server stopped before serving");
    }
    // Its loop may still start: the thread keeps what it uses, and both are
    // left to the failing test process.
    impl->thread.detach();
    static_cast<void>(m_impl.release());
    throw std::runtime_error(where + ": the HTTP server did not start within " +
                             std::to_string(StartBoundMs / 1000) + " s");
}

bool LoopbackServer::waitUntil(const std::function<bool()>& ready, int boundMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->stopMutex);
        m_impl->stopping = true;
    }
    m_impl->stopCv.notify_all();
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

quint16 LoopbackServer::port() const
{
    return quint16(m_impl->port);
}

void LoopbackServer::setReply(const Reply& reply)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->reply = reply;
    m_impl->handler = nullptr;
}

void LoopbackServer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->handler = std::move(handler);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests;
}

LoopbackServer::Request LoopbackServer::lastRequest() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->requests.empty() ? Request() : m_impl->requests.back();
}

void LoopbackServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
}

std::string LoopbackServer::soapResponse(const std::string& resultText)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" )"
           R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
           R"(<soap:Body><getcustomersv2Response xmlns="urn:wsquorlin:wsquorlin">)"
           "<getcustomersv2Result>" +
           resultText +
           "</getcustomersv2Result></getcustomersv2Response></soap:Body></soap:Envelope>";
}

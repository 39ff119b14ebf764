/*
 * Runs the herd book's HTTP service on libmicrohttpd. The daemon's callbacks admit each connection
 * through the ConnectionRegistry, keep the raw request target in onUri, and build a Request in
 * onRequest once the head is complete. The body is collected up to its bound, and then hand()
 * suspends the connection and posts the work to the WorkerPool, after a LoginThrottle delay where
 * one applies. The worker fills the reply, marks it Answered and resumes the connection, so MHD's
 * next onRequest call queues the reply; onCompleted then frees the Request and rearms the
 * connection's deadline. run() blocks until stop(), and shutDown() lets every suspended request
 * finish before the daemon is stopped.
 */
#include "HerdBookServer.h"

#include "ConnectionRegistry.h"
#include "CredentialChecker.h"
#include "QueryService.h"
#include "QueryString.h"
#include "RequestHandler.h"
#include "RequestHead.h"
#include "StorePool.h"
#include "WorkerPool.h"

#include <microhttpd.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace herdbook {

namespace {

// The default log when ServerOptions::log is empty. The static mutex keeps lines from several
// threads from interleaving, and each line is flushed at once, so it is whole on standard error.
void logToStandardError(const std::string& line)
{
    static std::mutex mutex;
    const std::string text = line + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// One request from its complete head to its answer; MHD keeps it as the
// request's context and hands it back on every call about that request.
struct Request
{
    enum class Stage
    {
        Body,     // the body is being read
        Working,  // with a worker, the connection suspended
        Answered, // the reply is ready to go out
    };

    // The registry's record for the socket, or null when MHD reports no socket context. It
    // supplies the raw target, the throttle key and the peer address.
    ConnectionRegistry::Connection* connection = nullptr;
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    // Atomic because a worker thread stores Answered, while MHD's polling thread reads the stage
    // when the resumed connection calls onRequest again.
    std::atomic<Stage> stage{Stage::Body};
    HandlerReply reply;
    // A refusal that waits for the body to be read (RequestHead::Verdict).
    RequestHead::Verdict refusal;
};

// Called by MHD_get_connection_values once per header field. A null name or value is passed on as
// an empty string, and MHD_YES keeps the walk going over the remaining fields.
MHD_Result collectField(void* head, MHD_ValueKind, const char* name, const char* value)
{
    static_cast<RequestHead*>(head)->addField(name ? name : "", value ? value : "");
    return MHD_YES;
}

// The request target is read raw from the request line (see onUri); MHD's
// own decoding of it is not used, so it is spared.
size_t keepEscapes(void*, MHD_Connection*, char* text)
{
    // Returning the length unchanged leaves the text exactly as the client sent it.
    return std::strlen(text);
}

// The socket context is whatever onConnection stored from registry.opened().
ConnectionRegistry::Connection* connectionOf(MHD_Connection* c)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionRegistry::Connection*>(info->socket_context) : nullptr;
}

MHD_Result respond(MHD_Connection* c, const HandlerReply& reply, bool close)
{
    // MHD_RESPMEM_MUST_COPY lets the reply's body go out of scope once the response is queued. The
    // response can be destroyed right after queueing because MHD holds its own reference until it
    // has been sent.
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
    if (!reply.allow.empty())
        MHD_add_response_header(response, "Allow", reply.allow.c_str());
    // Used for refusals, so that the client opens a fresh connection instead of sending more on
    // this one.
    if (close)
        MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

} // namespace

struct HerdBookServer::Impl
{
    // The members are initialised in declaration order. options comes first, so log can already
    // read options.log, and the store pool gets the chosen log. A threads value below 1 still
    // gives one store connection.
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          log(options.log ? options.log
                          : std::function<void(const std::string&)>(logToStandardError)),
          pool(options.databasePath, static_cast<std::size_t>(std::max(options.threads, 1)), log),
          checker(std::chrono::minutes(5), options.passwordChecks), service(pool, checker),
          handler(service), throttle(options.loginThrottle),
          registry(options.maxConnectionsPerAddress, options.requestDeadline)
    {
        limits.maxTargetBytes = options.maxTargetBytes;
        limits.maxFields = options.maxHeaderFields;
        limits.maxBodyBytes = options.maxBodyBytes;
    }

    static MHD_Result onAccept(void* self, const sockaddr* address, socklen_t);
    static void onConnection(void* self, MHD_Connection* c, void** socketContext,
                             MHD_ConnectionNotificationCode code);
    static void* onUri(void* self, const char* uri, MHD_Connection* c);
    static MHD_Result onRequest(void* self, MHD_Connection* c, const char* url, const char* method,
                                const char* version, const char* upload, size_t* uploadSize,
                                void** context);
    static void onCompleted(void* self, MHD_Connection* c, void** context,
                            MHD_RequestTerminationCode);

    MHD_Result begin(MHD_Connection* c, const char* method, const char* version, void** context);
    MHD_Result hand(MHD_Connection* c, Request& request);
    void answer(Request& request);
    void shutDown();

    ServerOptions options;
    std::function<void(const std::string&)> log;
    RequestHead::Limits limits;
    StorePool pool;
    CredentialChecker checker;
    QueryService service;
    RequestHandler handler;
    LoginThrottle throttle;
    ConnectionRegistry registry;
    // Created only in run(), so an object that is bound but never run starts no worker threads.
    std::unique_ptr<WorkerPool> workers;

    // -1 until bind(). After MHD_quiesce_daemon the socket is this object's again, which is why
    // the destructor closes it.
    int listenSocket = -1;
    // Taken from the address bind() resolved, so that run() can pass MHD_USE_IPv6 for an IPv6
    // socket.
    bool ipv6 = false;
    MHD_Daemon* daemon = nullptr;
    // Requests handed to the workers whose connection is not resumed yet;
    // MHD must not be stopped while one is suspended.
    std::atomic<int> outstanding{0};
    std::atomic<bool> stopping{false};

    std::mutex runMutex;
    std::condition_variable runChanged;
    // Guarded by runMutex and signalled through runChanged, so that a stop() made before run()
    // reaches its wait is not lost.
    bool stopRequested = false;
};

MHD_Result HerdBookServer::Impl::onAccept(void* self, const sockaddr* address, socklen_t)
{
    // Returning MHD_NO makes MHD drop the socket before any connection state or callback exists
    // for it.
    return static_cast<Impl*>(self)->registry.admits(address) ? MHD_YES : MHD_NO;
}

void HerdBookServer::Impl::onConnection(void* self, MHD_Connection* c, void** socketContext,
                                        MHD_ConnectionNotificationCode code)
{
    auto& registry = static_cast<Impl*>(self)->registry;
    // The record returned by opened() rides along as MHD's socket context. Every later
    // notification, which is the close, hands it back to closed() and clears it.
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* fd =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        const MHD_ConnectionInfo* peer =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        *socketContext =
            registry.opened(fd ? fd->connect_fd : -1, peer ? peer->client_addr : nullptr);
    } else {
        // Told before MHD closes the socket.
        registry.closed(static_cast<ConnectionRegistry::Connection*>(*socketContext));
        *socketContext = nullptr;
    }
}

// MHD calls this with the undecoded target once the request line is read. Returning null makes the
// request's first context null, which is how onRequest knows to call begin().
void* HerdBookServer::Impl::onUri(void*, const char* uri, MHD_Connection* c)
{
    if (ConnectionRegistry::Connection* connection = connectionOf(c))
        connection->target = uri ? uri : "";
    return nullptr;
}

MHD_Result HerdBookServer::Impl::onRequest(void* self, MHD_Connection* c, const char*,
                                           const char* method, const char* version,
                                           const char* upload, size_t* uploadSize, void** context)
{
    Impl& impl = *static_cast<Impl*>(self);
    auto* request = static_cast<Request*>(*context);
    // The first call for a request comes with the head complete and no body read yet.
    if (!request)
        return impl.begin(c, method, version, context);
    switch (request->stage.load()) {
    case Request::Stage::Body:
        // A nonzero size carries body data. The later call with zero means the body is complete.
        if (*uploadSize != 0) {
            // The declared length was checked against the bound; the cut is
            // for a client that sends more than it declared.
            const std::size_t room =
                impl.limits.maxBodyBytes - std::min(impl.limits.maxBodyBytes, request->body.size());
            request->body.append(upload, std::min(*uploadSize, room));
            *uploadSize = 0;
            return MHD_YES;
        }
        return impl.hand(c, *request);
    case Request::Stage::Answered:
        // Reached after the worker resumes the connection.
        return respond(c, request->reply, false);
    case Request::Stage::Working:
        break;
    }
    // A Working request falls through to here, and MHD_NO makes MHD close the connection.
    return MHD_NO;
}

MHD_Result HerdBookServer::Impl::begin(MHD_Connection* c, const char* method, const char* version,
                                       void** context)
{
    // Stored in the context before any refusal, so that onCompleted frees the Request on every
    // path.
    auto* request = new Request;
    *context = request;
    request->connection = connectionOf(c);
    const std::string target =
        request->connection ? std::move(request->connection->target) : std::string();

    RequestHead head(method, version, target.size());
    MHD_get_connection_values(c, MHD_HEADER_KIND, &collectField, &head);
    const RequestHead::Verdict verdict = head.verdict(limits);
    // A refusal that must first read the body is kept in refusal and answered by hand(). Any other
    // refusal goes out at once, closing the connection.
    if (verdict.status != 0 && !verdict.readBodyFirst)
        return respond(c, RequestHandler::plain(verdict.status, verdict.text), true);
    request->refusal = verdict;

    // For "/_lg1024.php?a=1" the path is "/_lg1024.php" and the query "a=1", kept raw for the
    // handler. Without a '?', substr(0, npos) takes the whole target.
    const auto question = target.find('?');
    request->method = method;
    request->path = QueryString::decode(std::string_view(target).substr(0, question), false);
    if (question != std::string::npos)
        request->query = target.substr(question + 1);
    return MHD_YES;
}

MHD_Result HerdBookServer::Impl::hand(MHD_Connection* c, Request& request)
{
    // The body has now been read, so the deferred refusal can be sent, closing the connection.
    if (request.refusal.status != 0)
        return respond(c, RequestHandler::plain(request.refusal.status, request.refusal.text),
                       true);
    ConnectionRegistry::Connection* connection = request.connection;
    if (connection)
        registry.disarm(connection);
    const auto now = WorkerPool::Clock::now();
    const auto delay =
        connection ? throttle.delayFor(connection->key, now) : std::chrono::milliseconds(0);

    // Counted before stopping is looked at, and stop() sets stopping before
    // it looks at the count: either this request is refused here, or stop()
    // waits for it.
    ++outstanding;
    if (stopping) {
        --outstanding;
        return respond(c, RequestHandler::plain(503, "Servizio in chiusura\n"), true);
    }
    // Set before the post because the worker may run at once. The worker stores Answered before it
    // resumes the connection, so the onRequest that follows the resume queues the reply.
    // outstanding drops only after the resume, which is the moment shutDown() waits for.
    request.stage = Request::Stage::Working;
    MHD_suspend_connection(c);
    workers->post(
        [this, c, &request] {
            answer(request);
            request.stage = Request::Stage::Answered;
            MHD_resume_connection(c);
            --outstanding;
        },
        delay.count() > 0 ? now + delay : WorkerPool::Clock::time_point());
    return MHD_YES;
}

void HerdBookServer::Impl::answer(Request& request)
{
    // Any exception from the handler becomes a 500 reply and a log line, so the worker still
    // resumes the connection.
    try {
        request.reply = handler.handle(request.method, request.path, request.query, request.body);
    } catch (const std::exception& e) {
        log(std::string("herdbook: ") + e.what());
        request.reply = RequestHandler::plain(500, "Errore interno\n");
    }
    // A rejected login counts against the connection's key. The log line records the address, the
    // user code, the failure score, and the delay the next request from that key will get.
    if (request.reply.loginRejected && request.connection) {
        const auto now = LoginThrottle::Clock::now();
        const double failures = throttle.failed(request.connection->key, now);
        log(LoginThrottle::logLine(std::chrono::system_clock::now(), request.connection->address,
                                   request.reply.userCode, failures,
                                   throttle.delayFor(request.connection->key, now)));
    }
}

void HerdBookServer::Impl::onCompleted(void* self, MHD_Connection* c, void** context,
                                       MHD_RequestTerminationCode)
{
    // MHD calls this once per request, after the reply or an abort. Rearming starts the deadline
    // for the connection's next request.
    delete static_cast<Request*>(*context);
    *context = nullptr;
    if (ConnectionRegistry::Connection* connection = connectionOf(c))
        static_cast<Impl*>(self)->registry.rearm(connection);
}

HerdBookServer::HerdBookServer(ServerOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options)))
{
    // Takes one store from the pool just to count the members. An empty book is served anyway and
    // only logged.
    if (m_impl->pool.acquire()->memberCount() == 0)
        m_impl->log("herdbook: " + m_impl->options.databasePath +
                    " has no members yet; add one with 'herdbook add-member'");
}

HerdBookServer::~HerdBookServer()
{
    // stop() only sets the flag and wakes run().
    stop();
    if (m_impl->listenSocket >= 0)
        ::close(m_impl->listenSocket);
}

int HerdBookServer::bind()
{
    // Passive, numeric-service resolution, of which only the first result is used.
    Impl& impl = *m_impl;
    const std::string where = impl.options.address + ":" + std::to_string(impl.options.port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(impl.options.port);
    if (getaddrinfo(impl.options.address.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot listen on " + where + ": unknown address");

    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // The chain stops at the first failing call, so errno names that call's failure. The socket is
    // made non-blocking before MHD's event loop takes it over.
    const bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                    ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                    ::listen(fd, SOMAXCONN) == 0 &&
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
    impl.ipv6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);
    if (!ok) {
        // errno is read before close() can change it.
        const std::string why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot listen on " + where + ": " + why);
    }
    impl.listenSocket = fd;

    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back with getsockname because port 0 lets the kernel pick. A request for port 0 might
    // thus return, say, 41873.
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HerdBookServer::run()
{
    Impl& impl = *m_impl;
    {
        std::lock_guard<std::mutex> lock(impl.runMutex);
        // A stop() made before run() makes run() return without starting anything.
        if (impl.stopRequested)
            return;
    }
    if (impl.listenSocket < 0)
        bind();

    impl.workers =
        std::make_unique<WorkerPool>(static_cast<unsigned>(std::max(impl.options.threads, 1)));
    // MHD_ALLOW_SUSPEND_RESUME is required for hand() to set a connection aside while a worker
    // answers it.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (impl.ipv6)
        flags |= MHD_USE_IPv6;
    impl.daemon = MHD_start_daemon(
        flags, 0, &Impl::onAccept, &impl, &Impl::onRequest, &impl, MHD_OPTION_LISTEN_SOCKET,
        impl.listenSocket, MHD_OPTION_CONNECTION_LIMIT, impl.options.maxConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, impl.options.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        impl.options.connectionMemoryBytes, MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri, &impl,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, &impl, MHD_OPTION_NOTIFY_COMPLETED,
        &Impl::onCompleted, &impl, MHD_OPTION_UNESCAPE_CALLBACK, &keepEscapes, &impl,
        // The Host rule is this server's own (RequestHead): MHD's strict
        // mode answers a missing Host with a garbled page.
        MHD_OPTION_STRICT_FOR_CLIENT, 0, MHD_OPTION_END);
    // Workers are stopped before throwing, so a failed start leaves no threads behind.
    if (!impl.daemon) {
        impl.workers->stop();
        throw std::runtime_error("cannot start the HTTP service");
    }
    impl.registry.start();

    {
        std::unique_lock<std::mutex> lock(impl.runMutex);
        // The predicate guards against spurious wake-ups and against a stop() that came before the
        // wait.
        impl.runChanged.wait(lock, [&] { return impl.stopRequested; });
    }
    impl.shutDown();
}

void HerdBookServer::Impl::shutDown()
{
    // stopping is set before outstanding is read, which pairs with hand() counting first.
    // MHD_quiesce_daemon stops new connections, and suspended requests must all resume before
    // MHD_stop_daemon is called.
    stopping = true;
    MHD_quiesce_daemon(daemon);
    workers->hurry();
    while (outstanding.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MHD_stop_daemon(daemon);
    daemon = nullptr;
    workers->stop();
    registry.stop();
}

// The flag is set under runMutex so that run() cannot miss it between its check and its wait.
void HerdBookServer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->runMutex);
        m_impl->stopRequested = true;
    }
    m_impl->runChanged.notify_all();
}

std::size_t HerdBookServer::fullPasswordChecks() const
{
    return m_impl->checker.fullChecks();
}

unsigned HerdBookServer::peakPasswordChecks() const
{
    return m_impl->checker.peakConcurrentChecks();
}

std::size_t HerdBookServer::deadlineClosures() const
{
    return m_impl->registry.deadlineClosures();
}

std::size_t HerdBookServer::openConnections() const
{
    return m_impl->registry.open();
}

std::size_t HerdBookServer::bookReplacements() const
{
    return m_impl->pool.replacements();
}

} // namespace herdbook

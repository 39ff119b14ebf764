// The herd-book server's speed on a 100,000-animal herd book, each figure
// beside a floor or peer measured in the same run:
//  - a nine-generation subject query over loopback (goal: median < 10 ms),
//    beside the bare HTTP round trip and the same query without HTTP;
//  - the same query from 50 and 200 clients at once, with and without
//    keep-alive: requests per second, median and 99th percentile (the peer:
//    the same benchmark built from an older server, run alternately with
//    this one on the same machine);
//  - a login with 2,000 owned animals (goal: < 50 ms), beside a login that
//    lists no animals and beside one full password check;
//  - generating the 100,000-animal herd book (goal: < 30 s), once, beside
//    one of 10,000.
// The herd book is generated once, into BRENVALE_BENCH_BOOK or else
// /tmp/brenvale-herdbook-bench-100k.sqlite, and reused by later runs.
// Only BM_Load* and BM_SubjectQuery*: --benchmark_filter='Load|Subject'.

#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookServer.h"
#include "HerdBookStore.h"
#include "QueryService.h"
#include "StorePool.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace herdbook;

namespace {

// Read once at static initialisation: the environment variable, when set, overrides the default
// path. Fixture generates a book there only if the file cannot be opened, so later runs reuse it.
const std::string kDatabase = std::getenv("BRENVALE_BENCH_BOOK")
                                  ? std::getenv("BRENVALE_BENCH_BOOK")
                                  : "/tmp/brenvale-herdbook-bench-100k.sqlite";
const std::string kBenchUser = "banco2000";
const std::string kBenchPassword = "banco2000";
const std::string kEmptyUser = "banco0";
// The number of ownership rows Fixture gives kBenchUser. It is also reported as the "owned"
// counter of the login benchmark.
constexpr int kBenchOwned = 2000;

// Every request posts this same fixed envelope, through httplib and through runLoad, where its
// size also gives the Content-Length. The query itself travels in the URL's p, u and s parameters.
const std::string kEnvelope =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n<soap:Body>\r\n"
    "<getcustomersv2 xmlns=\"urn:wsquorlin:wsquorlin\">\r\n"
    "<AccessID xmlns=\"\">QMxvRt$72</AccessID>\r\n"
    "<FilterCustomerCode xmlns=\"\"></FilterCustomerCode>\r\n"
    "<FilterDateOfBirth xmlns=\"\">0001-01-01</FilterDateOfBirth>\r\n"
    "<MaxRows xmlns=\"\">10</MaxRows>\r\n</getcustomersv2>\r\n</soap:Body>\r\n"
    "</soap:Envelope>";

// Converts any steady_clock span to floating seconds; Timings multiplies by 1000 to get
// milliseconds.
double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Reports the median and the 90th percentile of the iterations' times.
class Timings final
{
public:
    // Runs f once and records its wall time in milliseconds. Benchmarks wrap each iteration's body
    // in it so the samples can be sorted afterwards.
    template <typename F>
    void time(F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        m_ms.push_back(seconds(std::chrono::steady_clock::now() - start) * 1000.0);
    }

    // Sets three counters from the sorted samples by index, with no interpolation. With 50 samples
    // the median is index 25, p90 is index 45 and p99 is index 49. With no samples no counters are
    // set.
    void report(benchmark::State& state)
    {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        state.counters["median_ms"] = m_ms[m_ms.size() / 2];
        state.counters["p90_ms"] = m_ms[m_ms.size() * 9 / 10];
        state.counters["p99_ms"] = m_ms[m_ms.size() * 99 / 100];
    }

private:
    std::vector<double> m_ms;
};

// Existence is tested by opening the file for reading, so a file that exists but cannot be read
// counts as absent.
bool fileExists(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

// The shared herd book and a server on a free loopback port.
class Fixture final
{
public:
    // Built on first use by whichever benchmark asks first, outside its timing loop. It is
    // destroyed at program exit, which stops the server. BM_PasswordFullCheck and BM_Generate
    // never call it, so running only those builds no book.
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    int port() const { return m_port; }
    const std::vector<std::string>& fullPedigrees() const { return m_fullPedigrees; }
    QueryService& service() { return *m_service; }

private:
    // Order matters. The book must exist before the store opens it, the members are needed before
    // the server answers logins, and bind must return the port before run starts on its thread.
    Fixture()
    {
        if (!fileExists(kDatabase)) {
            GeneratorOptions options;
            options.databasePath = kDatabase;
            HerdBookGenerator(options).generate();
        }
        {
            HerdBookStore store(kDatabase, HerdBookStore::Access::ReadWrite);
            // Only the first member is looked up. If it exists, the second member and all
            // ownerships are taken to be present from an earlier run. The whole insertion sits in
            // one transaction.
            if (!store.findMember(kBenchUser)) {
                store.begin();
                store.putMember(kBenchUser, CredentialChecker::hashPassword(kBenchPassword),
                                "Banco di prova 2000");
                store.putMember(kEmptyUser, CredentialChecker::hashPassword(kBenchPassword),
                                "Banco di prova senza animali");
                // Owned animal ids step by 47: i = 0 gives id 1 and i = 1999 gives id 93954, all
                // within a 100,000-animal book.
                for (int i = 0; i < kBenchOwned; ++i)
                    store.addOwnership(kBenchUser, 1 + i * 47);
                store.commit();
            }
            // Animals whose nine generations are all known, to query in turn.
            auto owned = store.database().prepare(
                "SELECT a.country, a.number FROM ownership o JOIN animals a ON a.id = o.animal"
                " WHERE o.member = 'demo' ORDER BY a.id");
            // Scans the animals owned by 'demo' in id order and stops at 100 hits or at the last
            // row. A size of 1023 is every position from the subject through nine generations
            // (2^10 − 1). Each check is a full pedigree read, paid once here rather than inside
            // any timing.
            while (owned.step() && m_fullPedigrees.size() < 100) {
                const std::string country = owned.text(0);
                const std::string number = owned.text(1);
                // Country and number are joined with no separator, the form the p parameter of the
                // query URL takes.
                if (store.pedigree(country, number).size() == 1023)
                    m_fullPedigrees.push_back(country + number);
            }
        }
        if (m_fullPedigrees.empty())
            throw std::runtime_error("no full pedigree in " + kDatabase);

        ServerOptions options;
        options.databasePath = kDatabase;
        // Port 0 lets the system choose a free port; bind returns the port actually used.
        options.port = 0;
        m_server = std::make_unique<HerdBookServer>(options);
        m_port = m_server->bind();
        m_thread = std::thread([this] { m_server->run(); });

        // The pool and service query the same file directly, so BM_SubjectQueryWithoutHttp runs
        // the query without sockets.
        m_pool = std::make_unique<StorePool>(kDatabase);
        m_service = std::make_unique<QueryService>(*m_pool, m_checker);
    }

    // The join returns only once run() has come back after stop().
    ~Fixture()
    {
        m_server->stop();
        m_thread.join();
    }

    std::unique_ptr<HerdBookServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::vector<std::string> m_fullPedigrees;
    CredentialChecker m_checker;
    std::unique_ptr<StorePool> m_pool;
    std::unique_ptr<QueryService> m_service;
};

// Each benchmark gets its own client with keep-alive, so only the first iteration pays for the
// connection. The later ones reuse it.
std::unique_ptr<httplib::Client> client()
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", Fixture::instance().port());
    c->set_keep_alive(true);
    // As the client does: no waiting for the header's ACK before the body.
    c->set_tcp_nodelay(true);
    return c;
}

// An answer counts as good when it arrives and its body has at least minBytes; the status is not
// checked here. The floors are 40000 for nine generations, 100000 for the 2,000-animal login and
// 10 for the empty login.
void post(httplib::Client& c, const std::string& target, std::size_t minBytes,
          benchmark::State& state)
{
    const auto result = c.Post(target.c_str(), kEnvelope, "text/xml; charset=utf-8");
    if (!result || result->body.size() < minBytes)
        state.SkipWithError("unexpected answer");
    else
        benchmark::DoNotOptimize(result->body.data());
}

// Only status 403 is accepted, so the time covers HTTP parsing and refusal, with no store access.
void BM_HttpRoundTripFloor(benchmark::State& state)
{
    // An envelope without the access code: refused before any query.
    auto c = client();
    Timings timings;
    for (auto _ : state) {
        timings.time([&] {
            const auto result = c->Post("/_lg1024.php?p=IT1&u=demo&s=x", "<x/>", "text/xml");
            if (!result || result->status != 403)
                state.SkipWithError("unexpected answer");
        });
    }
    timings.report(state);
}

// Animals are taken round-robin: with 100 collected, iteration 101 queries the first again. The
// "ancestors" counter is 1022, the 1023 positions less the subject.
void BM_SubjectQueryNineGenerations(benchmark::State& state)
{
    const auto& animals = Fixture::instance().fullPedigrees();
    auto c = client();
    std::size_t next = 0;
    Timings timings;
    for (auto _ : state) {
        const std::string target =
            "/_lg1024.php?p=" + animals[next++ % animals.size()] + "&u=demo&s=brenvale1";
        timings.time([&] { post(*c, target, 40000, state); });
    }
    timings.report(state);
    state.counters["ancestors"] = 1022;
}

// Calls the service directly with the same parameters. The gap to BM_SubjectQueryNineGenerations
// is the cost of HTTP and loopback.
void BM_SubjectQueryWithoutHttp(benchmark::State& state)
{
    auto& fixture = Fixture::instance();
    const auto& animals = fixture.fullPedigrees();
    std::size_t next = 0;
    Timings timings;
    for (auto _ : state) {
        const std::string& p = animals[next++ % animals.size()];
        timings.time(
            [&] { benchmark::DoNotOptimize(fixture.service().subject(p, "demo", "brenvale1")); });
    }
    timings.report(state);
}

// Many clients at once from one thread: each connection sends a request,
// reads the whole answer, and sends the next (keep-alive) or connects anew
// (without). Clients leave from many loopback addresses, two to an address,
// as a real server's clients would.
struct LoadResult
{
    // Wall time from start to the end of the loop, including a stop forced by the time limit.
    double seconds = 0;
    std::size_t answered = 0;
    std::size_t failed = 0;
    // One sample for every completed answer, whether it counted as answered or failed.
    std::vector<double> latenciesMs;
};

class LoadClient final
{
public:
    // Connecting and Sending are handled alike by the event loop; only Reading switches it to
    // receiving.
    enum class Phase
    {
        Connecting,
        Sending,
        Reading,
    };

    // -1 means no open connection; events still queued for such a client are skipped.
    int fd = -1;
    Phase phase = Phase::Connecting;
    std::string out;
    std::size_t sent = 0;
    std::string in;
    std::chrono::steady_clock::time_point started;
    std::string source;
};

// Each client has at most one request in flight. The loop ends when the budget of requests has
// been issued and each one has been answered or failed, or when limit passes.
LoadResult runLoad(int port, int clients, bool keepAlive, const std::vector<std::string>& targets,
                   std::size_t requests, std::chrono::seconds limit)
{
    LoadResult result;
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<LoadClient> pool(static_cast<std::size_t>(clients));
    std::size_t issued = 0;
    std::size_t next = 0;
    const auto start = std::chrono::steady_clock::now();

    // Builds the raw HTTP/1.1 request. Targets rotate across all clients through the shared
    // counter, and without keep-alive the request asks the server to close afterwards.
    const auto request = [&] {
        const std::string& target = targets[next++ % targets.size()];
        return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
               "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: getcustomersv2\r\n" +
               (keepAlive ? "" : "Connection: close\r\n") +
               "Content-Length: " + std::to_string(kEnvelope.size()) + "\r\n\r\n" + kEnvelope;
    };
    // Removes the socket from epoll before closing it and marks the client idle with fd -1.
    const auto close = [&](LoadClient& c) {
        if (c.fd >= 0) {
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
        }
        c.fd = -1;
    };
    // Always drops the previous connection first. Once the budget is spent, the client is left
    // idle. The non-blocking connect is still in progress when this returns; the socket is watched
    // for writing, and the first send happens when it becomes writable.
    const auto launch = [&](std::size_t index) {
        LoadClient& c = pool[index];
        close(c);
        if (issued >= requests)
            return;
        ++issued;
        c.started = std::chrono::steady_clock::now();
        c.out = request();
        c.sent = 0;
        c.in.clear();
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, c.source.c_str(), &local.sin_addr);
        ::bind(c.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        c.phase = LoadClient::Phase::Connecting;
        epoll_event e{};
        e.events = EPOLLOUT | EPOLLIN;
        e.data.u64 = index;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &e);
    };
    // Reuses the open socket: it only re-arms it for writing with EPOLL_CTL_MOD. It falls back to
    // launch, which reconnects or idles, when keep-alive is off or the budget is spent.
    const auto again = [&](std::size_t index) {
        LoadClient& c = pool[index];
        if (!keepAlive || issued >= requests) {
            launch(index);
            return;
        }
        ++issued;
        c.started = std::chrono::steady_clock::now();
        c.out = request();
        c.sent = 0;
        c.in.clear();
        c.phase = LoadClient::Phase::Sending;
        epoll_event e{};
        e.events = EPOLLOUT | EPOLLIN;
        e.data.u64 = index;
        ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &e);
    };

    for (int i = 0; i < clients; ++i) {
        pool[static_cast<std::size_t>(i)].source = "127.0.9." + std::to_string(1 + (i / 2) % 250);
        launch(static_cast<std::size_t>(i));
    }
    std::vector<epoll_event> events(1024);
    char buffer[65536];
    // Keeps going while a request is still outstanding or more remain to be issued.
    while (result.answered + result.failed < issued || issued < requests) {
        if (std::chrono::steady_clock::now() - start > limit)
            break;
        // The 100 ms timeout lets the time-limit check run even when no socket has events.
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 100);
        for (int k = 0; k < n; ++k) {
            const std::size_t index = events[k].data.u64;
            LoadClient& c = pool[index];
            if (c.fd < 0)
                continue;
            // Error and hang-up also lead to a send, so a refused or reset connection shows up as
            // a failed write. That write is counted as a failure and the client reconnects.
            if (c.phase != LoadClient::Phase::Reading) {
                if (!(events[k].events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
                    continue;
                const ssize_t w =
                    ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                if (w < 0 && (errno == EAGAIN || errno == EINPROGRESS))
                    continue;
                if (w <= 0) {
                    ++result.failed;
                    launch(index);
                    continue;
                }
                // After all the request is written, the socket is watched for reading only, so
                // writability no longer wakes the loop.
                c.phase = LoadClient::Phase::Sending;
                c.sent += static_cast<std::size_t>(w);
                if (c.sent == c.out.size()) {
                    c.phase = LoadClient::Phase::Reading;
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.u64 = index;
                    ::epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &e);
                }
                continue;
            }
            // Bytes accumulate until the header block ends and a Content-Length appears inside it.
            // If the connection ends first, recv returns 0 and the request counts as failed.
            const ssize_t r = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (r < 0 && errno == EAGAIN)
                continue;
            if (r <= 0) {
                ++result.failed;
                launch(index);
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(r));
            const auto head = c.in.find("\r\n\r\n");
            if (head == std::string::npos)
                continue;
            const auto length = c.in.find("Content-Length: ");
            if (length == std::string::npos || length > head)
                continue;
            // The 16 skips "Content-Length: ". The answer is whole once the headers, the four-byte
            // blank line and the body are in: headers ending at offset 180 with a 45000-byte body
            // need 45184 bytes.
            const std::size_t body = std::strtoull(c.in.c_str() + length + 16, nullptr, 10);
            if (c.in.size() < head + 4 + body)
                continue;
            // Success needs status 200 and a body over 40000 bytes, the same floor the
            // single-client query uses.
            const bool ok = c.in.compare(0, 12, "HTTP/1.1 200") == 0 && body > 40000;
            ++(ok ? result.answered : result.failed);
            result.latenciesMs.push_back(std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - c.started)
                                             .count());
            // The server may close even under keep-alive. find gives npos when the header is
            // absent, and npos is never below head, so absence reads as not closing.
            const bool closing =
                c.in.find("Connection: close") < head || c.in.find("connection: close") < head;
            if (closing || !keepAlive)
                launch(index);
            else
                again(index);
        }
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (LoadClient& c : pool)
        close(c);
    ::close(epoll);
    return result;
}

// The nine-generation query from many clients at once: state.range(0)
// clients, keep-alive when state.range(1) is 1.
void BM_LoadNineGenerations(benchmark::State& state)
{
    auto& fixture = Fixture::instance();
    std::vector<std::string> targets;
    for (const std::string& animal : fixture.fullPedigrees())
        targets.push_back("/_lg1024.php?p=" + animal + "&u=demo&s=brenvale1");
    const int clients = static_cast<int>(state.range(0));
    const bool keepAlive = state.range(1) == 1;
    // A fixed budget: 1500 requests for up to 50 clients, 3000 above that.
    const std::size_t requests = clients <= 50 ? 1500 : 3000;
    // The processor time the whole process (server and clients) spent per
    // answer: unlike requests per second, it hardly moves when other
    // programs share the machine.
    const auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    LoadResult result;
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        result = runLoad(fixture.port(), clients, keepAlive, targets, requests,
                         std::chrono::seconds(120));
        cpu = cpuSeconds() - before;
        // With UseManualTime and one iteration, the reported time is the load run's own wall time.
        // All counters come from that single run.
        state.SetIterationTime(result.seconds);
    }
    // Process CPU, server thread included, divided by good answers only; for example 3 s over 1500
    // answers gives 2 ms.
    state.counters["cpu_ms_per_answer"] =
        result.answered ? cpu * 1000.0 / double(result.answered) : 0.0;
    std::vector<double>& ms = result.latenciesMs;
    std::sort(ms.begin(), ms.end());
    // Failed answers are excluded from the rate but stay in the latency percentiles.
    state.counters["requests_per_s"] = double(result.answered) / result.seconds;
    state.counters["failed"] = double(result.failed);
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    }
}

void BM_LoginOwning2000(benchmark::State& state)
{
    auto c = client();
    const std::string target = "/_lg1024p.php?p=97047201&u=" + kBenchUser + "&s=" + kBenchPassword;
    Timings timings;
    for (auto _ : state)
        timings.time([&] { post(*c, target, 100000, state); });
    timings.report(state);
    state.counters["owned"] = kBenchOwned;
}

void BM_LoginOwningNothing(benchmark::State& state)
{
    auto c = client();
    const std::string target = "/_lg1024p.php?p=97047201&u=" + kEmptyUser + "&s=" + kBenchPassword;
    Timings timings;
    for (auto _ : state)
        timings.time([&] { post(*c, target, 10, state); });
    timings.report(state);
}

// Only the verification is timed; the hash is made once before the loop.
void BM_PasswordFullCheck(benchmark::State& state)
{
    // What a login costs when the password is not remembered: the first
    // login, and every wrong password.
    const std::string hash = CredentialChecker::hashPassword(kBenchPassword);
    for (auto _ : state) {
        // The zeroed buffer of the size libsodium expects gives the stored hash its terminating
        // NUL.
        char buffer[crypto_pwhash_STRBYTES] = {};
        hash.copy(buffer, hash.size());
        benchmark::DoNotOptimize(
            crypto_pwhash_str_verify(buffer, kBenchPassword.data(), kBenchPassword.size()));
    }
}

void BM_Generate(benchmark::State& state)
{
    // Writes to a path of its own, so the shared book is untouched, and removes the file at the
    // end.
    const std::string path = "/tmp/brenvale-herdbook-bench-generate.sqlite";
    for (auto _ : state) {
        GeneratorOptions options;
        options.databasePath = path;
        options.animals = static_cast<int>(state.range(0));
        HerdBookGenerator(options).generate();
    }
    std::remove(path.c_str());
}

} // namespace

// Wall time is needed because the work happens on the server thread, which the calling thread's
// CPU time would miss.
BENCHMARK(BM_HttpRoundTripFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SubjectQueryNineGenerations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SubjectQueryWithoutHttp)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each client count runs both with and without keep-alive, once each, timed by SetIterationTime.
BENCHMARK(BM_LoadNineGenerations)
    ->ArgNames({"clients", "keepalive"})
    ->Args({50, 1})
    ->Args({50, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LoginOwning2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginOwningNothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasswordFullCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
// Runs once for each size, 10,000 and 100,000 animals, because a single generation is long.
BENCHMARK(BM_Generate)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();

// The herd-book server's speed on a 100,000-animal herd book, each figure
// beside a floor or peer measured in the same run:
//  - a nine-generation subject query over loopback (goal: median < 10 ms),
//    beside the bare HTTP round trip and the same query without HTTP;
//  - a login with 2,000 owned animals (goal: < 50 ms), beside a login that
//    lists no animals and beside one full password check;
//  - generating the 100,000-animal herd book (goal: < 30 s), once, beside
//    one of 10,000.
// The herd book is generated into /tmp once and reused by later runs.

#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookServer.h"
#include "HerdBookStore.h"
#include "QueryService.h"
#include "StorePool.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace herdbook;

namespace {

const std::string kDatabase = "/tmp/brenvale-herdbook-bench-100k.sqlite";
const std::string kBenchUser = "banco2000";
const std::string kBenchPassword = "banco2000";
const std::string kEmptyUser = "banco0";
constexpr int kBenchOwned = 2000;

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

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Reports the median and the 90th percentile of the iterations' times.
class Timings final
{
public:
    template <typename F>
    void time(F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        m_ms.push_back(seconds(std::chrono::steady_clock::now() - start) * 1000.0);
    }

    void report(benchmark::State& state)
    {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        state.counters["median_ms"] = m_ms[m_ms.size() / 2];
        state.counters["p90_ms"] = m_ms[m_ms.size() * 9 / 10];
    }

private:
    std::vector<double> m_ms;
};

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
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    int port() const { return m_port; }
    const std::vector<std::string>& fullPedigrees() const { return m_fullPedigrees; }
    QueryService& service() { return *m_service; }

private:
    Fixture()
    {
        if (!fileExists(kDatabase)) {
            GeneratorOptions options;
            options.databasePath = kDatabase;
            HerdBookGenerator(options).generate();
        }
        {
            HerdBookStore store(kDatabase, HerdBookStore::Access::ReadWrite);
            if (!store.findMember(kBenchUser)) {
                store.begin();
                store.putMember(kBenchUser, CredentialChecker::hashPassword(kBenchPassword),
                                "Banco di prova 2000");
                store.putMember(kEmptyUser, CredentialChecker::hashPassword(kBenchPassword),
                                "Banco di prova senza animali");
                for (int i = 0; i < kBenchOwned; ++i)
                    store.addOwnership(kBenchUser, 1 + i * 47);
                store.commit();
            }
            // Animals whose nine generations are all known, to query in turn.
            auto owned = store.database().prepare(
                "SELECT a.country, a.number FROM ownership o JOIN animals a ON a.id = o.animal"
                " WHERE o.member = 'demo' ORDER BY a.id");
            while (owned.step() && m_fullPedigrees.size() < 100) {
                const std::string country = owned.text(0);
                const std::string number = owned.text(1);
                if (store.pedigree(country, number).size() == 1023)
                    m_fullPedigrees.push_back(country + number);
            }
        }
        if (m_fullPedigrees.empty())
            throw std::runtime_error("no full pedigree in " + kDatabase);

        ServerOptions options;
        options.databasePath = kDatabase;
        options.port = 0;
        m_server = std::make_unique<HerdBookServer>(options);
        m_port = m_server->bind();
        m_thread = std::thread([this] { m_server->run(); });

        m_pool = std::make_unique<StorePool>(kDatabase);
        m_service = std::make_unique<QueryService>(*m_pool, m_checker);
    }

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

std::unique_ptr<httplib::Client> client()
{
    auto c = std::make_unique<httplib::Client>("127.0.0.1", Fixture::instance().port());
    c->set_keep_alive(true);
    // As the client does: no waiting for the header's ACK before the body.
    c->set_tcp_nodelay(true);
    return c;
}

void post(httplib::Client& c, const std::string& target, std::size_t minBytes,
          benchmark::State& state)
{
    const auto result = c.Post(target.c_str(), kEnvelope, "text/xml; charset=utf-8");
    if (!result || result->body.size() < minBytes)
        state.SkipWithError("unexpected answer");
    else
        benchmark::DoNotOptimize(result->body.data());
}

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

void BM_PasswordFullCheck(benchmark::State& state)
{
    // What a login costs when the password is not remembered: the first
    // login, and every wrong password.
    const std::string hash = CredentialChecker::hashPassword(kBenchPassword);
    for (auto _ : state) {
        char buffer[crypto_pwhash_STRBYTES] = {};
        hash.copy(buffer, hash.size());
        benchmark::DoNotOptimize(
            crypto_pwhash_str_verify(buffer, kBenchPassword.data(), kBenchPassword.size()));
    }
}

void BM_Generate(benchmark::State& state)
{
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

BENCHMARK(BM_HttpRoundTripFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SubjectQueryNineGenerations)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SubjectQueryWithoutHttp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginOwning2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginOwningNothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasswordFullCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Generate)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();

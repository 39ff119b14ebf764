// Ranking 30 candidate bulls for one cow as the mating tab does it: 31
// subject requests one after another against our own herd-book server on a
// 100,000-animal herd book (served in this process, over loopback), each
// answer read, each bull's calf evaluated and put into the results table.
//
//  - BM_RankThirtyBulls: the whole ranking (total_ms), and beside it in
//    each iteration its peer, the same 31 requests one after another through
//    the same transport with nothing done with the answers
//    (round_trips_ms). outside_share_pct is the share of the total that the
//    round trips do not explain: reading the answers, the calves' analyses,
//    the table, the run's own steps, as far as they do not overlap the
//    server's work. Goal: under 10 %.
//  - BM_RankWithoutServer: the floor of that work, the same ranking with the
//    answers handed back from memory (the client's work alone, nothing to
//    overlap).
//  - BM_RankBehindFiveMs: the answers from memory after 5 ms each, as from a
//    server whose work does not compete for this machine's processors: how
//    much of the client's work the run hides behind the next request.
//
// The herd book is generated once, into BRENVALE_BENCH_BOOK or else
// /tmp/brenvale-herdbook-bench-100k.sqlite (the herd-book benchmark's), and
// reused by later runs.

#include "BenchmarkMain.h"
#include "HerdBookGenerator.h"
#include "HerdBookServer.h"
#include "HerdBookStore.h"
#include "MatingRun.h"
#include "MatingTable.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDatabase = std::getenv("BRENVALE_BENCH_BOOK")
                                  ? std::getenv("BRENVALE_BENCH_BOOK")
                                  : "/tmp/brenvale-herdbook-bench-100k.sqlite";
constexpr int kBulls = 30;
constexpr int kFullPedigree = 1023;

using Clock = std::chrono::steady_clock;

bool FileExists(const std::string& path)
{
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

SubjectQuery::SubjectId IdOf(const std::string& country, const std::string& number)
{
    return {QString::fromStdString(country), QString::fromStdString(number)};
}

// The herd book, a cow and thirty bulls with all nine generations known,
// and the server on a free loopback port.
class Fixture final
{
public:
    static Fixture& instance()
    {
        static Fixture fixture;
        return fixture;
    }

    quint16 port() const { return quint16(m_port); }
    const SubjectQuery::SubjectId& cow() const { return m_cow; }
    const std::vector<SubjectQuery::SubjectId>& bulls() const { return m_bulls; }

private:
    Fixture()
    {
        if (!FileExists(kDatabase)) {
            herdbook::GeneratorOptions options;
            options.databasePath = kDatabase;
            herdbook::HerdBookGenerator(options).generate();
        }
        {
            herdbook::HerdBookStore store(kDatabase, herdbook::HerdBookStore::Access::ReadOnly);
            // The youngest animals first: theirs are the full pedigrees.
            auto animals = store.database().prepare(
                "SELECT country, number, sex FROM animals ORDER BY id DESC");
            bool cowFound = false;
            while (animals.step() && (!cowFound || int(m_bulls.size()) < kBulls)) {
                const std::string country = animals.text(0);
                const std::string number = animals.text(1);
                const bool female = animals.text(2) == "F";
                if ((female && cowFound) || (!female && int(m_bulls.size()) == kBulls))
                    continue;
                if (store.pedigree(country, number).size() != kFullPedigree)
                    continue;
                if (female) {
                    m_cow = IdOf(country, number);
                    cowFound = true;
                } else {
                    m_bulls.push_back(IdOf(country, number));
                }
            }
            if (!cowFound || int(m_bulls.size()) < kBulls)
                throw std::runtime_error("too few full pedigrees in " + kDatabase);
        }
        herdbook::ServerOptions options;
        options.databasePath = kDatabase;
        options.port = 0;
        options.log = [](const std::string&) {};
        m_server = std::make_unique<herdbook::HerdBookServer>(options);
        m_port = m_server->bind();
        m_thread = std::thread([this] { m_server->run(); });
    }

    ~Fixture()
    {
        m_server->stop();
        m_thread.join();
    }

    std::unique_ptr<herdbook::HerdBookServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    SubjectQuery::SubjectId m_cow;
    std::vector<SubjectQuery::SubjectId> m_bulls;
};

const ServerQuery::Credentials kDemo{
    QString::fromLatin1(herdbook::HerdBookGenerator::kDemoUser),
    QString::fromLatin1(herdbook::HerdBookGenerator::kDemoPassword)};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

ServerQuery::AsyncChannel ServerChannel()
{
    ServerQuery::AsyncChannel channel;
    channel.endpoint.host = QStringLiteral("127.0.0.1");
    channel.endpoint.port = Fixture::instance().port();
    channel.post = ServerQuery::SoapAsyncPost(60000);
    return channel;
}

std::vector<SubjectQuery::SubjectId> AllAnimals()
{
    Fixture& fixture = Fixture::instance();
    std::vector<SubjectQuery::SubjectId> animals = {fixture.cow()};
    animals.insert(animals.end(), fixture.bulls().begin(), fixture.bulls().end());
    return animals;
}

// The ranking as the tab runs it, into a results table; false unless every
// bull was computed.
bool Rank(const ServerQuery::AsyncChannel& channel)
{
    Fixture& fixture = Fixture::instance();
    MatingRun run(channel);
    MatingTable table;
    QObject::connect(&run, &MatingRun::cowRead, &table,
                     [&] { table.reset(run.cow().asked.country, run.cow().asked.number); });
    QObject::connect(&run, &MatingRun::bullRead, &table,
                     [&](int index) { table.addBull(run.bulls()[std::size_t(index)], index); });
    QEventLoop loop;
    QObject::connect(&run, &MatingRun::finished, &loop, &QEventLoop::quit);
    run.start(fixture.cow(), fixture.bulls(), kDemo);
    loop.exec();
    int computed = 0;
    for (const MatingRun::Outcome& bull : run.bulls())
        computed += bull.result ? 1 : 0;
    return computed == kBulls && table.rowCount() == kBulls;
}

// The same 31 requests one after another through the same transport, each
// answer taken as text and nothing more: the round trips alone. texts, when
// given, gets each answer by its p.
bool RoundTrips(const ServerQuery::AsyncChannel& channel,
                std::map<QString, QString>* texts = nullptr)
{
    const std::vector<SubjectQuery::SubjectId> animals = AllAnimals();
    QObject context;
    QEventLoop loop;
    std::size_t next = 0;
    bool answered = true;
    std::function<void()> ask = [&] {
        if (next == animals.size()) {
            loop.quit();
            return;
        }
        const SubjectQuery::SubjectId& animal = animals[next++];
        SubjectQuery::FetchAsync(animal, kDemo, channel, &context, [&](const PostReply& reply) {
            answered = answered && reply.answered() && reply.text.size() > 40000;
            if (texts)
                (*texts)[animal.country + animal.number] = reply.text;
            ask();
        });
    };
    ask();
    loop.exec();
    return answered;
}

// Each iteration ranks the bulls, then sends the bare round trips through
// the same channel: the peer, measured beside it under the same load.
void RankBesideRoundTrips(benchmark::State& state, const ServerQuery::AsyncChannel& channel)
{
    Clock::duration ranking{};
    Clock::duration roundTrips{};
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const bool ranked = Rank(channel);
        ranking += Clock::now() - start;
        state.PauseTiming();
        start = Clock::now();
        const bool answered = RoundTrips(channel);
        roundTrips += Clock::now() - start;
        state.ResumeTiming();
        if (!ranked || !answered) {
            state.SkipWithError("an answer was missing");
            break;
        }
    }
    const double iterations = double(state.iterations());
    if (iterations > 0 && ranking.count() > 0) {
        state.counters["total_ms"] = Ms(ranking) / iterations;
        state.counters["round_trips_ms"] = Ms(roundTrips) / iterations;
        state.counters["outside_share_pct"] = 100.0 * Ms(ranking - roundTrips) / Ms(ranking);
    }
}

void BM_RankThirtyBulls(benchmark::State& state)
{
    RankBesideRoundTrips(state, ServerChannel());
}

// The 31 answers, fetched once from the server, handed back from memory
// through the event loop after latencyMs: a server that costs this
// process nothing and answers in that time.
ServerQuery::AsyncChannel MemoryChannel(const std::map<QString, QString>& answers, int latencyMs)
{
    ServerQuery::AsyncChannel memory;
    memory.endpoint.host = QStringLiteral("127.0.0.1");
    memory.post = [&answers, latencyMs](const QString& url, const QString&, const QString&,
                                        QObject* context, ServerQuery::Done done) {
        const QString p = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("p"));
        const auto found = answers.find(p);
        const QString text = found == answers.end() ? QString() : found->second;
        QTimer::singleShot(latencyMs, Qt::PreciseTimer, context, [text, done = std::move(done)] {
            done({PostReply::Outcome::Answered, text});
        });
    };
    return memory;
}

const std::map<QString, QString>& Answers()
{
    static const std::map<QString, QString> answers = [] {
        std::map<QString, QString> texts;
        if (!RoundTrips(ServerChannel(), &texts))
            texts.clear();
        return texts;
    }();
    return answers;
}

// Answers from memory at once: the client's own work alone, the floor of
// what the round trips do not explain.
void BM_RankWithoutServer(benchmark::State& state)
{
    if (Answers().size() != std::size_t(kBulls + 1)) {
        state.SkipWithError("an answer was missing");
        return;
    }
    const ServerQuery::AsyncChannel memory = MemoryChannel(Answers(), 0);
    for (auto _ : state) {
        if (!Rank(memory)) {
            state.SkipWithError("not every bull was computed");
            break;
        }
    }
}

// Answers from memory after 5 ms, as from a server elsewhere whose work
// does not take this machine's processors: how much of the client's work
// the next request's round trip hides. Peer: the bare 31 round trips
// through the same channel.
void BM_RankBehindFiveMs(benchmark::State& state)
{
    if (Answers().size() != std::size_t(kBulls + 1)) {
        state.SkipWithError("an answer was missing");
        return;
    }
    RankBesideRoundTrips(state, MemoryChannel(Answers(), 5));
}

} // namespace

BENCHMARK(BM_RankThirtyBulls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);
BENCHMARK(BM_RankWithoutServer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RankBehindFiveMs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}

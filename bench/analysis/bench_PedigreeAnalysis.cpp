// The pedigree analysis of a full nine-generation answer (1023 positions),
// once with every ancestor a different animal and once drawn from a closed
// herd of about sixty animals, where nearly every ancestor comes back many
// times. The peers, in the same run and on the same answers: the part of the
// subject query that needs no network or screen (the skeleton rebuilt and
// the answer written into the two grids), and the window's own handler of
// "!" to the painted grids, against a loopback server. What the window adds
// for the analysis (the analysis, the marks on the pedigree grid, the tab)
// is measured on its own, and the handler runs as it is
// and as it was before the analysis, so the difference shows in the same
// run. The analysis should add under 5 % to the handler. The virtual mating
// of two such pedigrees, and a ranking of thirty bulls, close the run.

#include "BenchmarkMain.h"
#include "FullPedigree.h"
#include "LoopbackServer.h"
#include "PedigreeAnalysis.h"
#include "PedigreeAnalysisTab.h"
#include "PedigreeLayout.h"
#include "PointerShape.h"
#include "RepeatPalette.h"
#include "RepeatedAncestorMarks.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "Twips.h"
#include "VirtualMating.h"
#include "frmLG1.h"
#include "server/SoapTransport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Nine full generations from a herd of cows and bulls of one age each
// year; each animal's parents come from the year before. seed picks the
// matings, so two seeds give two related animals of the same herd.
std::string CollapsedAnswer(unsigned seed)
{
    constexpr int years = 11;
    constexpr int perYear = 9; // cows at even places, bulls at odd ones
    std::mt19937 random(seed);
    std::vector<int> dam(years * perYear, -1);
    std::vector<int> sire(years * perYear, -1);
    for (int year = 1; year < years; ++year) {
        for (int k = 0; k < perYear; ++k) {
            const int animal = year * perYear + k;
            dam[animal] = (year - 1) * perYear + 2 * int(random() % 5);
            sire[animal] = (year - 1) * perYear + 1 + 2 * int(random() % 4);
        }
    }
    std::vector<int> at(1024, -1);
    at[1] = (years - 1) * perYear + int(random() % perYear);
    for (int p = 1; p <= 511; ++p) {
        at[std::size_t(2 * p)] = dam[std::size_t(at[std::size_t(p)])];
        at[std::size_t(2 * p + 1)] = sire[std::size_t(at[std::size_t(p)])];
    }
    std::string answer;
    for (int p = 1; p <= 1023; ++p) {
        const int animal = at[std::size_t(p)];
        char number[16];
        std::snprintf(number, sizeof number, "%012d", 5100000 + animal);
        answer += "PAR;" + std::to_string(p) + ";IT;" + number + ";TORO " + std::to_string(animal) +
                  ";20100101;03;LG1;100;" + (p % 2 ? "1" : "2") + "<br>";
    }
    answer += "IGLO;IGLOIRCM;104<br>LG10;LINDKGGR;120<br>EOF<br>";
    return answer;
}

// The pedigree entries of an answer, as the subject query reads them.
std::vector<PedigreeEntry> EntriesOf(QStringView answer)
{
    return SubjectAnswer::Parse(answer).entries;
}

const QString& Answer(int kind)
{
    static const QString full = QString::fromStdString(FullPedigreeAnswer());
    static const QString collapsed = QString::fromStdString(CollapsedAnswer(1));
    return kind == 0 ? full : collapsed;
}

const char* KindName(int kind)
{
    return kind == 0 ? "no repeats" : "collapsed";
}

void Describe(benchmark::State& state, const PedigreeAnalysis& analysis)
{
    state.SetLabel(KindName(int(state.range(0))));
    state.counters["animals"] = analysis.distinctAnimals;
    state.counters["F%"] = analysis.inbreeding * 100;
}

void BM_Analysis(benchmark::State& state)
{
    const std::vector<PedigreeEntry> entries = EntriesOf(Answer(int(state.range(0))));
    PedigreeAnalysis analysis;
    for (auto _ : state) {
        analysis = PedigreeAnalysis::Analyse(entries);
        benchmark::DoNotOptimize(analysis);
    }
    Describe(state, analysis);
}

// With the answer read from its text first, for a caller that has only the
// text (the window analyses the answer the query already read).
void BM_ReadAndAnalyse(benchmark::State& state)
{
    const QString& answer = Answer(int(state.range(0)));
    PedigreeAnalysis analysis;
    for (auto _ : state) {
        analysis = PedigreeAnalysis::Analyse(EntriesOf(answer));
        benchmark::DoNotOptimize(analysis);
    }
    Describe(state, analysis);
}

void BM_SubjectAnswerOnGrids(benchmark::State& state)
{
    const QString& answer = Answer(int(state.range(0)));
    TextGrid fg;
    TextGrid fg2;
    PedigreeLayout::SetUpPedigreeGrids(fg, fg2);
    const SubjectQuery::SubjectId subject{QStringLiteral("IT"), QStringLiteral("000005100001")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SubjectQuery::Show(SubjectAnswer::Parse(answer), subject, fg, fg2));
    }
    state.SetLabel(KindName(int(state.range(0))));
    if (fg.rowCount() != 1024)
        state.SkipWithError("the pedigree did not arrive whole");
}

// The grids as the query leaves them for the answer.
struct ShownGrids
{
    TextGrid fg;
    TextGrid fg2;
    explicit ShownGrids(const QString& answer)
    {
        PedigreeLayout::SetUpPedigreeGrids(fg, fg2);
        SubjectQuery::Show(SubjectAnswer::Parse(answer),
                           {QStringLiteral("IT"), QStringLiteral("000005100001")}, fg, fg2);
    }
};

// What the window adds to the query for the analysis, screen aside: the
// analysis, its marks on the pedigree grid, and the tab emptied and handed
// the analysis (out of view, as while the pedigree tab is current: it fills
// its figures and tables when it comes into view).
void BM_AnalysisForTheWindow(benchmark::State& state)
{
    const QString& answer = Answer(int(state.range(0)));
    const SubjectAnswer parsed = SubjectAnswer::Parse(answer);
    ShownGrids grids(answer);
    RepeatedAncestorMarks marks;
    PedigreeAnalysisTab tab;
    PedigreeAnalysis analysis;
    for (auto _ : state) {
        analysis = PedigreeAnalysis::Analyse(parsed.entries, RepeatPalette::Size);
        marks.apply(analysis, grids.fg);
        tab.showAnalysis(analysis, QStringLiteral("IT 000005100001"));
    }
    Describe(state, analysis);
}

// The herd-book server on loopback, answering every subject query with the
// answer of the kind set last.
std::atomic<int> ServedKind{0};

LoopbackServer& Server()
{
    static LoopbackServer server;
    static const bool ready = [] {
        const std::string bodies[] = {LoopbackServer::soapResponse(Answer(0).toStdString()),
                                      LoopbackServer::soapResponse(Answer(1).toStdString())};
        server.setHandler([bodies](const LoopbackServer::Request&) {
            LoopbackServer::Reply reply;
            reply.body = bodies[ServedKind.load()];
            return reply;
        });
        return true;
    }();
    (void)ready;
    return server;
}

// Processor time of the calling thread, in milliseconds: the window's own
// work, without the network thread's or the server's.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A full-size window after a login, showing the pedigree tab.
std::unique_ptr<frmLG1> QueryWindow(const ServerEndpoint& endpoint, const QString& number)
{
    auto window = std::make_unique<frmLG1>(endpoint);
    window->resize(Twips::ToPixelsX(frmLG1::FullWidthTwips, *window),
                   Twips::ToPixelsY(frmLG1::FullHeightTwips, *window));
    window->show();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    tabs->show();
    tabs->setCurrentIndex(frmLG1::SearchTab);
    window->findChild<QLineEdit*>(QStringLiteral("txtMatri2"))->setText(number);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    QApplication::processEvents();
    return window;
}

// "!" from the handler to the painted grids, on two full-size windows in
// turn, against the same loopback server and answer: one runs the handler
// as it is (query, analysis, marks, tab), the other the handler as it was
// before the analysis (busy pointer, query, caption). Taking turns, the two
// share whatever else the machine does; the medians of their processor
// times and what the analysis adds are the counters.
void BM_SubjectQueryHandler(benchmark::State& state)
{
    const int kind = int(state.range(0));
    ServedKind = kind;
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = Server().port();
    const SubjectQuery::SubjectId subject{QStringLiteral("IT"), QStringLiteral("000005100001")};
    const std::unique_ptr<frmLG1> now = QueryWindow(endpoint, subject.number);
    const std::unique_ptr<frmLG1> before = QueryWindow(endpoint, subject.number);
    if (!now || !before) {
        state.SkipWithError("window not exposed");
        return;
    }
    const ServerQuery::Channel channel{
        endpoint, [](const QString& url, const QString& action, const QString& envelope) {
            SoapTransport transport;
            return transport.post(url, action, envelope);
        }};
    auto* beforeCaption = before->findChild<QLabel*>(QStringLiteral("lblLG1"));
    const auto query = [&](bool withAnalysis) {
        const double start = ThreadMilliseconds();
        if (withAnalysis) {
            now->cmdELB_Click();
        } else {
            PointerShape busy(Qt::WaitCursor);
            beforeCaption->setText(
                SubjectQuery::Run(subject, {}, channel, before->fg(), before->fg2(), {}));
        }
        QApplication::processEvents();
        return ThreadMilliseconds() - start;
    };

    std::vector<double> with;
    std::vector<double> without;
    bool analysisFirst = true;
    for (auto _ : state) {
        for (bool withAnalysis : {analysisFirst, !analysisFirst})
            (withAnalysis ? with : without).push_back(query(withAnalysis));
        analysisFirst = !analysisFirst;
    }
    const double withMs = Median(with);
    const double withoutMs = Median(without);
    state.counters["with_ms"] = withMs;
    state.counters["before_ms"] = withoutMs;
    state.counters["added_%"] = withoutMs > 0 ? (withMs - withoutMs) / withoutMs * 100 : 0;
    state.SetLabel(KindName(kind));
    if (now->fg().rowCount() != 1024 || before->fg().rowCount() != 1024)
        state.SkipWithError("the pedigree did not arrive whole");
}

VirtualMating::MatingAnimal Fetched(unsigned seed)
{
    VirtualMating::MatingAnimal animal;
    animal.pedigree = EntriesOf(QString::fromStdString(CollapsedAnswer(seed)));
    return animal;
}

void BM_VirtualMating(benchmark::State& state)
{
    const VirtualMating::MatingAnimal cow = Fetched(2);
    const VirtualMating::MatingAnimal bull = Fetched(3);
    VirtualMating::MatingResult result;
    for (auto _ : state) {
        result = VirtualMating::Evaluate(cow, bull);
        benchmark::DoNotOptimize(result);
    }
    state.counters["F%"] = result.calfInbreeding * 100;
}

// Thirty bulls of the cow's own herd, each read from its answer text.
void BM_RankThirtyBulls(benchmark::State& state)
{
    const QString cowAnswer = QString::fromStdString(CollapsedAnswer(2));
    std::vector<QString> bullAnswers;
    for (unsigned seed = 100; seed < 130; ++seed)
        bullAnswers.push_back(QString::fromStdString(CollapsedAnswer(seed)));
    for (auto _ : state) {
        VirtualMating::MatingAnimal cow;
        cow.pedigree = EntriesOf(cowAnswer);
        std::vector<VirtualMating::MatingResult> results;
        for (const QString& answer : bullAnswers) {
            VirtualMating::MatingAnimal bull;
            bull.pedigree = EntriesOf(answer);
            results.push_back(VirtualMating::Evaluate(cow, bull));
        }
        VirtualMating::Rank(results);
        benchmark::DoNotOptimize(results);
    }
}

} // namespace

BENCHMARK(BM_Analysis)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndAnalyse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubjectAnswerOnGrids)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalysisForTheWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubjectQueryHandler)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(4);
BENCHMARK(BM_VirtualMating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankThirtyBulls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}

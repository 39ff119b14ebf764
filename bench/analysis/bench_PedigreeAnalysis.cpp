// The pedigree analysis of a full nine-generation answer (1023 positions),
// once with every ancestor a different animal and once drawn from a closed
// herd of about sixty animals, where nearly every ancestor comes back many
// times. The peer, in the same run and on the same answer, is the part of the
// subject query that needs no network or screen: the skeleton rebuilt and the
// answer written into the two grids. The analysis should add under 5 % to
// the subject query as a whole, of which that peer is only a part. The
// virtual mating of two such pedigrees, and a ranking of thirty bulls, close
// the run.

#include "BenchmarkMain.h"
#include "FullPedigree.h"
#include "PedigreeAnalysis.h"
#include "PedigreeLayout.h"
#include "SubjectAnswer.h"
#include "SubjectQuery.h"
#include "TextGrid.h"
#include "VirtualMating.h"

#include <benchmark/benchmark.h>

#include <QString>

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
    PedigreeLayout::DesignPedigreeGrid(fg);
    PedigreeLayout::DesignIndexPanel(fg2);
    PedigreeLayout::ConfigurePedigreeGrid(fg);
    PedigreeLayout::LayoutPedigreeGrids(fg, fg2);
    const SubjectQuery::SubjectId subject{QStringLiteral("IT"), QStringLiteral("000005100001")};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SubjectQuery::Show(SubjectAnswer::Parse(answer), subject, fg, fg2));
    }
    state.SetLabel(KindName(int(state.range(0))));
    if (fg.rowCount() != 1024)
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
BENCHMARK(BM_VirtualMating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankThirtyBulls)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}

// The record scan of a full nine-generation pedigree answer against a plain
// memchr pass over the same bytes, the floor no scan can beat.

#include "server/RecordScan.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstring>

namespace {

// 1023 pedigree entries, the index and score records and the end record:
// about 70 KB, as the server sends for a subject with nine full generations.
// copies > 1 repeats the entries to show how the cost grows.
QString PedigreeAnswer(int copies)
{
    static const char* const names[] = {"ROSSA DELLA VALLE", "BRUNO", "STELLA DI MONTE ALTO",
                                        "FIORE", "BARONE DEL COLLE"};
    QString answer;
    for (int copy = 0; copy < copies; ++copy) {
        for (int position = 1; position <= 1023; ++position) {
            answer += QStringLiteral("PAR;%1;IT;%2;%3;%4;03;LGA;%5;%6<br>")
                          .arg(position)
                          .arg(1000000 + position * 37, 12, 10, QLatin1Char('0'))
                          .arg(QLatin1String(names[position % 5]))
                          .arg(19800101 + (position % 28) * 10000 + position % 12 * 100)
                          .arg(100 + position % 30)
                          .arg(position % 2 ? 1 : 2);
        }
    }
    for (const char* key : {"LINDFONT", "LINDINDSOG", "LINDKGGR", "LINDINDMAD", "LINDKGPR",
                            "LINDINDPAD", "LINDACCURA"})
        answer += QStringLiteral("LG10;%1;+12<br>").arg(QLatin1String(key));
    for (const char* key : {"IGLOIRCM", "IGLOMUSCOL", "IGLOMAMMEL"})
        answer += QStringLiteral("IGLO;%1;108<br>").arg(QLatin1String(key));
    for (const char* key :
         {"LNPUGIUCOM", "LNPUGIUCOE", "LNPUMOLE", "LNPUMUSCOL", "LNPUFORMA", "LNPUMAMMEL"})
        answer += QStringLiteral("LNPU;%1;85<br>").arg(QLatin1String(key));
    answer += QStringLiteral("EOF<br>");
    return answer;
}

void SetBytes(benchmark::State& state, const QString& answer)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * answer.size() * 2);
    state.counters["chars"] = double(answer.size());
}

// The floor: memchr over the answer's UTF-16 bytes, stopping at every '<'
// as the scan stops at every separator.
void BM_MemchrFloor(benchmark::State& state)
{
    const QString answer = PedigreeAnswer(int(state.range(0)));
    const char* begin = reinterpret_cast<const char*>(answer.utf16());
    const char* end = begin + answer.size() * 2;
    for (auto _ : state) {
        int64_t found = 0;
        const char* at = begin;
        while ((at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at))))) {
            ++found;
            ++at;
        }
        benchmark::DoNotOptimize(found);
    }
    SetBytes(state, answer);
    state.SetComplexityN(state.range(0));
}

void BM_Scan(benchmark::State& state)
{
    const QString answer = PedigreeAnswer(int(state.range(0)));
    for (auto _ : state) {
        qsizetype length = 0;
        const qsizetype records = RecordScan::Scan(
            answer, [&length](QStringView record) { length += record.size(); }, {});
        benchmark::DoNotOptimize(records);
        benchmark::DoNotOptimize(length);
    }
    SetBytes(state, answer);
    state.SetComplexityN(state.range(0));
}

// What a query handler pays in all: the scan, the tag tests and the split of
// every record it handles into fields.
void BM_ScanAndSplit(benchmark::State& state)
{
    const QString answer = PedigreeAnswer(int(state.range(0)));
    for (auto _ : state) {
        qsizetype fields = 0;
        RecordScan::Scan(answer,
                         [&fields](QStringView record) {
                             if (RecordScan::HasTag(record, QLatin1String("PAR")) ||
                                 RecordScan::HasTag(record, QLatin1String("LG10")) ||
                                 RecordScan::HasTag(record, QLatin1String("IGLO")) ||
                                 RecordScan::HasTag(record, QLatin1String("LNPU")))
                                 fields += RecordScan::SplitFields(record).size();
                         },
                         {});
        benchmark::DoNotOptimize(fields);
    }
    SetBytes(state, answer);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_MemchrFloor)->Arg(1)->Arg(10)->Complexity(benchmark::oN);
BENCHMARK(BM_Scan)->Arg(1)->Arg(10)->Complexity(benchmark::oN);
BENCHMARK(BM_ScanAndSplit)->Arg(1)->Arg(10)->Complexity(benchmark::oN);

BENCHMARK_MAIN();

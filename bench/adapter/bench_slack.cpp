// Slack of every task of a generated project of N tasks with N dependencies.
#include <benchmark/benchmark.h>

#include "bench/adapter/GenProject.h"
#include "bench/common/QtBenchmarkMain.h"
#include "model/GtSlack.h"

namespace {

void BM_SlackAnalysis(benchmark::State& State) {
    TGtProjectSession Session;
    Session.Open(GeneratedProjectFile(static_cast<int>(State.range(0))));
    TGtSlackAnalysis Analysis;
    for (auto _ : State) {
        Analysis.Compute(*Session.Model());
        benchmark::DoNotOptimize(Analysis.Count());
    }
    int Critical = 0;
    for (TGtTask* T = Session.Model()->First(); T; T = Session.Model()->Next(T))
        Critical += Analysis.Of(T)->Critical();
    State.counters["critical_top_level"] = Critical;
}

// A paint or a table refresh asks again while nothing changed: no computation.
void BM_SlackUpdateWithoutChange(benchmark::State& State) {
    TGtProjectSession Session;
    Session.Open(GeneratedProjectFile(static_cast<int>(State.range(0))));
    TGtSlackAnalysis Analysis;
    Analysis.Update(*Session.Model());
    for (auto _ : State)
        benchmark::DoNotOptimize(Analysis.Update(*Session.Model()));
}

} // namespace

BENCHMARK(BM_SlackUpdateWithoutChange)->Arg(100000);
BENCHMARK(BM_SlackAnalysis)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

KWG_QT_BENCHMARK_MAIN();

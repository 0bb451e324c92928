// Calls per second of the working-time arithmetic over spans from an hour to a year.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calendar/GtWeekCalendar.h"

namespace {

struct TCase {
    int Hours;
    TDateTime Moment;
    TDateTime Other;
};

// Starts spread over two years at every hour of the day, spans of 1 to 2080 working hours
// (up to a year of the default week); a fixed generator keeps the runs comparable.
std::vector<TCase> MakeCases() {
    std::vector<TCase> cases;
    std::uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    const TDateTime first = kwg::EncodeDate(2007, 1, 1);
    for (int i = 0; i < 4096; ++i) {
        const TDateTime start = first + static_cast<double>(next() % 730) +
                                kwg::EncodeTime(static_cast<int>(next() % 24), 0, 0, 0);
        const int hours = 1 + static_cast<int>(next() % 2080);
        cases.push_back({hours, start,
                         start + static_cast<double>(next() % 365) +
                             kwg::EncodeTime(static_cast<int>(next() % 24), 0, 0, 0)});
    }
    return cases;
}

void BM_AddWorkHours(benchmark::State& state) {
    TGtWeekCalendar cal;
    const std::vector<TCase> cases = MakeCases();
    size_t i = 0;
    for (auto _ : state) {
        const TCase& c = cases[i++ & 4095];
        benchmark::DoNotOptimize(cal.AddWorkHours(c.Hours, c.Moment));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SubtractWorkHours(benchmark::State& state) {
    TGtWeekCalendar cal;
    const std::vector<TCase> cases = MakeCases();
    size_t i = 0;
    for (auto _ : state) {
        const TCase& c = cases[i++ & 4095];
        benchmark::DoNotOptimize(cal.SubtractWorkHours(c.Hours, c.Moment));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WorkHoursBetween(benchmark::State& state) {
    TGtWeekCalendar cal;
    const std::vector<TCase> cases = MakeCases();
    size_t i = 0;
    for (auto _ : state) {
        const TCase& c = cases[i++ & 4095];
        benchmark::DoNotOptimize(cal.WorkHoursBetween(c.Moment, c.Other));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ToWorkTime(benchmark::State& state) {
    TGtWeekCalendar cal;
    const std::vector<TCase> cases = MakeCases();
    size_t i = 0;
    for (auto _ : state) {
        const TCase& c = cases[i++ & 4095];
        benchmark::DoNotOptimize(cal.ToWorkTime(c.Moment));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_AddWorkHours);
BENCHMARK(BM_SubtractWorkHours);
BENCHMARK(BM_WorkHoursBetween);
BENCHMARK(BM_ToWorkTime);

BENCHMARK_MAIN();

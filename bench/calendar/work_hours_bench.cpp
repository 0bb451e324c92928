// Calls per second of the working-time arithmetic over spans from an hour to a year.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "calendar/GtCalendar.h"

namespace {

// One prepared call. Adding and subtracting use Hours and Moment, the span question uses Moment
// and Other, and the remaining ones use Moment alone.
struct TCase {
    int Hours;
    TDateTime Moment;
    TDateTime Other;
};

// Starts spread over two years at every hour of the day, spans of 1 to 2080 working hours
// (up to a year of the default week); a fixed generator keeps the runs comparable.
std::vector<TCase> MakeCases() {
    std::vector<TCase> cases;
    // The seed is fixed and local, so each call of MakeCases starts the same sequence and the
    // benchmarks of the default week work on equal cases.
    std::uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods (the lowest merely
        // alternates), so eight are dropped before the remainders are taken.
        return x >> 8;
    };
    const TDateTime first = kwg::EncodeDate(2007, 1, 1);
    // The count must stay a power of two: the loops below wrap their index with & 4095.
    for (int i = 0; i < 4096; ++i) {
        const TDateTime start = first + static_cast<double>(next() % 730) +
                                kwg::EncodeTime(static_cast<int>(next() % 24), 0, 0, 0);
        const int hours = 1 + static_cast<int>(next() % 2080);
        // Other is built on top of start, 0 to 364 days and 0 to 23 hours later, so it never lies
        // before Moment.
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
        // Iteration 4096 gives 4096 & 4095 = 0, so the cases start over without a division in the
        // timed loop.
        const TCase& c = cases[i++ & 4095];
        benchmark::DoNotOptimize(cal.AddWorkHours(c.Hours, c.Moment));
    }
    // One item is one call, which makes the reported items per second the calls per second.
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

// 200 holidays on random weekdays of each year from 2007 to 2009 and a working Saturday a
// month, so that a span of up to a year holds about 200 of them; the spans' hours stay within
// the year's remaining working time (about 60 days).
struct TDatedCalendar {
    // The calendar that owns the dated days. BM_WithHolidays takes its week calendar by pointer,
    // so this object has to outlive the loop.
    TGtCalendar Cal;
    std::vector<TCase> Cases;

    TDatedCalendar() {
        // One generator serves the holidays first and the cases afterwards, so a change to the
        // number of holidays also changes the cases.
        std::uint32_t x = 777;
        auto next = [&x] {
            x = x * 1664525u + 1013904223u;
            return x >> 8;
        };
        // The 600 holidays and 36 working Saturdays are added as one update, closed before any
        // question is asked.
        Cal.BeginUpdate();
        for (int year = 2007; year <= 2009; ++year) {
            const TDateTime first = kwg::EncodeDate(year, 1, 1);
            // n grows only when a day is accepted. A weekend or a day already taken is drawn
            // again, so each year gets exactly 200 different holidays; the number must stay below
            // the weekdays of a year (about 260) or the loop would not end.
            for (int n = 0; n < 200;) {
                const TDateTime day = first + static_cast<double>(next() % 365);
                if (kwg::DayOfTheWeek(day) <= 5 && !Cal.Holidays()->ContainsDate(day)) {
                    Cal.Holidays()->Add()->SetDate(day);
                    ++n;
                }
            }
            for (int m = 1; m <= 12; ++m) {
                TDateTime day = kwg::EncodeDate(year, m, 1);
                // Day 6 is Saturday. At most six steps are needed, so the day stays in its month:
                // from Monday, 1 January 2007, the loop stops at 6 January.
                while (kwg::DayOfTheWeek(day) != 6)
                    day += 1;
                Cal.SpecialDays()->Add()->SetDate(day);
            }
        }
        Cal.EndUpdate();
        // Starts run from 1 June 2007 to 30 May 2008 and Other goes up to a year further, to the
        // end of May 2009, so both stay inside the three years that have dated days.
        const TDateTime first = kwg::EncodeDate(2007, 6, 1);
        for (int i = 0; i < 4096; ++i) {
            const TDateTime start = first + static_cast<double>(next() % 365) +
                                    kwg::EncodeTime(static_cast<int>(next() % 24), 0, 0, 0);
            const int hours = 1 + static_cast<int>(next() % 480);
            Cases.push_back({hours, start,
                             start + static_cast<double>(next() % 365) +
                                 kwg::EncodeTime(static_cast<int>(next() % 24), 0, 0, 0)});
        }
    }
};

// Op picks the question at compile time, so the timed loop holds just the one call: 0 adds, 1
// subtracts, 2 measures a span, 3 asks for a rest day and any other value for a rest time.
template <int Op> void BM_WithHolidays(benchmark::State& state) {
    // Built on the first call and kept, since the library may call the function several times
    // while it looks for an iteration count. Each Op has its own copy with equal contents.
    static const TDatedCalendar dated;
    const TGtWeekCalendar& cal = *dated.Cal.WeekCalendar();
    size_t i = 0;
    for (auto _ : state) {
        const TCase& c = dated.Cases[i++ & 4095];
        if constexpr (Op == 0)
            benchmark::DoNotOptimize(cal.AddWorkHours(c.Hours, c.Moment));
        else if constexpr (Op == 1)
            benchmark::DoNotOptimize(cal.SubtractWorkHours(c.Hours, c.Moment));
        else if constexpr (Op == 2)
            benchmark::DoNotOptimize(cal.WorkHoursBetween(c.Moment, c.Other));
        else if constexpr (Op == 3)
            benchmark::DoNotOptimize(cal.IsRestDay(c.Moment));
        else
            benchmark::DoNotOptimize(cal.IsRestTime(c.Moment));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AddWorkHours_200Holidays(benchmark::State& state) { BM_WithHolidays<0>(state); }
void BM_SubtractWorkHours_200Holidays(benchmark::State& state) { BM_WithHolidays<1>(state); }
void BM_WorkHoursBetween_200Holidays(benchmark::State& state) { BM_WithHolidays<2>(state); }
// The questions the chart asks per column when it shades rest time.
void BM_IsRestDay_200Holidays(benchmark::State& state) { BM_WithHolidays<3>(state); }
void BM_IsRestTime_200Holidays(benchmark::State& state) { BM_WithHolidays<4>(state); }

} // namespace

BENCHMARK(BM_AddWorkHours_200Holidays);
BENCHMARK(BM_SubtractWorkHours_200Holidays);
BENCHMARK(BM_WorkHoursBetween_200Holidays);
BENCHMARK(BM_IsRestDay_200Holidays);
BENCHMARK(BM_IsRestTime_200Holidays);
BENCHMARK(BM_AddWorkHours);
BENCHMARK(BM_SubtractWorkHours);
BENCHMARK(BM_WorkHoursBetween);
BENCHMARK(BM_ToWorkTime);

BENCHMARK_MAIN();

// Time iteration: unit counting over long spans, one header cell, rest-time questions by unit.
#include <benchmark/benchmark.h>

#include "calendar/GtCalendar.h"

using namespace kwg;

// Counts the units from 1 January 1950 to 2050 over and over for the unit type in the argument.
// The iterator is built once, outside the timed loop.
static void BM_UnitsBetween(benchmark::State& st) {
    TGtTimeIterate it(static_cast<TGtTimeUnitType>(st.range(0)), EncodeDate(1950, 1, 1));
    // 0.4 of a day is 9:36, so the far end falls inside a day and inside an hour, not on a
    // boundary.
    const TDateTime far = EncodeDate(2050, 6, 15) + 0.4;
    for (auto _ : st)
        benchmark::DoNotOptimize(it.UnitsBetween(far));
}
BENCHMARK(BM_UnitsBetween)->Arg(vzDayHour)->Arg(vzMonthDay)->Arg(vzYearWeek)->Arg(vzYearMonth);
static void BM_HeaderCell(benchmark::State& st) {
    TGtTimeIterate it(static_cast<TGtTimeUnitType>(st.range(0)), EncodeDate(2007, 1, 1));
    for (auto _ : st) {
        benchmark::DoNotOptimize(it.UnitStart());
        benchmark::DoNotOptimize(it.UnitEnd());
        it.Next();
        // Bounds the walk: past position 1000 it restarts at 1 or 2 January 2007, picked by the
        // low bit of the position.
        if (it.Position() > 1000)
            it.SetCurrentValue(EncodeDate(2007, 1, 1) + (it.Position() & 1));
    }
}
BENCHMARK(BM_HeaderCell)->Arg(vzDayHour)->Arg(vzMonthDay)->Arg(vzYearMonth);
static void BM_IsRestTimeUnit(benchmark::State& st) {
    TGtCalendar cal;
    // Twenty holidays 17 days apart, from 1 January to 20 November 2007 (19 * 17 = 323 days
    // later).
    for (int i = 0; i < 20; ++i) cal.Holidays()->Add()->SetDate(EncodeDate(2007, 1, 1) + i * 17);
    TGtTimeIterate it(vzDayHour, EncodeDate(2007, 1, 1));
    for (auto _ : st) {
        benchmark::DoNotOptimize(cal.IsRestTimeUnit(it));
        it.Next();
        if (it.Position() > 8000)
            it.SetCurrentValue(EncodeDate(2007, 1, 1) + (it.Position() & 1));
    }
}
BENCHMARK(BM_IsRestTimeUnit);

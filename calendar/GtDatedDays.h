#pragma once
// The dates of a week calendar whose working time differs from their weekday's, kept for the
// arithmetic: sorted by day, with running sums so that the working time a span of dates takes
// away or adds is found by two binary searches instead of a walk over the days.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "calendar/GtWeekCalendar.h"

struct TGtDatedDays {
    std::vector<std::int64_t> Day;                      // serial day numbers, ascending, unique
    std::vector<std::unique_ptr<TGtWorkTime>> WorkTime; // a special day's sections; none for a holiday
    std::vector<std::int64_t> MinutesBefore;            // working minutes of the dates before index i
    std::vector<std::array<std::int32_t, 7>> CountBefore; // dates before index i, by weekday

    // Index of Day, or -1.
    std::ptrdiff_t Find(std::int64_t D) const;
    // Index of the first date at or after D.
    std::size_t LowerBound(std::int64_t D) const;
};

// Monday 0 .. Sunday 6 of a serial day number.
inline int GtWeekDayIndex(std::int64_t Day) {
    // Serial day 1 (1899-12-31) was a Sunday.
    return static_cast<int>(((Day + 693593) % 7 + 7) % 7);
}

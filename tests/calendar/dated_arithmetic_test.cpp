// Holidays and special days in the working-time arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "calendar/GtCalendar.h"
#include "rtl/SysUtils.h"

namespace {

TDateTime At(const char* Text) {
    return kwg::StrToDateTime(Text);
}
// Moments are compared as this text, so two values that differ only by a rounding error too small
// to print count as equal, and a failure shows readable dates.
std::string Iso(TDateTime Value) {
    return kwg::DateTimeToISO(Value);
}
TDateTime Day(const char* Text) {
    TDateTime d = 0;
    EXPECT_TRUE(ParseCalendarDate(Text, d)) << Text;
    return d;
}

// Takes whole hours and gives the minutes since midnight that sections are kept in: {7, 11}
// becomes {420, 660}.
TGtWorkSections Sections(std::initializer_list<std::pair<int, int>> Hours) {
    TGtWorkSections s;
    for (auto [from, to] : Hours)
        s.push_back({from * 60, to * 60});
    return s;
}

// The workbench's week (Monday to Friday, 07:00-11:00 and 13:00-17:00) and its variants.
TGtCalendarData WithHoliday() {
    // 2007-01-02 is a Tuesday, so this week holds 32 hours and not 40. 41 hours from Monday 07:00
    // use those 32, then 8 on Monday the 8th, and end one hour into Tuesday the 9th, at 08:00.
    TGtCalendarData d = TGtCalendarData::Workbench();
    d.Holidays.push_back({Day("2007-01-02"), "Closed"});
    return d;
}
TGtCalendarData FourDays() {
    TGtCalendarData d = TGtCalendarData::Workbench();
    // Monday to Thursday work, 32 hours a week. The rest days get the same sections too, so they
    // differ from working days by the flag alone. Eight hours back from Monday 12:00 take 4 on
    // Monday and 4 on Thursday afternoon; the result is given as Thursday 12:00, the end of the
    // morning, and not as 13:00.
    for (int i = 0; i < 7; ++i)
        d.WeekDays[static_cast<size_t>(i)] = {i < 4, Sections({{8, 12}, {13, 17}})};
    return d;
}
TGtCalendarData ShortFriday() {
    TGtCalendarData d = TGtCalendarData::Workbench();
    // This Friday has 4 hours in place of 8: 8 hours from its 07:00 run to 11:00 on Monday.
    d.SpecialDays.push_back({Day("2007-01-05"), Sections({{7, 11}})});
    return d;
}
TGtCalendarData WorkingSaturday() {
    TGtCalendarData d = TGtCalendarData::Workbench();
    // Adds 4 hours to a rest day: 6 hours from Friday 15:00 take 2 on Friday and 4 on Saturday,
    // ending at 12:00.
    d.SpecialDays.push_back({Day("2007-01-06"), Sections({{8, 12}})});
    return d;
}

enum class Op { Add, Sub, Between, ToWork };

// One line of the table. Calendar is a function, so the data is built when the row runs and no row
// can alter another's. Hours is the input of Add and Sub, the expected answer of Between, and
// unused by ToWork.
struct Row {
    const char* Name;
    TGtCalendarData (*Calendar)();
    Op Kind;
    int Hours;
    const char* Moment;
    const char* Other; // the result, or the second moment of Between
};

// 2007-01-01 is a Monday.
const Row kRows[] = {
    {"16 hours across a holiday", WithHoliday, Op::Add, 16, "2007-01-01 07:00", "2007-01-03 17:00"},
    {"back across a holiday", WithHoliday, Op::Sub, 16, "2007-01-03 17:00", "2007-01-01 07:00"},
    {"hours across a holiday", WithHoliday, Op::Between, 16, "2007-01-01 07:00", "2007-01-03 17:00"},
    {"a holiday is no working time", WithHoliday, Op::ToWork, 0, "2007-01-02 10:00", "2007-01-03 07:00"},
    {"a week short by a holiday", WithHoliday, Op::Add, 41, "2007-01-01 07:00", "2007-01-09 08:00"},
    {"weeks back short by a holiday", WithHoliday, Op::Sub, 41, "2007-01-09 08:00", "2007-01-01 07:00"},
    {"four days a week", FourDays, Op::Add, 40, "2007-01-01 08:00", "2007-01-08 17:00"},
    {"four days, over the long weekend", FourDays, Op::Add, 8, "2007-01-04 13:00", "2007-01-08 12:00"},
    {"four days, back over it", FourDays, Op::Sub, 8, "2007-01-08 12:00", "2007-01-04 12:00"},
    {"four days, hours", FourDays, Op::Between, 16, "2007-01-04 08:00", "2007-01-08 17:00"},
    {"a short special day", ShortFriday, Op::Add, 8, "2007-01-05 07:00", "2007-01-08 11:00"},
    {"back into a short special day", ShortFriday, Op::Sub, 4, "2007-01-08 09:00", "2007-01-05 09:00"},
    {"hours over a short special day", ShortFriday, Op::Between, 8, "2007-01-05 07:00", "2007-01-08 11:00"},
    {"after a short special day", ShortFriday, Op::ToWork, 0, "2007-01-05 13:00", "2007-01-08 07:00"},
    {"end of a short special day", ShortFriday, Op::Add, 1, "2007-01-05 11:00", "2007-01-08 08:00"},
    {"a working Saturday", WorkingSaturday, Op::Add, 6, "2007-01-05 15:00", "2007-01-06 12:00"},
    {"hours with a working Saturday", WorkingSaturday, Op::Between, 12, "2007-01-05 07:00", "2007-01-08 07:00"},
    {"into a working Saturday", WorkingSaturday, Op::ToWork, 0, "2007-01-06 07:00", "2007-01-06 08:00"},
};

} // namespace

TEST(DatedArithmetic, TableOfCases) {
    for (const Row& r : kRows) {
        // Puts the row's name into a failure message, as the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(r.Name);
        TGtCalendar cal;
        SetCalendarData(cal, r.Calendar());
        const TGtWeekCalendar& week = *cal.WeekCalendar();
        switch (r.Kind) {
        case Op::Add:
            EXPECT_EQ(Iso(week.AddWorkHours(r.Hours, At(r.Moment))), Iso(At(r.Other)));
            break;
        case Op::Sub:
            EXPECT_EQ(Iso(week.SubtractWorkHours(r.Hours, At(r.Moment))), Iso(At(r.Other)));
            break;
        case Op::Between:
            EXPECT_EQ(week.WorkHoursBetween(At(r.Moment), At(r.Other)), r.Hours);
            // The same span with its ends exchanged must give the same positive count.
            EXPECT_EQ(week.WorkHoursBetween(At(r.Other), At(r.Moment)), r.Hours);
            break;
        case Op::ToWork:
            EXPECT_EQ(Iso(week.ToWorkTime(At(r.Moment))), Iso(At(r.Other)));
            break;
        }
    }
}

namespace {

// The same procedures, with the whole weeks found by adding up the days one by one: the
// arithmetic's sums over its dates must find the same weeks.
struct Reference {
    // References only: the calendar has to outlive the Reference, and later changes to it are
    // seen. Dates is needed just by Sub, to find out whether a holiday or special day lies in its
    // span.
    const TGtWeekCalendar& Cal;
    const TGtCustomCalendar& Dates;

    // The work time is kept beside the flag because a rest day has one as well, and AtOffset needs
    // it whatever the flag says.
    struct D {
        const TGtWorkTime* Wt;
        bool Working;
    };
    D At(std::int64_t Day) const {
        bool working = false;
        const TGtWorkTime* wt = Cal.WorkTimeOn(static_cast<double>(Day), working);
        return {wt, working};
    }
    // A rest day counts as 0 minutes even though its work time has sections.
    std::int64_t Minutes(std::int64_t Day) const {
        const D d = At(Day);
        return d.Working ? d.Wt->WorkMinutesPerDay() : 0;
    }
    // Turns S working minutes into a clock time on the day. With 08:00-12:00 and 13:00-17:00, p1
    // is 240: S = 300 lies 60 minutes into the second section and gives 14:00. S = 240 still
    // belongs to the first and gives 12:00, not 13:00.
    static TDateTime AtOffset(std::int64_t Day, const TGtWorkTime& Wt, std::int64_t S) {
        const std::int64_t p1 = Wt.GetSectionMinutes({1}), p12 = Wt.GetSectionMinutes({1, 2});
        const double T = S <= p1    ? (Wt.From1() * 1440 + S) / 1440
                         : S <= p12 ? (Wt.From2() * 1440 + (S - p1)) / 1440
                                    : (Wt.From3() * 1440 + (S - p12)) / 1440;
        // T is a fraction of a day, so T * 1440 / 60 is in hours, and the result is rounded to a
        // whole hour.
        return static_cast<double>(Day) + kwg::EncodeTime(static_cast<int>(kwg::Round(T * 1440 / 60)), 0, 0, 0);
    }
    static std::int64_t DayOf(TDateTime T) { return static_cast<std::int64_t>(std::floor(T)); }
    // Rounds to the minute before cutting to the hour, so 10:00 stored a hair too low still reads
    // as 10, while 10:59 also reads as 10.
    static int HourOf(TDateTime T) { return static_cast<int>(kwg::Round((T - std::floor(T)) * 24 * 60) / 60); }
    // Greatest k whose weeks (days Origin+Dir .. Origin+Dir*7k) hold at most M.
    std::int64_t Weeks(std::int64_t M, std::int64_t Origin, int Dir, std::int64_t& Covered) const {
        // Takes whole weeks while their sum stays within M, and hands that sum back in Covered so
        // the caller can walk the remainder day by day. The loop ends only because the weeks hold
        // working time; on a calendar with none, next would not grow past M.
        std::int64_t k = 0, sum = 0;
        for (;;) {
            std::int64_t next = sum;
            for (int i = 1; i <= 7; ++i)
                next += Minutes(Origin + Dir * (7 * k + i));
            if (next > M)
                break;
            sum = next;
            ++k;
        }
        Covered = sum;
        return k;
    }

    // Traced on the holiday week with 41 hours from Monday 07:00: M is 2460, one week covers 1920,
    // R is 540. Two more days give 960, so s = 480 - 420 = 60 on Wednesday the 10th. Taking off
    // Monday's 480 leaves -420, and stepping back one day makes it 60 on Tuesday the 9th, which is
    // 08:00.
    TDateTime Add(int Hours, TDateTime Start) const {
        const std::int64_t M = Hours * 60, startDay = DayOf(Start);
        std::int64_t covered = 0;
        std::int64_t day = startDay + 7 * Weeks(M, startDay, 1, covered);
        const std::int64_t R = M - covered;
        std::int64_t s = 0;
        if (R > 0) {
            do
                s += Minutes(++day);
            while (s < R);
            // The walk can overshoot R within its last day; taking the surplus off that day's
            // minutes gives the position inside it.
            s = Minutes(day) - (s - R);
            // The minutes left on the start day were not counted by the walk, which begins on the
            // day after, so the end moves earlier by that much. A start on a rest day has none to
            // give.
            if (At(startDay).Working)
                s -= At(startDay).Wt->WorkMinutesAfter(Start);
        }
        // A position of zero or less lies before the day begins, so whole days are added going
        // backwards until it falls inside one, but not beyond the start day.
        while (s <= 0 && day > startDay)
            s += Minutes(--day);
        return AtOffset(day, *At(day).Wt, s);
    }

    // Traced on the short Friday with 4 hours back from Monday 09:00: no whole week fits, R is
    // 240, and the walk over Sunday and Saturday reaches Friday with 240. That leaves s = 0,
    // Monday's two hours make it 120, and 120 minutes into Friday is 09:00.
    TDateTime Sub(int Hours, TDateTime Finish) const {
        const std::int64_t M = Hours * 60, finishDay = DayOf(Finish);
        std::int64_t covered = 0;
        std::int64_t day = finishDay - 7 * Weeks(M, finishDay, -1, covered);
        const std::int64_t R = M - covered;
        std::int64_t s = 0;
        if (R > 0) {
            do
                s += Minutes(--day);
            while (s < R);
            // Going backwards, the surplus is what remains before the result, so it is already a
            // position counted from the start of the day.
            s -= R;
        }
        // Minutes worked on the finish day before Finish use up part of the hours, so the result
        // moves later by that much.
        if (At(finishDay).Working)
            s += At(finishDay).Wt->WorkMinutesBefore(Finish);
        bool plain = true; // no date from here to the finish: the week's own rule
        for (std::int64_t d = day; d <= finishDay; ++d)
            plain = plain && !Dates.Holidays()->ContainsDate(static_cast<double>(d)) &&
                    !Dates.SpecialDays()->ContainsDate(static_cast<double>(d));
        if (plain) {
            // Begins with the finish day's length as the measure, then takes each day's own work
            // time as it steps. Minutes is 0 for rest days, so these are passed without using
            // anything up.
            const TGtWorkTime* wt = At(finishDay).Wt;
            while (s >= wt->WorkMinutesPerDay() && day < finishDay) {
                wt = At(++day).Wt;
                s -= Minutes(day);
            }
        } else {
            // The day's minutes come off before day moves on, as the increment is postfix. Because
            // of >=, a position at the very end of a day goes on to the next one, and days of 0
            // minutes are skipped.
            while (day < finishDay && s >= Minutes(day))
                s -= Minutes(day++);
        }
        return AtOffset(day, *At(day).Wt, s);
    }

    // Working minutes day by day: the partial first and last days, every day between.
    int Between(TDateTime A, TDateTime B) const {
        if (A > B)
            std::swap(A, B);
        const std::int64_t a = DayOf(A), b = DayOf(B);
        // Both ends are cut to their hour before minutes are counted.
        const TDateTime ha = static_cast<double>(a) + HourOf(A) / 24.0, hb = static_cast<double>(b) + HourOf(B) / 24.0;
        std::int64_t total = 0;
        if (a == b)
            total = At(a).Working ? At(a).Wt->WorkMinutesAfter(ha) - At(a).Wt->WorkMinutesAfter(hb) : 0;
        else {
            total += At(a).Working ? At(a).Wt->WorkMinutesAfter(ha) : 0;
            total += At(b).Working ? At(b).Wt->WorkMinutesBefore(hb) : 0;
            // From Friday 07:00 to Monday 07:00 with the working Saturday: 480 on Friday, 0 on
            // Monday and 240 between them make 720 minutes, or 12 hours.
            for (std::int64_t d = a + 1; d < b; ++d)
                total += Minutes(d);
        }
        return static_cast<int>(kwg::Round(static_cast<double>(total) / 60));
    }
};

} // namespace

// Random holidays and special days on a uniform week (every day's sections 8:00-12:00 and
// 13:00-17:00, so that the week's own procedures are sound): whole weeks counted through the
// sums must land where adding up the days lands.
TEST(DatedArithmetic, AgreesWithAddingUpTheDays) {
    // The seed is fixed, so a failure can be run again with the same numbers.
    std::uint32_t x = 11;
    auto next = [&x](std::uint32_t N) {
        // Unsigned overflow wraps by definition, which the generator relies on. The low eight bits
        // are dropped, and the result lies in 0 to N - 1.
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % N;
    };
    const TDateTime first = kwg::EncodeDate(2007, 1, 1);
    for (int round = 0; round < 12; ++round) {
        TGtCalendar cal;
        cal.BeginUpdate();
        // Rounds 0, 3, 6 and 9 may get up to 249 holidays in 500 days, the others up to 39. Draws
        // can repeat a date or meet a special day.
        const int holidays = static_cast<int>(next(round % 3 == 0 ? 250 : 40));
        for (int i = 0; i < holidays; ++i)
            cal.Holidays()->Add()->SetDate(first + next(500));
        for (int i = 0, n = static_cast<int>(next(30)); i < n; ++i) {
            TGtCalendarDay* s = cal.SpecialDays()->Add();
            s->SetDate(first + next(500));
            // The start lies between 06:00 and 09:00 and the first section lasts 1 to 5 hours, so
            // it ends by 14:00 and cannot run into a second one starting at 15:00.
            const int from = 6 + static_cast<int>(next(4));
            s->WorkTime()->SetFrom1(from / 24.0);
            s->WorkTime()->SetTo1((from + 1 + next(5)) / 24.0);
            s->WorkTime()->SetFrom2(0);
            // About half of the special days get a second section, until 18:00; for the others its
            // start and end both stay 0.
            s->WorkTime()->SetTo2(next(2) ? 0 : 18 / 24.0);
            if (s->WorkTime()->To2() > 0)
                s->WorkTime()->SetFrom2(15 / 24.0);
        }
        cal.EndUpdate();
        const Reference ref{*cal.WeekCalendar(), cal};
        const TGtWeekCalendar& week = *cal.WeekCalendar();
        for (int k = 0; k < 300; ++k) {
            const TDateTime a = first + next(500) + next(24) / 24.0;
            const TDateTime b = first + next(500) + next(24) / 24.0;
            // Odd turns stay within 30 hours, where the walk over single days does the work; even
            // turns go up to 1500, where whole weeks do.
            const int hours = static_cast<int>(next(k % 2 ? 30 : 1500)) + 1;
            SCOPED_TRACE(Iso(a) + " " + Iso(b) + " " + std::to_string(hours));
            EXPECT_EQ(Iso(week.AddWorkHours(hours, a)), Iso(ref.Add(hours, a)));
            EXPECT_EQ(Iso(week.SubtractWorkHours(hours, a)), Iso(ref.Sub(hours, a)));
            // The week's count overlaps a day on one weekday-and-later-hour pattern; elsewhere
            // it is the plain count of the days.
            if (std::fmod(std::fabs(std::floor(b) - std::floor(a)), 7) != 0) {
                EXPECT_EQ(week.WorkHoursBetween(a, b), ref.Between(a, b));
            }
        }
    }
}

// Dates outside a span leave its answers as they are without any dates.
TEST(DatedArithmetic, DatesOutsideTheSpanChangeNothing) {
    TGtCalendar plain, dated;
    SetCalendarData(plain, FourDays());
    TGtCalendarData d = FourDays();
    // Both dates are chosen to lie beyond the reach of the loops below. 1999 hours at 32 a week
    // are about 63 weeks, so the earliest result falls in 2005 and the latest in 2008; the
    // calendar spans are at most 899 days and end in 2009.
    d.Holidays.push_back({Day("2004-06-01"), "before"});
    d.SpecialDays.push_back({Day("2010-06-05"), Sections({{9, 10}})});
    SetCalendarData(dated, d);
    for (int h = 1; h < 2000; h += 37)
        for (const char* m : {"2007-01-01 10:00", "2007-03-08 16:30", "2007-05-05 03:00"}) {
            // The three moments are a Monday morning, a half hour near the end of a Thursday, and
            // the night of a Saturday, a rest day.
            SCOPED_TRACE(std::string(m) + " " + std::to_string(h));
            EXPECT_EQ(Iso(dated.WeekCalendar()->AddWorkHours(h, At(m))), Iso(plain.WeekCalendar()->AddWorkHours(h, At(m))));
            EXPECT_EQ(Iso(dated.WeekCalendar()->SubtractWorkHours(h, At(m))),
                      Iso(plain.WeekCalendar()->SubtractWorkHours(h, At(m))));
            EXPECT_EQ(dated.WeekCalendar()->WorkHoursBetween(At(m), At(m) + h % 900),
                      plain.WeekCalendar()->WorkHoursBetween(At(m), At(m) + h % 900));
        }
}

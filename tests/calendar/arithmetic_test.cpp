/*
 * Checks the working-hour arithmetic of TGtWeekCalendar: adding and subtracting hours, moving into
 * working time and counting the hours between two moments. Two tables hold fixed answers for the
 * default week; further tests change sections or day kinds and look at long spans, rounding, empty
 * weeks and range errors. The last test builds random weeks and compares the calendar with
 * Reference, which works the same answers out day by day on a TGtTimeIterate. Each test builds its
 * own calendar, so a changed section does not reach the next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "calendar/GtTimeIterate.h"
#include "calendar/GtWeekCalendar.h"
#include "rtl/SysUtils.h"

namespace {

TDateTime At(const char* Text) {
    return kwg::StrToDateTime(Text);
}
// Results are compared as ISO text with milliseconds, so a failure prints readable moments and
// floating-point noise below a millisecond step seldom matters.
std::string Iso(TDateTime Value) {
    return kwg::DateTimeToISO(Value);
}

enum class Op { Add, Sub, ToWork };

struct Row {
    Op Kind;
    // Not used by the calculation in ToWork rows, which carry 0; it only shows up in the trace
    // text there.
    int Hours;
    const char* Moment;
    const char* Expected;
};

// The default week: Monday to Friday, 8:00-12:00 and 13:00-17:00; 2007-01-01 is a Monday.
const Row kRows[] = {
    {Op::Add, 2, "2007-01-01 10:00", "2007-01-01 12:00"},
    {Op::Add, 1, "2007-01-01 12:00", "2007-01-01 14:00"},
    {Op::Add, 1, "2007-01-01 12:30", "2007-01-01 14:00"},
    {Op::Add, 3, "2007-01-01 16:00", "2007-01-02 10:00"},
    {Op::Add, 8, "2007-01-01 08:00", "2007-01-01 17:00"},
    {Op::Add, 8, "2007-01-01 17:00", "2007-01-02 17:00"},
    {Op::Add, 1, "2007-01-05 17:00", "2007-01-08 09:00"},
    {Op::Add, 2, "2007-01-06 10:00", "2007-01-08 10:00"},
    {Op::Add, 6, "2007-01-05 14:00", "2007-01-08 11:00"},
    {Op::Add, 40, "2007-01-01 08:00", "2007-01-05 17:00"},
    {Op::Add, 40, "2007-01-01 10:00", "2007-01-05 17:00"},
    {Op::Add, 41, "2007-01-01 10:00", "2007-01-08 11:00"},
    {Op::ToWork, 0, "2007-01-01 07:00", "2007-01-01 08:00"},
    {Op::ToWork, 0, "2007-01-01 12:00", "2007-01-01 12:00"},
    {Op::ToWork, 0, "2007-01-01 13:00", "2007-01-01 12:00"},
    {Op::ToWork, 0, "2007-01-01 14:00", "2007-01-01 14:00"},
    {Op::ToWork, 0, "2007-01-01 17:00", "2007-01-02 08:00"},
    {Op::ToWork, 0, "2007-01-06 10:00", "2007-01-08 08:00"},
    {Op::Sub, 2, "2007-01-01 17:00", "2007-01-01 15:00"},
    {Op::Sub, 2, "2007-01-01 10:00", "2007-01-01 08:00"},
    {Op::Sub, 4, "2007-01-01 17:00", "2007-01-01 12:00"},
    {Op::Sub, 8, "2007-01-01 17:00", "2007-01-01 08:00"},
    {Op::Sub, 9, "2007-01-01 17:00", "2006-12-29 16:00"},
    {Op::Sub, 1, "2007-01-01 08:00", "2006-12-29 16:00"},
    {Op::Sub, 40, "2007-01-05 17:00", "2007-01-01 08:00"},
    {Op::Sub, 0, "2007-01-06 10:30", "2007-01-06 10:30"},
    // Hours 0 moves into working time.
    {Op::Add, 0, "2007-01-06 10:00", "2007-01-08 08:00"},
};

// The two moments may stand in either order: rows where A is later than B expect the same positive
// count as a forward span.
struct Between {
    const char* A;
    const char* B;
    int Expected;
};

// Friday 10:00 to Tuesday 10:00 is 6 hours on Friday, 8 on Monday and 2 on Tuesday, so 16. Both
// ends are first cut down to the full hour: 16:30 and 09:45 count as 16:00 and 09:00, which leaves
// 1 + 1 = 2 hours.
const Between kBetween[] = {
    {"2007-01-01 10:00", "2007-01-01 15:00", 4},
    {"2007-01-01 17:00", "2007-01-01 08:00", 8},
    {"2007-01-01 08:00", "2007-01-02 08:00", 8},
    {"2007-01-05 10:00", "2007-01-09 10:00", 16},
    {"2007-01-05 16:30", "2007-01-08 09:45", 2},
    {"2007-01-01 10:00", "2007-01-08 09:00", 39},
    {"2007-01-01 10:00", "2007-01-08 11:00", 49},
    {"2007-01-06 09:00", "2007-01-06 15:00", 0},
    // Several weeks are counted by the week's minutes, not walked.
    {"2007-01-01 08:00", "2007-12-28 17:00", 2080},
    {"2007-01-08 11:00", "2007-01-01 10:00", 49},
};

} // namespace

TEST(WorkArithmetic, DefaultWeekTable) {
    TGtWeekCalendar cal;
    for (const Row& r : kRows) {
        // All rows share one expectation below, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(r.Moment) + " hours " + std::to_string(r.Hours));
        TDateTime got = 0;
        switch (r.Kind) {
        case Op::Add:
            got = cal.AddWorkHours(r.Hours, At(r.Moment));
            break;
        case Op::Sub:
            got = cal.SubtractWorkHours(r.Hours, At(r.Moment));
            break;
        case Op::ToWork:
            got = cal.ToWorkTime(At(r.Moment));
            break;
        }
        EXPECT_EQ(Iso(got), Iso(At(r.Expected)));
    }
}

TEST(WorkArithmetic, WorkHoursBetweenTable) {
    TGtWeekCalendar cal;
    for (const Between& b : kBetween) {
        SCOPED_TRACE(std::string(b.A) + " .. " + b.B);
        EXPECT_EQ(cal.WorkHoursBetween(At(b.A), At(b.B)), b.Expected);
    }
}

// Spans of many weeks are counted by the week's minutes: the answers are those of the short
// span, shifted by whole weeks.
TEST(WorkArithmetic, WholeWeeksAreJumped) {
    TGtWeekCalendar cal;
    const TDateTime mon10 = At("2007-01-01 10:00");
    for (int weeks : {1, 52, 520, 5200}) {
        SCOPED_TRACE(weeks);
        // A TDateTime counts days, so adding 7.0 per week moves a moment by whole weeks and keeps
        // its weekday and time. The default week has 40 working hours, hence the matching 40 *
        // weeks in the calls.
        const double shift = 7.0 * weeks;
        EXPECT_EQ(Iso(cal.AddWorkHours(40 * weeks + 2, mon10)), Iso(At("2007-01-01 12:00") + shift));
        EXPECT_EQ(Iso(cal.AddWorkHours(40 * weeks + 6, At("2007-01-05 14:00"))),
                  Iso(At("2007-01-08 11:00") + shift));
        EXPECT_EQ(Iso(cal.SubtractWorkHours(40 * weeks + 9, At("2007-01-01 17:00") + shift)),
                  Iso(At("2006-12-29 16:00")));
        // The short span is 6 hours on Monday after 10:00, 8 on Tuesday and 6 on Wednesday before
        // 15:00, together 20. The next line swaps the ends and expects the same count.
        EXPECT_EQ(cal.WorkHoursBetween(mon10, At("2007-01-03 15:00") + shift), 20 + 40 * weeks);
        EXPECT_EQ(cal.WorkHoursBetween(At("2007-01-03 15:00") + shift, mon10), 20 + 40 * weeks);
    }
}

TEST(WorkArithmetic, HalfHourSectionsStillGiveWholeHours) {
    TGtWeekCalendar cal;
    // The first section becomes 8:30-12:30 while the second keeps starting on a full hour, so
    // exact offsets often fall on a half hour. The answers must still be rounded to whole hours,
    // which the loop checks for both directions.
    for (int i = 0; i < 7; ++i) {
        TGtWorkTime* wt = cal.Days(static_cast<TGtWeekDay>(i))->WorkTime();
        wt->SetFrom1(kwg::EncodeTime(8, 30, 0, 0));
        wt->SetTo1(kwg::EncodeTime(12, 30, 0, 0));
    }
    const TDateTime start = At("2007-01-01 08:00");
    for (int hours = 0; hours <= 60; ++hours) {
        SCOPED_TRACE(hours);
        for (TDateTime r :
             {cal.AddWorkHours(hours, start), cal.SubtractWorkHours(hours, At("2007-01-05 17:00"))}) {
            EXPECT_EQ(kwg::MinuteOf(r), 0);
            EXPECT_EQ(kwg::SecondOf(r), 0);
        }
    }
}

TEST(WorkArithmetic, WeekWithoutWorkingMinutesFailsWithDivisionByZero) {
    TGtWeekCalendar cal;
    // Saturday and Sunday rest by default, so turning the first five days into rest days leaves a
    // week of zero working minutes.
    for (int i = 0; i < 5; ++i)
        cal.Days(static_cast<TGtWeekDay>(i))->SetDayKind(dkRestDay);
    const TDateTime t = At("2007-01-01 10:00");
    EXPECT_THROW(cal.AddWorkHours(1, t), EDivByZero);
    EXPECT_THROW(cal.SubtractWorkHours(1, t), EDivByZero);
    EXPECT_THROW(cal.ToWorkTime(t), EDivByZero);
    // Counting hours does not need the week's minutes as a divisor, so a week without work gives 0
    // here where the other three calls throw.
    EXPECT_EQ(cal.WorkHoursBetween(t, At("2007-03-01 10:00")), 0);

    // Working days whose sections are all empty: the same.
    TGtWeekCalendar empty;
    // A section whose end equals its start holds no minutes. The day kinds stay as they are, so
    // this reaches zero through the sections alone.
    for (int i = 0; i < 7; ++i) {
        TGtWorkTime* wt = empty.Days(static_cast<TGtWeekDay>(i))->WorkTime();
        wt->SetTo1(wt->From1());
        wt->SetTo2(wt->From2());
    }
    EXPECT_THROW(empty.AddWorkHours(3, t), EDivByZero);
}

TEST(WorkArithmetic, LargeAndNegativeHoursAreErrorsNotGarbage) {
    TGtWeekCalendar cal;
    const TDateTime t = At("2007-01-01 10:00");
    const int big = std::numeric_limits<int>::max();
    // The message is compared as well as the type, which EXPECT_THROW cannot do.
    try {
        cal.AddWorkHours(big, t);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "Result out of the date range 0001-01-01 to 9999-12-31");
    }
    EXPECT_THROW(cal.SubtractWorkHours(big, t), EConvertError);
    // 36 million hours overflow 32 bits once turned into minutes; on a seven-day week of 23
    // working hours a day they still end inside the date range.
    TGtWeekCalendar full;
    // The weekend has to be made working too, and the second section emptied, to get exactly 23
    // hours on each of the seven days.
    for (int i = 0; i < 7; ++i) {
        TGtWeekCalendarDay* day = full.Days(static_cast<TGtWeekDay>(i));
        day->SetDayKind(dkWorkDay);
        day->WorkTime()->SetFrom1(0);
        day->WorkTime()->SetTo1(kwg::EncodeTime(23, 0, 0, 0));
        day->WorkTime()->SetFrom2(0);
        day->WorkTime()->SetTo2(0);
    }
    // 36,000,000 * 60 is 2,160,000,000, above the 32-bit limit of 2,147,483,647. At 23 hours a day
    // it makes 1,565,217 full days and 9 hours more, hence the 09:00 in the answer.
    EXPECT_EQ(Iso(full.AddWorkHours(36000000, At("0001-01-01 00:00"))), "4286-06-03T09:00:00.000");
    // The start is the last working moment of the last permitted date, and the next line uses the
    // first one of the first date, so a single hour already leaves the range.
    EXPECT_THROW(cal.AddWorkHours(1, At("9999-12-31 17:00")), EConvertError);
    EXPECT_THROW(cal.SubtractWorkHours(1, At("0001-01-01 08:00")), EConvertError);
    // A negative count is refused with EGtError, a different type from the EConvertError used for
    // range failures and for moments that are not finite.
    EXPECT_THROW(cal.AddWorkHours(-1, t), EGtError);
    EXPECT_THROW(cal.SubtractWorkHours(-5, t), EGtError);
    EXPECT_THROW(cal.AddWorkHours(1, std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_THROW(cal.WorkHoursBetween(t, std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(WorkArithmetic, OffsetPastMidnightIsAnInvalidTime) {
    TGtWeekCalendar cal;
    for (int i = 0; i < 7; ++i) {
        TGtWorkTime* wt = cal.Days(static_cast<TGtWeekDay>(i))->WorkTime();
        wt->SetFrom2(kwg::EncodeTime(13, 0, 0, 0));
        wt->SetTo2(kwg::EncodeTime(23, 30, 0, 0));
    }
    // Two whole weeks of 72.5 hours end at the end of a working day, 23:30, which rounds to
    // hour 24.
    EXPECT_THROW(cal.AddWorkHours(145, At("2007-01-01 10:00")), EConvertError);
    // One hour less is 8640 minutes: one week of 4350 and 4290 over. The walk ends on Monday 15
    // January with 60 minutes to go, which is 09:00.
    EXPECT_EQ(Iso(cal.AddWorkHours(144, At("2007-01-01 10:00"))), "2007-01-15T09:00:00.000");
}

// A day with one section and two empty ones is where a stepwise minute count re-enters
// itself; the arithmetic on such a week must give plain answers.
TEST(WorkArithmetic, OneSectionDays) {
    TGtWeekCalendar cal;
    for (int i = 0; i < 7; ++i) {
        TGtWorkTime* wt = cal.Days(static_cast<TGtWeekDay>(i))->WorkTime();
        wt->SetFrom1(kwg::EncodeTime(9, 0, 0, 0));
        wt->SetTo1(kwg::EncodeTime(17, 0, 0, 0));
        // Start and end both at 0 make the second section empty, so 9:00-17:00 is the whole
        // working day.
        wt->SetFrom2(0);
        wt->SetTo2(0);
    }
    // Two of the three hours fit before 17:00 on Monday; the third runs from 9:00 to 10:00 on
    // Tuesday.
    EXPECT_EQ(Iso(cal.AddWorkHours(3, At("2007-01-01 15:00"))), Iso(At("2007-01-02 10:00")));
    EXPECT_EQ(Iso(cal.SubtractWorkHours(3, At("2007-01-02 10:00"))), Iso(At("2007-01-01 15:00")));
    EXPECT_EQ(cal.WorkHoursBetween(At("2007-01-01 15:00"), At("2007-01-02 10:00")), 3);
    EXPECT_EQ(Iso(cal.ToWorkTime(At("2007-01-01 18:00"))), Iso(At("2007-01-02 09:00")));
}

namespace {

// The procedures again, step by step, with a time iterator as the cursor: the arithmetic's
// own integer cursor must move exactly like it.
struct Reference {
    const TGtWeekCalendar& Cal;

    const TGtWeekCalendarDay* Rec(TDateTime D) const { return Cal.DayOf(D); }
    // Any kind other than dkWorkDay counts as not working, whatever sections the day still holds.
    static bool Working(const TGtWeekCalendarDay* D) { return D->DayKind() == dkWorkDay; }

    // Turns S working minutes into a clock time on Date by finding the section they end in. A
    // boundary belongs to the earlier section: with the default day, 240 minutes give 12:00 and
    // not 13:00. The time is then rounded to a whole hour, so 23:30 becomes hour 24, which
    // EncodeTime rejects.
    static TDateTime AtOffset(TDateTime Date, const TGtWorkTime& Wt, int S) {
        const int p1 = Wt.GetSectionMinutes({1}), p12 = Wt.GetSectionMinutes({1, 2});
        const double T = S <= p1    ? (Wt.From1() * 1440 + S) / 1440
                         : S <= p12 ? (Wt.From2() * 1440 + (S - p1)) / 1440
                                    : (Wt.From3() * 1440 + (S - p12)) / 1440;
        return Date + kwg::EncodeTime(static_cast<int>(kwg::Round(T * 1440 / 60)), 0, 0, 0);
    }

    // Jumps the whole weeks first, then walks days until the remaining minutes are covered. From
    // Friday 14:00 with 6 hours, Monday brings 480 minutes for the 360 needed; s becomes 360, less
    // the 180 still left on Friday, so 180 minutes into Monday: 11:00.
    TDateTime Add(int Hours, TDateTime Start) const {
        const int M = Hours * 60, W = Cal.WeekWorkMinutes();
        TGtTimeIterate it(vzYearWeek, Start);
        it.MoveBy(M / W);
        it.SetGranularity(vzMonthDay);
        int s = 0;
        if (M % W > 0) {
            // The loop body runs at least once, and it can only end on a day that raised s, so d
            // is set and is a working day afterwards.
            const TGtWeekCalendarDay* d = nullptr;
            do {
                it.Next();
                d = Rec(it.CurrentDate());
                if (Working(d))
                    s += d->WorkTime()->WorkMinutesPerDay();
            } while (s < M % W);
            s = d->WorkTime()->WorkMinutesPerDay() - (s - M % W);
            if (Working(Rec(Start)))
                s -= Rec(Start)->WorkTime()->WorkMinutesAfter(Start);
        }
        // A result of zero or less means an earlier day was enough. Two hours from Monday 10:00
        // give 120 - 360 = -240 on Tuesday; stepping back adds Monday's 480 and leaves 240, which
        // is 12:00. Zero steps back too, so a full day ends at 17:00 and not at the next morning.
        while (s <= 0 && it.CurrentDate() > kwg::DateOf(Start)) {
            it.Prior();
            if (Working(Rec(it.CurrentDate())))
                s += Rec(it.CurrentDate())->WorkTime()->WorkMinutesPerDay();
        }
        return AtOffset(it.CurrentDate(), *Rec(it.CurrentDate())->WorkTime(), s);
    }

    // Walks back until enough minutes are gathered, then keeps the surplus as an offset. Nine
    // hours before Monday 17:00 gather Friday and Thursday, 960 minutes, less 540 leaves 420;
    // Monday's 480 make 900.
    TDateTime Sub(int Hours, TDateTime Finish) const {
        const int M = Hours * 60, W = Cal.WeekWorkMinutes();
        TGtTimeIterate it(vzYearWeek, Finish);
        it.MoveBy(-(M / W));
        it.SetGranularity(vzMonthDay);
        int s = 0;
        if (M % W > 0) {
            do {
                it.Prior();
                if (Working(Rec(it.CurrentDate())))
                    s += Rec(it.CurrentDate())->WorkTime()->WorkMinutesPerDay();
            } while (s < M % W);
            s -= M % W;
        }
        const TGtWeekCalendarDay* d = Rec(Finish);
        if (Working(d))
            s += d->WorkTime()->WorkMinutesBefore(Finish);
        // Moves forward while the offset fills a day: 900 less Friday's 480 leaves 420, which is
        // Friday 16:00. On the first pass d is still the finish day's record; later it is the day
        // under the cursor.
        while (s >= d->WorkTime()->WorkMinutesPerDay() && it.CurrentDate() < kwg::DateOf(Finish)) {
            it.Next();
            d = Rec(it.CurrentDate());
            if (Working(d))
                s -= d->WorkTime()->WorkMinutesPerDay();
        }
        return AtOffset(it.CurrentDate(), *Rec(it.CurrentDate())->WorkTime(), s);
    }

    int Between(TDateTime A, TDateTime B) const {
        A = TGtTimeIterate(vzDayHour, A).CurrentValue();
        B = TGtTimeIterate(vzDayHour, B).CurrentValue();
        if (A > B)
            std::swap(A, B);
        const std::int64_t M = kwg::Trunc((B - A) * 1440);
        TGtTimeIterate it(vzYearWeek, A);
        std::int64_t total = 0;
        if (kwg::SameDate(A, B)) {
            if (Working(Rec(A)))
                total = Rec(A)->WorkTime()->WorkMinutesAfter(A) - Rec(A)->WorkTime()->WorkMinutesAfter(B);
        } else {
            it.MoveBy(static_cast<int>(M / 10080));
            // R is the minutes of the full days strictly between the two end days, once whole
            // weeks are taken out. Friday 10:00 to Tuesday 10:00 is 5760 - 840 - 600 = 4320, three
            // days. Rounding matters because EndOfTheDay lies just short of midnight.
            const std::int64_t R = M % 10080 - kwg::Round((kwg::EndOfTheDay(A) - A) * 1440) -
                                   kwg::Round((B - kwg::StartOfTheDay(B)) * 1440);
            if (Working(Rec(A)))
                total += Rec(A)->WorkTime()->WorkMinutesAfter(A);
            if (Working(Rec(B)))
                total += Rec(B)->WorkTime()->WorkMinutesBefore(B);
            if (R > 0) {
                it.SetGranularity(vzMonthDay);
                std::int64_t c = 0;
                do {
                    c += 1440;
                    it.Next();
                    if (Working(Rec(it.CurrentDate())))
                        total += Rec(it.CurrentDate())->WorkTime()->WorkMinutesPerDay();
                } while (c < R);
            }
            total += M / 10080 * Cal.WeekWorkMinutes();
        }
        return static_cast<int>(kwg::Round(static_cast<double>(total) / 60));
    }
};

} // namespace

TEST(WorkArithmetic, AgreesWithTheStepwiseProceduresOnRandomWeeks) {
    // The fixed seed gives the same sequence on each run, so a failing week can be reproduced.
    // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which are the
    // least random in such a generator.
    std::uint32_t x = 7;
    auto next = [&x](std::uint32_t N) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % N;
    };
    const TDateTime first = kwg::EncodeDate(2006, 12, 1);
    for (int week = 0; week < 40; ++week) {
        TGtWeekCalendar cal;
        // Ordered sections on whole and half hours, one to three of them, some days resting.
        for (int d = 0; d < 7; ++d) {
            TGtWeekCalendarDay* day = cal.Days(static_cast<TGtWeekDay>(d));
            day->SetDayKind(next(4) == 0 ? dkRestDay : dkWorkDay);
            // The day starts between 6:00 and 8:30. Sections last 2 to 7 half hours and gaps add 1
            // to 3, so the latest possible end is 17 + 7 + 3 + 7 + 3 + 7 = 44, that is 22:00.
            int t = 12 + static_cast<int>(next(6)); // half hours since midnight
            for (int i = 1; i <= 3; ++i) {
                // The first section is used on each day, so a working day has at least an hour;
                // unused ones are stored as 0 to 0.
                const bool used = i == 1 || next(3) != 0;
                const int from = t, to = used ? t + 2 + static_cast<int>(next(6)) : t;
                day->WorkTime()->SetFrom(i, used ? from / 48.0 : 0);
                day->WorkTime()->SetTo(i, used ? to / 48.0 : 0);
                t = to + 1 + static_cast<int>(next(3));
            }
        }
        // Happens when all seven days rest. Reference would then divide by zero.
        if (cal.WeekWorkMinutes() == 0)
            continue;
        const Reference ref{cal};
        for (int k = 0; k < 200; ++k) {
            const TDateTime a = first + next(400) + next(96) / 96.0;
            const TDateTime b = first + next(400) + next(96) / 96.0;
            // Odd rounds stay within 30 hours and even ones go up to 3000, so both the day walk
            // and the week jump are used. Zero is left out: the table wants Saturday 10:30 less 0
            // hours unchanged, while Reference would give 08:00.
            const int hours = static_cast<int>(next(k % 2 ? 30 : 3000)) + 1;
            SCOPED_TRACE(Iso(a) + " " + Iso(b) + " " + std::to_string(hours));
            // Late sections may end the day at hour 24: both sides must fail alike then.
            auto text = [](auto F) {
                try {
                    return Iso(F());
                } catch (const Exception& e) {
                    return std::string("error: ") + e.what();
                }
            };
            EXPECT_EQ(text([&] { return cal.AddWorkHours(hours, a); }),
                      text([&] { return ref.Add(hours, a); }));
            EXPECT_EQ(text([&] { return cal.SubtractWorkHours(hours, a); }),
                      text([&] { return ref.Sub(hours, a); }));
            EXPECT_EQ(cal.WorkHoursBetween(a, b), ref.Between(a, b));
        }
    }
}

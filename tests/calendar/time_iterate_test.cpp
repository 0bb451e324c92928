/*
 * Checks a moment that moves along the calendar in units from one hour to one year: where the unit
 * around it begins and ends, where a step takes it, and how many units lie between two moments.
 * The iterator holds a value, a unit and a position that counts steps, and much of the code is
 * about which calls move, reset or keep that position. A second kind of iterator asks a zoom
 * source for its unit at the time of each call, so the tests change the zoom between calls.
 * Expected moments are compared exactly as doubles, without a tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "calendar/GtTimeIterate.h"
#include "rtl/SysUtils.h"

using namespace kwg;

namespace {

TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(y, m, d, h, n, s, ms);
}

// A stand-in for the chart: the zoom is whatever the test sets.
class TFakeZoom : public IGtZoomSource {
public:
    // Public, and read anew on each call of GetViewZoom, so a test can change it after an iterator
    // has been attached, even to a value outside the type.
    TGtTimeUnitType Zoom = vzMonthDay;
    TGtTimeUnitType GetViewZoom() const override { return Zoom; }
};

// The walk the iterator's UnitsBetween stands for, step by step, to check the arithmetic.
int WalkUnitsBetween(const TGtTimeIterate& It, TDateTime Moment) {
    if (It.IsInCurrentUnit(Moment))
        return 0;
    // Walks a separate iterator, so the one under test keeps its value and position.
    TGtTimeIterate t(It.GetGranularity(), It.CurrentValue());
    TDateTime target = Moment;
    if (t.UnitStart() > Moment) {
        // For an earlier moment the ends change places: the walk starts at the moment and goes
        // forward to the iterator's value, which makes the count positive either way.
        t.SetCurrentValue(Moment);
        target = It.CurrentValue();
    }
    t.Reset();
    // Only goes forward, so it ends because the exchange above has put the target at or after the
    // starting unit.
    while (!t.IsInCurrentUnit(target))
        t.Next();
    return t.Position();
}

} // namespace

TEST(TimeIterate, SetCurrentValueReducesToTheHourAndResets) {
    TGtTimeIterate it(vzDayHour, DT(2006, 5, 5));
    // Gives the position something to lose, so that the 0 below proves a reset.
    it.MoveBy(4);
    it.SetCurrentValue(DT(2007, 1, 1, 10, 45));
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 1, 10));
    EXPECT_EQ(it.Position(), 0);
    // Sets the counter without moving the value; otherwise the next call would not find an equal
    // value.
    it.SetPosition(5);
    it.SetCurrentValue(DT(2007, 1, 1, 10)); // equal to the stored value: nothing happens
    EXPECT_EQ(it.Position(), 5);
    it.SetCurrentValue(DT(2007, 1, 1, 10, 30)); // differs, though it reduces to the same hour
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 1, 10));
    EXPECT_EQ(it.Position(), 0);
}

TEST(TimeIterate, HourIsReadAfterRoundingToTheMillisecond) {
    TGtTimeIterate it(vzDayHour, DT(2006, 5, 5));
    // 0.6 ms past 23:59:59.999 rounds up to midnight, so the hour read is 0 of the next day.
    // Cutting off the fraction would give 23:00 on January 1.
    it.SetCurrentValue(DT(2007, 1, 1, 23, 59, 59, 999) + OneMillisecond * 0.6);
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 2));
}

TEST(TimeIterate, DateAndTimeSetters) {
    TGtTimeIterate it(vzMonthDay, DT(2007, 1, 1, 10));
    // The time of day given, 15:00, is dropped, and so is the 10:00 held before.
    it.SetCurrentDate(DT(2007, 1, 3, 15));
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 3));
    it.SetCurrentValue(DT(2007, 1, 1, 10));
    it.MoveBy(2);
    it.SetCurrentTime(EncodeTime(10, 59, 0, 0)); // same hour: nothing happens
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 3, 10));
    EXPECT_EQ(it.Position(), 2);
    // 14:30 is cut to 14:00 and the date is kept; as the hour differs this time, the position
    // starts over.
    it.SetCurrentTime(EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 3, 14));
    EXPECT_EQ(it.Position(), 0);
    EXPECT_EQ(it.CurrentDate(), DT(2007, 1, 3));
    EXPECT_EQ(it.CurrentTime(), EncodeTime(14, 0, 0, 0));
}

TEST(TimeIterate, BadMomentsAreConversionErrors) {
    TGtTimeIterate it(vzDayHour, DT(2007, 1, 1, 10));
    EXPECT_THROW(it.SetCurrentValue(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // 3,000,000 days after 1899-12-30 fall beyond the year 9999.
    EXPECT_THROW(it.SetCurrentValue(3.0e6), EConvertError);
    EXPECT_THROW((void)it.UnitsBetween(std::numeric_limits<double>::infinity()), EConvertError);
    EXPECT_THROW((void)it.IsInCurrentUnit(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // The refused calls have left the value as it was.
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 1, 10));
}

// Start and End are both inside the unit: End is its last millisecond, not the start of the next
// one.
struct TUnitCase {
    TGtTimeUnitType Unit;
    TDateTime Moment, Start, End;
};

class UnitBounds : public ::testing::TestWithParam<TUnitCase> {};

TEST_P(UnitBounds, StartAndEnd) {
    const TUnitCase& c = GetParam();
    TGtTimeIterate it(c.Unit, c.Moment);
    EXPECT_EQ(it.UnitStart(), c.Start) << DateTimeToISO(it.UnitStart());
    EXPECT_EQ(it.UnitEnd(), c.End) << DateTimeToISO(it.UnitEnd());
    // The static function has to agree with the iterator for the same moment and unit.
    EXPECT_EQ(TGtTimeIterate::UnitStartOf(c.Moment, c.Unit), c.Start);
}

// The moments sit at the edges of units or just beside them. Blocks of 3, 7 and 10 days follow the
// serial day and ignore months and years: 2007-01-01 is day 39083, 39083 mod 3 is 2, so its block
// starts on 39082, which is 2006-12-31. Calendar weeks start on Monday, so Thursday 2009-01-01
// belongs to the week of 2008-12-29.
INSTANTIATE_TEST_SUITE_P(
    AllUnits, UnitBounds,
    ::testing::Values(
        TUnitCase{vzDayHour, DT(2007, 1, 1, 10), DT(2007, 1, 1, 10), DT(2007, 1, 1, 10, 59, 59, 999)},
        TUnitCase{vzDayTwoHour, DT(2007, 1, 1, 11), DT(2007, 1, 1, 10), DT(2007, 1, 1, 11, 59, 59, 999)},
        TUnitCase{vzDayFourHour, DT(2007, 1, 1, 23), DT(2007, 1, 1, 20), DT(2007, 1, 1, 23, 59, 59, 999)},
        TUnitCase{vzDaySixHour, DT(2007, 1, 1, 5), DT(2007, 1, 1, 0), DT(2007, 1, 1, 5, 59, 59, 999)},
        TUnitCase{vzWeekDay, DT(2007, 1, 1, 5), DT(2007, 1, 1), DT(2007, 1, 1, 23, 59, 59, 999)},
        TUnitCase{vzMonthDay, DT(2007, 2, 28, 23), DT(2007, 2, 28), DT(2007, 2, 28, 23, 59, 59, 999)},
        TUnitCase{vzThreeDay, DT(2007, 1, 1), DT(2006, 12, 31), DT(2007, 1, 2, 23, 59, 59, 999)},
        TUnitCase{vzThreeDay, DT(2007, 1, 2, 22), DT(2006, 12, 31), DT(2007, 1, 2, 23, 59, 59, 999)},
        TUnitCase{vzThreeDay, DT(2007, 1, 3), DT(2007, 1, 3), DT(2007, 1, 5, 23, 59, 59, 999)},
        TUnitCase{vzSevenDay, DT(2007, 1, 3), DT(2006, 12, 31), DT(2007, 1, 6, 23, 59, 59, 999)},
        TUnitCase{vzYearWeek, DT(2007, 1, 7, 12), DT(2007, 1, 1), DT(2007, 1, 7, 23, 59, 59, 999)},
        TUnitCase{vzYearWeek, DT(2009, 1, 1), DT(2008, 12, 29), DT(2009, 1, 4, 23, 59, 59, 999)},
        TUnitCase{vzTenDay, DT(2007, 1, 1), DT(2006, 12, 30), DT(2007, 1, 8, 23, 59, 59, 999)},
        TUnitCase{vzTenDay, DT(2000, 1, 1), DT(1999, 12, 27), DT(2000, 1, 5, 23, 59, 59, 999)},
        TUnitCase{vzYearMonth, DT(2008, 2, 15, 9), DT(2008, 2, 1), DT(2008, 2, 29, 23, 59, 59, 999)},
        TUnitCase{vzSeasonMonth, DT(2007, 12, 31, 23), DT(2007, 12, 1), DT(2007, 12, 31, 23, 59, 59, 999)},
        TUnitCase{vzYearSeason, DT(2007, 5, 15), DT(2007, 4, 1), DT(2007, 6, 30, 23, 59, 59, 999)},
        TUnitCase{vzYearSeason, DT(2007, 11, 1), DT(2007, 10, 1), DT(2007, 12, 31, 23, 59, 59, 999)},
        TUnitCase{vzHalfYear, DT(2007, 5, 15), DT(2007, 1, 1), DT(2007, 6, 30, 23, 59, 59, 999)},
        TUnitCase{vzHalfYear, DT(2007, 7, 15), DT(2007, 7, 1), DT(2007, 12, 31, 23, 59, 59, 999)},
        TUnitCase{vzYear, DT(2007, 7, 15), DT(2007, 1, 1), DT(2007, 12, 31, 23, 59, 59, 999)}));

TEST(TimeIterate, DayBlocksFollowTheSerialDayRule) {
    // c = n mod N; the start is n - c + 1, or n - N + 1 when c is 0.
    for (int N : {3, 7, 10}) {
        const TGtTimeUnitType unit = N == 3 ? vzThreeDay : N == 7 ? vzSevenDay : vzTenDay;
        // Forty days in a row meet each remainder of 3, 7 and 10 several times.
        for (int n = 39000; n < 39040; ++n) {
            const int c = n % N;
            // A remainder of 0 closes a block and does not open one: for n = 39000 and N = 3 the
            // start is 38998.
            const double expected = c > 0 ? n - c + 1 : n - N + 1;
            EXPECT_EQ(TGtTimeIterate::UnitStartOf(n + 0.5, unit), expected) << N << " " << n;
        }
    }
}

TEST(TimeIterate, MonthStepsClampTheDayAndKeepTheTime) {
    TGtTimeIterate it(vzYearMonth, DT(2007, 1, 31, 10));
    it.Next();
    EXPECT_EQ(it.CurrentValue(), DT(2007, 2, 28, 10));
    it.Next();
    // The step starts from the clamped 28th; the original 31st is not remembered.
    EXPECT_EQ(it.CurrentValue(), DT(2007, 3, 28, 10));
    EXPECT_EQ(it.Position(), 2);

    TGtTimeIterate year(vzYear, DT(2008, 2, 29, 3));
    year.Next();
    EXPECT_EQ(year.CurrentValue(), DT(2009, 2, 28, 3));
    TGtTimeIterate season(vzYearSeason, DT(2007, 11, 30));
    // A season is three months: November 30 goes back to August 30, not to that month's last day.
    season.Prior();
    EXPECT_EQ(season.CurrentValue(), DT(2007, 8, 30));
}

TEST(TimeIterate, MoveByCountsSteps) {
    TGtTimeIterate it(vzDaySixHour, DT(2007, 1, 1, 10));
    it.MoveBy(3);
    // Three steps of six hours from 10:00 add 18 hours and cross midnight.
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 2, 4));
    it.MoveBy(-1);
    // The position is a running sum of steps, 3 - 1, and the value goes back with it.
    EXPECT_EQ(it.Position(), 2);
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 1, 22));
    it.MoveBy(0);
    EXPECT_EQ(it.Position(), 2);
    EXPECT_EQ(it.CurrentValue(), DT(2007, 1, 1, 22));

    TGtTimeIterate week(vzYearWeek, DT(2007, 1, 3));
    week.Prior();
    // A step of a week keeps the weekday: Wednesday January 3 goes to Wednesday December 27.
    EXPECT_EQ(week.CurrentValue(), DT(2006, 12, 27));
}

// Covers single steps across either end of the range and counts so large that multiplying them
// into hours or months would not fit an int; these must be refused too, not wrap round to a valid
// date.
TEST(TimeIterate, StepsBeyondTheDateRangeFailAndChangeNothing) {
    struct {
        TGtTimeUnitType Unit;
        TDateTime Start;
        int Count;
    } cases[] = {
        {vzDayHour, DT(9999, 12, 31, 23), 1},     {vzTenDay, DT(9999, 12, 31), 1},
        {vzYearMonth, DT(9999, 12, 1), 1},        {vzYear, DT(1, 1, 1), -1},
        {vzYear, DT(2007, 1, 1), 2000000000},     {vzDayHour, DT(2007, 1, 1), -2000000000},
        {vzMonthDay, DT(2007, 1, 1), 2000000000},
    };
    for (const auto& c : cases) {
        TGtTimeIterate it(c.Unit, c.Start);
        EXPECT_THROW(it.MoveBy(c.Count), EConvertError) << TimeUnitName(c.Unit);
        // A failed move leaves value and position together as they were, so the iterator can be
        // used further.
        EXPECT_EQ(it.CurrentValue(), c.Start);
        EXPECT_EQ(it.Position(), 0);
    }
    // December 9999 is the last month in the range and asking for its end fails, while November
    // still has one.
    EXPECT_THROW((void)TGtTimeIterate(vzYearMonth, DT(9999, 12, 5)).UnitEnd(), EConvertError);
    EXPECT_EQ(TGtTimeIterate(vzYearMonth, DT(9999, 11, 5)).UnitEnd(), DT(9999, 11, 30, 23, 59, 59, 999));
}

TEST(TimeIterate, UnitsBetweenCountsWholeUnitsEitherWay) {
    TGtTimeIterate it(vzMonthDay, DT(2007, 1, 1, 10));
    // Units are counted, not elapsed time: 15:00 against 10:00 adds nothing to the three days.
    EXPECT_EQ(it.UnitsBetween(DT(2007, 1, 4, 15)), 3);
    // An earlier moment gives a positive count as well, so the result does not tell the direction.
    EXPECT_EQ(it.UnitsBetween(DT(2006, 12, 29, 9)), 3);
    EXPECT_EQ(it.UnitsBetween(DT(2007, 1, 1, 23)), 0);
    EXPECT_EQ(it.Position(), 0);

    TGtTimeIterate other(vzDayHour, DT(2007, 1, 5));
    // The count is in the unit of the iterator asked, days here; the other one gives only its
    // moment, and its hour unit plays no part.
    EXPECT_EQ(it.UnitsBetweenIterate(other), 4);
}

TEST(TimeIterate, UnitsBetweenMatchesTheStepByStepWalk) {
    // A month's end, a leap day, the last day of a leap year, and a moment two days after the
    // epoch.
    const TDateTime base[] = {DT(2007, 1, 31, 10), DT(2008, 2, 29, 23), DT(2000, 12, 31, 0),
                              DT(1900, 1, 1, 5)};
    // Several offsets lie just below and exactly on a block's length, such as 2.99 and 3.0, where
    // counting one unit too many or too few would show.
    const double offsets[] = {0.0,  0.02, 0.5,  1.0,  2.99, 3.0,   6.5,   7.0,   9.99, 10.0,
                              29.5, 31.0, 45.0, 61.0, 92.0, 183.0, 366.0, 400.0, 800.0};
    for (int u = 0; u < GtTimeUnitCount; ++u) {
        const auto unit = static_cast<TGtTimeUnitType>(u);
        for (TDateTime b : base) {
            TGtTimeIterate it(unit, b);
            for (double o : offsets) {
                for (double sign : {1.0, -1.0}) {
                    // Adds to the raw serial number, so going back from the 1900 base leads to
                    // values below zero, where the time of day is stored differently.
                    const TDateTime m = b + sign * o;
                    EXPECT_EQ(it.UnitsBetween(m), WalkUnitsBetween(it, m))
                        << TimeUnitName(unit) << " " << DateTimeToISO(b) << " " << DateTimeToISO(m);
                }
            }
        }
    }
}

TEST(TimeIterate, UnitsBetweenAcrossTheWholeDateRangeIsImmediate) {
    TGtTimeIterate it(vzDayHour, DT(1, 1, 1));
    // The days from the first date to the last, in hours, plus 23: over 87 million steps for a
    // walk, and still within an int.
    EXPECT_EQ(it.UnitsBetween(DT(9999, 12, 31, 23)), 3652058 * 24 + 23);
    TGtTimeIterate months(vzYearMonth, DT(9999, 12, 31));
    EXPECT_EQ(months.UnitsBetween(DT(1, 1, 1)), 9998 * 12 + 11);
}

TEST(TimeIterate, SameUnitNeedsTheSameGranularity) {
    TGtTimeIterate day(vzMonthDay, DT(2007, 1, 1));
    TGtTimeIterate week(vzWeekDay, DT(2007, 1, 1, 5));
    TGtTimeIterate hour(vzDayHour, DT(2007, 1, 1));
    EXPECT_FALSE(day.IsSameUnit(week)); // same start, different unit
    EXPECT_FALSE(day.IsSameUnit(hour));
    // With the same unit the two are equal although one stands at 00:00 and the other at 05:00,
    // because only the unit around the moment counts.
    week.SetGranularity(vzMonthDay);
    EXPECT_TRUE(day.IsSameUnit(week));
    EXPECT_TRUE(day.IsInCurrentUnit(DT(2007, 1, 1, 23, 59, 59, 999)));
    EXPECT_FALSE(day.IsInCurrentUnit(DT(2007, 1, 2)));
}

TEST(TimeIterate, SetGranularityResetsOnlyOnChange) {
    TGtTimeIterate it(vzDayHour, DT(2007, 1, 1));
    it.MoveBy(5);
    // Setting the unit already held changes nothing, so the five steps stay counted.
    it.SetGranularity(vzDayHour);
    EXPECT_EQ(it.Position(), 5);
    it.SetGranularity(vzYear);
    EXPECT_EQ(it.Position(), 0);
    EXPECT_EQ(it.GetGranularity(), vzYear);
}

TEST(TimeIterate, UnitValuesOutsideTheTypeAreRangeErrors) {
    const auto bad = static_cast<TGtTimeUnitType>(15);
    EXPECT_THROW(TGtTimeIterate(bad, DT(2007, 1, 1)), ERangeError);
    TGtTimeIterate it(vzDayHour, DT(2007, 1, 1));
    EXPECT_THROW(it.SetGranularity(bad), ERangeError);
    // The unit is checked before it is stored, so a refused one leaves the old in place.
    EXPECT_EQ(it.GetGranularity(), vzDayHour);
    EXPECT_THROW((void)TGtTimeIterate::UnitStartOf(DT(2007, 1, 1), bad), ERangeError);
    EXPECT_THROW(TimeUnitName(bad), ERangeError);
    // A year is a valid unit but not a valid zoom of the view; half a year, number 13, is
    // accepted.
    EXPECT_THROW(ToViewZoom(vzYear), ERangeError);
    EXPECT_THROW(ToTimeUnit(-1), ERangeError);
    EXPECT_EQ(ToViewZoom(13), vzHalfYear);

    TFakeZoom zoom;
    TGtSimpleTimeIterate simple(&zoom);
    // The iterator was built while the zoom was still valid, so the check has to happen at each
    // use and not only at construction.
    zoom.Zoom = bad;
    EXPECT_THROW((void)simple.UnitStart(), ERangeError);
    EXPECT_THROW(simple.Next(), ERangeError);
}

TEST(TimeIterate, UnitNamesRoundTrip) {
    for (int u = 0; u < GtTimeUnitCount; ++u)
        EXPECT_EQ(TimeUnitFromName(TimeUnitName(static_cast<TGtTimeUnitType>(u))), u);
    EXPECT_EQ(TimeUnitName(vzSeasonMonth), "vzSeasonMonth");
    // An unknown name is a conversion error, whereas a number outside the type is a range error.
    EXPECT_THROW(TimeUnitFromName("vzDecade"), EConvertError);
}

TEST(TimeIterate, CalendarFields) {
    TGtTimeIterate it(vzDayHour, DT(2008, 12, 29, 13)); // a Monday in ISO week 1 of 2009
    EXPECT_EQ(it.Day(), 29);
    EXPECT_EQ(it.DayOfWeek(), 1);
    // 2008 has 366 days, and December 29 is two days before the last.
    EXPECT_EQ(it.DayOfYear(), 364);
    EXPECT_EQ(it.Hour(), 13);
    EXPECT_EQ(it.Month(), 12);
    EXPECT_EQ(it.Year(), 2008);
    // The week number follows the ISO year, 2009, while Year gives 2008; the two cannot be
    // combined into one label.
    EXPECT_EQ(it.Week(), 1);
    EXPECT_EQ(it.Season(), 4);
    EXPECT_EQ(it.HalfYear(), 2);
    EXPECT_EQ(it.DaysInMonth(), 31);
    const int seasons[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int m = 1; m <= 12; ++m) {
        // Answers for the moment passed in, not for the iterator's own value, which stays in
        // December 2008.
        EXPECT_EQ(it.SeasonOf(DT(2007, m, 1)), seasons[m - 1]);
        EXPECT_EQ(it.HalfYearOf(DT(2007, m, 1)), m <= 6 ? 1 : 2);
    }
}

TEST(TimeIterate, ShortNames) {
    EXPECT_EQ(TGtTimeIterate::WeekDayShortName(1), "Mon");
    EXPECT_EQ(TGtTimeIterate::WeekDayShortName(3), "Wed");
    EXPECT_EQ(TGtTimeIterate::WeekDayShortName(7), "Sun");
    EXPECT_EQ(TGtTimeIterate::MonthShortName(1), "Jan");
    EXPECT_EQ(TGtTimeIterate::MonthShortName(12), "Dec");
    for (int bad : {0, 8})
        EXPECT_THROW(TGtTimeIterate::WeekDayShortName(bad), ERangeError);
    for (int bad : {0, 13})
        EXPECT_THROW(TGtTimeIterate::MonthShortName(bad), ERangeError);
}

TEST(TimeIterate, AssignCopiesValueUnitAndPositionRaw) {
    TGtTimeIterate src(vzYearMonth, DT(2007, 1, 1));
    src.MoveBy(2);
    TGtTimeIterate dst(vzDayHour, DT(2000, 1, 1));
    dst.Assign(&src);
    EXPECT_EQ(dst.CurrentValue(), DT(2007, 3, 1));
    EXPECT_EQ(dst.GetGranularity(), vzYearMonth);
    // The position is copied with the value, although dst itself has taken no step.
    EXPECT_EQ(dst.Position(), 2);

    // An unrelated destination is ignored without an error.
    TGtColorVisible unrelated;
    EXPECT_NO_THROW(unrelated.Assign(&src));
}

TEST(TimeIterate, ListenersAreKeptButNeverCalledByTheIterator) {
    TGtTimeIterate it(vzDayHour, DT(2007, 1, 1));
    int calls = 0;
    TObject* sender = nullptr;
    it.AddNotifier(TNotifyEvent::FromCallable([&](TObject* s) {
        ++calls;
        sender = s;
    }));
    it.SetCurrentValue(DT(2007, 2, 1));
    it.Next();
    // Neither setting the value nor stepping has told the listener anything; a caller that wants
    // it told has to call Notify.
    EXPECT_EQ(calls, 0);
    it.Notify();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &it);
}

TEST(SimpleTimeIterate, FollowsTheChartZoom) {
    TFakeZoom zoom;
    zoom.Zoom = vzDayHour;
    TGtSimpleTimeIterate it(&zoom);
    it.SetCurrentValue(DT(2007, 1, 1, 10));
    EXPECT_EQ(it.GetGranularity(), vzDayHour);
    EXPECT_EQ(it.UnitEnd(), DT(2007, 1, 1, 10, 59, 59, 999));
    zoom.Zoom = vzYearSeason;
    EXPECT_EQ(it.GetGranularity(), vzYearSeason);
    EXPECT_EQ(it.UnitStart(), DT(2007, 1, 1));
    it.Next();
    // The step is a whole season because the zoom now says so, and the hour set under the earlier
    // zoom is kept.
    EXPECT_EQ(it.CurrentValue(), DT(2007, 4, 1, 10));

    // Calls through the interface reach the chart's zoom too.
    IGtTimeIterate& intf = it;
    zoom.Zoom = vzMonthDay;
    // The interface must not fall back to the unit stored in the base class, so the zoom is
    // changed once more before asking.
    EXPECT_EQ(intf.UnitStart(), DT(2007, 4, 1));
    EXPECT_EQ(intf.UnitsBetween(DT(2007, 4, 11)), 10);
}

TEST(SimpleTimeIterate, SetGranularityIsRefused) {
    TFakeZoom zoom;
    TGtSimpleTimeIterate it(&zoom);
    it.SetCurrentValue(DT(2007, 1, 1));
    it.MoveBy(3);
    // Written out with try and catch because the text of the message is checked as well; FAIL
    // covers the case that nothing is thrown.
    try {
        it.SetGranularity(vzDayHour);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "You can not set granularity value!");
    }
    // The refusal comes before any reset, so the three steps remain.
    EXPECT_EQ(it.Position(), 3);
    EXPECT_EQ(it.GetGranularity(), vzMonthDay);
}

TEST(SimpleTimeIterate, AssignToAPlainCopyTakesTheCurrentZoom) {
    TFakeZoom zoom;
    zoom.Zoom = vzDayHour; // created at the hour zoom, stored unit vzDayHour
    TGtSimpleTimeIterate it(&zoom);
    it.SetCurrentValue(DT(2007, 1, 1, 10));
    it.MoveBy(2);

    TGtTimeIterate same(vzYear, DT(2000, 1, 1));
    same.Assign(&it);
    EXPECT_EQ(same.GetGranularity(), vzDayHour);
    EXPECT_EQ(same.Position(), 2); // the zoom equals the stored unit: no reset

    // The stored unit is still the hour of creation. Only the zoom has moved on, so copying into a
    // plain iterator has to change the unit on the way.
    zoom.Zoom = vzYearWeek;
    TGtTimeIterate plain(vzYear, DT(2000, 1, 1));
    plain.Assign(&it);
    EXPECT_EQ(plain.CurrentValue(), DT(2007, 1, 1, 12));
    EXPECT_EQ(plain.GetGranularity(), vzYearWeek);
    // Taking the new unit resets the position, while the value keeps the two hours stepped from
    // 10:00.
    EXPECT_EQ(plain.Position(), 0);

    TFakeZoom other;
    TGtSimpleTimeIterate follower(&other);
    follower.Assign(&it);
    // Between two iterators that follow a chart, the source's chart is taken over. The position is
    // copied raw and stays 2, as no unit has to be converted.
    EXPECT_EQ(follower.Gantt(), &zoom);
    EXPECT_EQ(follower.GetGranularity(), vzYearWeek);
    EXPECT_EQ(follower.Position(), 2);
}

TEST(SimpleTimeIterate, WithoutAChartKeepsItsOwnUnit) {
    TGtSimpleTimeIterate it(nullptr);
    it.SetCurrentValue(DT(2007, 1, 1, 10));
    // Without a chart the unit stored at construction, the hour, is used.
    EXPECT_EQ(it.GetGranularity(), vzDayHour);
    EXPECT_EQ(it.UnitStart(), DT(2007, 1, 1, 10));
}

TEST(TimeIterate, StepsAcrossThe1899EpochStayOnTheTimeline) {
    // Before 1899-12-30 the stored time of day counts backwards from the date.
    TGtTimeIterate day(vzMonthDay, DT(1899, 12, 29, 6));
    // The whole part gives the day, -1, and the fraction counts up from it: 0.25 is 06:00 on
    // December 29, not 18:00 on the day before.
    EXPECT_EQ(day.CurrentValue(), -1.25);
    day.Next();
    // Adding 1 to -1.25 would give -0.25, not the 0.25 expected here, so a step cannot simply add
    // to the stored number.
    EXPECT_EQ(day.CurrentValue(), DT(1899, 12, 30, 6));
    day.Prior();
    day.Prior();
    EXPECT_EQ(day.CurrentValue(), DT(1899, 12, 28, 6));
    EXPECT_EQ(day.UnitStart(), DT(1899, 12, 28));
    EXPECT_EQ(day.UnitEnd(), DT(1899, 12, 28, 23, 59, 59, 999));

    TGtTimeIterate hour(vzDaySixHour, DT(1899, 12, 30, 2));
    hour.Prior();
    // 02:00 less six hours is 20:00 on the day before. Plain subtraction, 0.0833 - 0.25, would
    // give -0.1667, which reads as 04:00 on December 30.
    EXPECT_EQ(hour.CurrentValue(), DT(1899, 12, 29, 20));
    EXPECT_EQ(hour.UnitStart(), DT(1899, 12, 29, 18));
    // From the unit starting at 18:00 on December 29 to the one starting at midnight on December
    // 31 are 30 hours, or five units, across the epoch.
    EXPECT_EQ(hour.UnitsBetween(DT(1899, 12, 31, 1)), 5);
}

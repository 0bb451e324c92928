/*
 * Pins date arithmetic on doubles that count days from 1899-12-30, with the time of day as the
 * fraction. Known calendar dates fix the numbering, and edge cases cover rounding, negative
 * values, year boundaries and month lengths. Several results are checked through DateTimeToStr, so
 * those also depend on its formatting.
 */
#include <gtest/gtest.h>

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

using namespace kwg;

TEST(DateUtils, SerialDaysAndWeekdays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
    EXPECT_EQ(EncodeDate(2007, 1, 1), 39083.0);
    EXPECT_EQ(DayOfTheWeek(1.0), 7);                     // 1899-12-31 was a Sunday
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2007, 1, 1)), 1);  // Monday
    EXPECT_EQ(DayOfTheWeek(EncodeDate(1, 1, 1)), 1);
    EXPECT_EQ(EncodeDate(1, 1, 1), MinDateTime);
    EXPECT_THROW(EncodeDate(2007, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
}

TEST(DateUtils, DecodingRoundsToTheMillisecondAndCarries) {
    // 0.2 ms before midnight rounds up to 24:00, so rounding must come before the split into date
    // and time for the day to become 2.
    const double almostMidnight = EncodeDate(2007, 1, 1) + 1.0 - 0.2 / 86400000.0;
    const TDateParts p = DecodeDateTime(almostMidnight);
    EXPECT_EQ(p.Day, 2);
    EXPECT_EQ(p.Hour, 0);
    const double t = EncodeDateTime(2007, 1, 1, 10, 59, 59, 999);
    EXPECT_EQ(HourOf(t), 10);
    EXPECT_EQ(MilliSecondOf(t), 999);
    // Negative values: the fraction's magnitude is the time of day.
    EXPECT_EQ(DateTimeToStr(-1.25), "1899-12-29 06:00:00");
    // Three million days is over 8200 years, which lands past year 9999.
    EXPECT_THROW(DecodeDateTime(3e6), EConvertError);
}

TEST(DateUtils, IsoWeeks) {
    struct Case { int y, m, d, week, isoYear; };
    // An ISO week belongs to the year of its Thursday: Saturday 2005-01-01 follows Thursday
    // 2004-12-30, hence week 53 of 2004.
    const Case cases[] = {{2007, 1, 1, 1, 2007}, {2007, 1, 7, 1, 2007}, {2005, 1, 1, 53, 2004},
                          {2008, 12, 29, 1, 2009}, {2009, 12, 31, 53, 2009}, {2010, 1, 3, 53, 2009}};
    for (const Case& c : cases) {
        int iy = 0;
        EXPECT_EQ(WeekOfTheYear(EncodeDate(c.y, c.m, c.d), iy), c.week) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(iy, c.isoYear);
    }
}

TEST(DateUtils, MonthStepsClampAndKeepTime) {
    const double jan31 = EncodeDateTime(2007, 1, 31, 10, 0, 0, 0);
    const double feb = IncMonth(jan31);
    EXPECT_EQ(DateTimeToStr(feb), "2007-02-28 10:00:00");
    // The clamp is not remembered: stepping on from 28 February gives 28 March, not 31.
    EXPECT_EQ(DateTimeToStr(IncMonth(feb)), "2007-03-28 10:00:00");
    EXPECT_EQ(DateTimeToStr(IncMonth(EncodeDate(2008, 1, 31))), "2008-02-29");
    EXPECT_EQ(DateTimeToStr(IncMonth(EncodeDate(2008, 3, 31), -13)), "2007-02-28");
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1)), EConvertError);
}

TEST(DateUtils, HoursDaysAndRounding) {
    const double d = EncodeDate(2007, 1, 1);
    // Exact equality fixes the order of operations; d + 10.0 / 24 could differ in the last bit.
    EXPECT_EQ(IncHour(d, 10), (d * 24 + 10) / 24);
    EXPECT_EQ(DateTimeToStr(EndOfTheDay(d + 0.5)), "2007-01-01 23:59:59");
    EXPECT_EQ(MilliSecondOf(EndOfTheDay(d)), 999);
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_TRUE(SameDate(d + 0.1, d + 0.9));
    // Minus 18 hours is -0.75 days, a negative value whose whole-day part is zero.
    EXPECT_EQ(DateTimeToMSecs(MSecsToDateTime(-64800000)), -64800000);
}

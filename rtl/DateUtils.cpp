/*
 * Converts between calendar dates, clock times and serial day numbers, and does date arithmetic on
 * them. Encoding turns a civil date into days since 1970 and shifts that to the serial epoch;
 * decoding rounds to whole milliseconds in Split and runs the same steps backwards. Below zero the
 * time of day is subtracted from the day number instead of added, so the code that joins the two
 * checks the day's sign.
 */
#include "rtl/DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace kwg {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before it: 31 for April, 306
    // for January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years always hold 146097 days; 719468 is the day count from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives year 369 of era 4 and day 306 of that March-based
// year, which is 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out first, so that dividing by 365 cannot run into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the civil year they open.
    y = static_cast<int>(yy + (m <= 2));
}

constexpr std::int64_t kEpochShift = 25569; // 1899-12-30 is 25569 days before 1970-01-01

// Serial day and millisecond of the day, after rounding to the millisecond.
void Split(TDateTime Value, std::int64_t& day, std::int64_t& ms) {
    if (!std::isfinite(Value) || !IsValidDateTimeValue(Value))
        throw EConvertError("Invalid date-time value");
    day = static_cast<std::int64_t>(Value); // toward zero
    // The fraction's magnitude is the time: -1.25 gives day -1 and 21600000 ms, which is
    // 1899-12-29 06:00.
    ms = static_cast<std::int64_t>(std::llround(std::fabs(Value - static_cast<double>(day)) * MSecsPerDay));
    // Rounding can fill the day: 1.999999999999 gives 86400000 ms, which becomes day 2 with 0 ms.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        day += Value < 0 ? -1 : 1;
    }
}

TDateTime Combine(std::int64_t day, std::int64_t ms) {
    const double t = static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
    // Day -1 with 21600000 ms gives -1.25, the form Split reads.
    return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

} // namespace

bool IsLeapYear(int Year) { return (Year % 4 == 0) && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInAMonth(int Year, int Month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        throw EConvertError("Invalid month");
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool IsValidDate(int Year, int Month, int Day) {
    // The month is tested before DaysInAMonth is reached, so a bad month returns false instead of
    // raising.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInAMonth(Year, Month);
}

bool IsValidTime(int Hour, int Minute, int Second, int MilliSecond) {
    return Hour >= 0 && Hour < 24 && Minute >= 0 && Minute < 60 && Second >= 0 && Second < 60 && MilliSecond >= 0 &&
           MilliSecond < 1000;
}

bool IsValidDateTimeValue(TDateTime Value) {
    // The lower bound lies almost a day below MinDateTime because times on the first date count
    // downwards: 0001-01-01 18:00 is -693593.75.
    return std::isfinite(Value) && Value >= MinDateTime - 1.0 + OneMillisecond / 2 && Value < 2958466.0;
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result) {
    // On failure Result keeps its old value.
    if (!IsValidDate(Year, Month, Day))
        return false;
    Result = static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                                 kEpochShift);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime r = 0;
    if (!TryEncodeDate(Year, Month, Day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond) {
    if (!IsValidTime(Hour, Minute, Second, MilliSecond))
        throw EConvertError("Invalid argument to time encode");
    // The sum is in whole milliseconds, so only the division rounds: 06:00 is 21600000 / 86400000
    // = 0.25.
    return (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MilliSecond) / static_cast<double>(MSecsPerDay);
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MilliSecond) {
    const TDateTime d = EncodeDate(Year, Month, Day);
    const TDateTime t = EncodeTime(Hour, Minute, Second, MilliSecond);
    return d >= 0 ? d + t : d - t;
}

TDateParts DecodeDateTime(TDateTime Value) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    TDateParts p;
    CivilFromDays(day - kEpochShift, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day) {
    // Decoding the whole value lets a time that rounds up to midnight show the next date.
    const TDateParts p = DecodeDateTime(Value);
    Year = p.Year;
    Month = p.Month;
    Day = p.Day;
}

void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& MilliSecond) {
    const TDateParts p = DecodeDateTime(Value);
    Hour = p.Hour;
    Minute = p.Minute;
    Second = p.Second;
    MilliSecond = p.MilliSecond;
}

// Unlike the serial value, the result is a plain linear count: -1.25 gives -86400000 + 21600000 =
// -64800000.
std::int64_t DateTimeToMSecs(TDateTime Value) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    // For negative days the time counts forward from the date's midnight as well.
    return day * MSecsPerDay + ms;
}

TDateTime MSecsToDateTime(std::int64_t MSecs) {
    // Rounds the day down, so the remaining time is never negative: -64800000 gives day -1 and
    // 21600000 ms, which Combine turns into -1.25.
    std::int64_t day = MSecs >= 0 ? MSecs / MSecsPerDay : -((-MSecs + MSecsPerDay - 1) / MSecsPerDay);
    // Negative values keep the platform form: the date's day count, minus the time of day.
    return Combine(day, MSecs - day * MSecsPerDay);
}

std::int64_t Trunc(double Value) { return static_cast<std::int64_t>(Value); }
double Frac(double Value) { return Value - std::trunc(Value); }
// Follows the floating-point rounding mode in force; in the default one 2.5 gives 2 and 3.5 gives
// 4.
std::int64_t Round(double Value) { return static_cast<std::int64_t>(std::nearbyint(Value)); }

TDateTime DateOf(TDateTime Value) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    // The day is taken after rounding to the millisecond, so 1.999999999999 gives 2, where
    // StartOfTheDay gives 1.
    return static_cast<double>(day);
}

TDateTime TimeOf(TDateTime Value) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    // Not negative even for dates before the epoch: -1.25 gives 0.25.
    return static_cast<double>(ms) / static_cast<double>(MSecsPerDay);
}

TDateTime StartOfTheDay(TDateTime Value) { return std::trunc(Value); }

TDateTime EndOfTheDay(TDateTime Value) {
    const double d = std::trunc(Value);
    const double t = EncodeTime(23, 59, 59, 999);
    return d >= 0 ? d + t : d - t;
}

// Truncation toward zero puts -0.5 and 0.5 on the same date, 1899-12-30, as the serial format
// does.
bool SameDate(TDateTime A, TDateTime B) { return Trunc(A) == Trunc(B); }

int YearOf(TDateTime Value) { return DecodeDateTime(Value).Year; }
int MonthOf(TDateTime Value) { return DecodeDateTime(Value).Month; }
int DayOf(TDateTime Value) { return DecodeDateTime(Value).Day; }
int HourOf(TDateTime Value) { return DecodeDateTime(Value).Hour; }
int MinuteOf(TDateTime Value) { return DecodeDateTime(Value).Minute; }
int SecondOf(TDateTime Value) { return DecodeDateTime(Value).Second; }
int MilliSecondOf(TDateTime Value) { return DecodeDateTime(Value).MilliSecond; }

// The second + 7 is for negative remainders: day 1 gives -1, then 6, then Sunday's 7.
int DayOfTheWeek(TDateTime Value) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    // Serial day 1 (1899-12-31) was a Sunday.
    return static_cast<int>(((day - 2) % 7 + 7) % 7) + 1;
}

int DayOfTheYear(TDateTime Value) {
    const TDateParts p = DecodeDateTime(Value);
    // Both dates come from the same rounding, so they agree for values just before midnight.
    return static_cast<int>(DateOf(Value) - EncodeDate(p.Year, 1, 1)) + 1;
}

int WeekOfTheYear(TDateTime Value, int& IsoYear) {
    // The ISO week belongs to the year of its Thursday.
    const double day = DateOf(Value);
    // For Friday 2021-01-01 this is 2020-12-31, so the ISO year is 2020 and the week 365 / 7 + 1 =
    // 53.
    const double thursday = day - DayOfTheWeek(day) + 4;
    IsoYear = YearOf(thursday);
    return static_cast<int>((thursday - EncodeDate(IsoYear, 1, 1)) / 7) + 1;
}

// Early January can return 52 or 53 of the year before; use the other overload where the year
// matters.
int WeekOfTheYear(TDateTime Value) {
    int y = 0;
    return WeekOfTheYear(Value, y);
}

int DaysInMonthOf(TDateTime Value) {
    const TDateParts p = DecodeDateTime(Value);
    return DaysInAMonth(p.Year, p.Month);
}

TDateTime IncMonth(TDateTime Value, int NumberOfMonths) {
    std::int64_t day = 0, ms = 0;
    Split(Value, day, ms);
    TDateParts p = DecodeDateTime(Value);
    // Counts months from year 0, so that year changes need no special case: 2024-01-31 plus one
    // month is 24289, which is year 2024, month 2, and the day is cut to 29.
    std::int64_t months = static_cast<std::int64_t>(p.Year) * 12 + (p.Month - 1) + NumberOfMonths;
    std::int64_t y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    int m = static_cast<int>(months - y * 12) + 1;
    // Must come before y is narrowed to int and passed to DaysInAMonth.
    if (y < 1 || y > 9999)
        throw EConvertError("Invalid argument to date encode");
    int d = p.Day;
    const int dim = DaysInAMonth(static_cast<int>(y), m);
    if (d > dim)
        d = dim;
    const double date = EncodeDate(static_cast<int>(y), m, d);
    // Keep the time exactly as it was stored.
    const double t = std::fabs(Value - std::trunc(Value));
    // The sign follows the new date, so a step across the epoch keeps the time: 6.25 less one
    // month is -25.25, still 06:00.
    return date >= 0 ? date + t : date - t;
}

// Going through IncMonth cuts 29 February to the 28th in a common year.
TDateTime IncYear(TDateTime Value, int NumberOfYears) { return IncMonth(Value, NumberOfYears * 12); }
TDateTime IncDay(TDateTime Value, int NumberOfDays) { return Value + NumberOfDays; }
TDateTime IncHour(TDateTime Value, std::int64_t NumberOfHours) {
    // Adds in units of hours: 1.25 is 30 hours, plus 6 makes 36, which is 1.5.
    return (Value * HoursPerDay + static_cast<double>(NumberOfHours)) / HoursPerDay;
}
TDateTime IncMinute(TDateTime Value, std::int64_t NumberOfMinutes) {
    return (Value * MinsPerDay + static_cast<double>(NumberOfMinutes)) / MinsPerDay;
}
TDateTime IncSecond(TDateTime Value, std::int64_t NumberOfSeconds) {
    return (Value * SecsPerDay + static_cast<double>(NumberOfSeconds)) / SecsPerDay;
}
TDateTime IncMilliSecond(TDateTime Value, std::int64_t NumberOfMilliSeconds) {
    return (Value * static_cast<double>(MSecsPerDay) + static_cast<double>(NumberOfMilliSeconds)) /
           static_cast<double>(MSecsPerDay);
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // Fills the caller's buffer, not a static one shared between threads.
    localtime_r(&t, &local);
    // Taken from the same clock reading as the seconds, so the two parts belong together.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(ms));
}

TDateTime Date() { return std::trunc(Now()); }

} // namespace kwg

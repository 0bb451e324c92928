#pragma once
// Date-times are doubles counting days since 1899-12-30 00:00; the fraction is the time of day
// (for negative values the fraction's magnitude is the time, as the platform defines it).
// Decoding first rounds to the nearest millisecond. Valid dates run from 0001-01-01 to
// 9999-12-31; routines that would leave that range raise EConvertError.
#include <cstdint>

#include "rtl/Exceptions.h"

using TDateTime = double;
using TDate = double;
using TTime = double;

namespace kwg {

constexpr double HoursPerDay = 24.0;
constexpr double MinsPerDay = 1440.0;
constexpr double SecsPerDay = 86400.0;
constexpr std::int64_t MSecsPerDay = 86400000;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / 1440.0;
constexpr double OneSecond = 1.0 / 86400.0;
constexpr double OneMillisecond = 1.0 / 86400000.0;
constexpr TDateTime MinDateTime = -693593.0;                  // 0001-01-01 00:00
constexpr TDateTime MaxDateTime = 2958465.99999999;           // 9999-12-31 23:59:59.999
constexpr int DateDelta = 693594;                             // days from 0001-01-01 to 1899-12-31

struct TDateParts {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int Year);
int DaysInAMonth(int Year, int Month);
bool IsValidDate(int Year, int Month, int Day);
bool IsValidTime(int Hour, int Minute, int Second, int MilliSecond);
bool IsValidDateTimeValue(TDateTime Value); // within 0001-01-01 .. 9999-12-31 23:59:59.999

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
TDateTime EncodeDate(int Year, int Month, int Day);                       // EConvertError when invalid
TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond);  // EConvertError when invalid
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MilliSecond);

// Rounds to the millisecond, then splits. EConvertError outside the valid range.
TDateParts DecodeDateTime(TDateTime Value);
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& MilliSecond);

// Milliseconds since 1899-12-30 after rounding, and back; exact for the whole date range.
std::int64_t DateTimeToMSecs(TDateTime Value);
TDateTime MSecsToDateTime(std::int64_t MSecs);

std::int64_t Trunc(double Value);
double Frac(double Value);
std::int64_t Round(double Value); // halves to the even neighbour

TDateTime DateOf(TDateTime Value);  // the date at 0:00
TDateTime TimeOf(TDateTime Value);  // the time of day
TDateTime StartOfTheDay(TDateTime Value);
TDateTime EndOfTheDay(TDateTime Value); // 23:59:59.999 of the date
bool SameDate(TDateTime A, TDateTime B); // equal integer parts

int YearOf(TDateTime Value);
int MonthOf(TDateTime Value);
int DayOf(TDateTime Value);
int HourOf(TDateTime Value);
int MinuteOf(TDateTime Value);
int SecondOf(TDateTime Value);
int MilliSecondOf(TDateTime Value);
int DayOfTheWeek(TDateTime Value); // ISO: Monday 1 .. Sunday 7
int DayOfTheYear(TDateTime Value); // 1 .. 366
int WeekOfTheYear(TDateTime Value); // ISO 8601 week 1 .. 53
int WeekOfTheYear(TDateTime Value, int& IsoYear);
int DaysInMonthOf(TDateTime Value);

TDateTime IncMonth(TDateTime Value, int NumberOfMonths = 1); // day clamped, time kept
TDateTime IncYear(TDateTime Value, int NumberOfYears = 1);
TDateTime IncDay(TDateTime Value, int NumberOfDays = 1);
TDateTime IncHour(TDateTime Value, std::int64_t NumberOfHours = 1); // (v*24+k)/24
TDateTime IncMinute(TDateTime Value, std::int64_t NumberOfMinutes = 1);
TDateTime IncSecond(TDateTime Value, std::int64_t NumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime Value, std::int64_t NumberOfMilliSeconds = 1);

TDateTime Now();
TDateTime Date(); // today at 0:00

} // namespace kwg

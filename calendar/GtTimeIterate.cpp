/*
 * Turns a moment into the number of the unit that holds it and back again: hour and day units on
 * linear milliseconds, month units on a running count of calendar months. Unit bounds, distances
 * and comparisons then become integer arithmetic. The iterator keeps a moment on a whole hour, a
 * unit and a step count; setting a new moment or unit zeroes the count, while MoveBy changes
 * moment and count together. The chart-following variant takes its unit from elsewhere, so unit
 * arithmetic asks GetGranularity rather than reading the field.
 */
#include "calendar/GtTimeIterate.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::int64_t kMsPerHour = 3600000;
constexpr std::int64_t kMsPerDay = kwg::MSecsPerDay;

// Indexed by enumerator value, so the order must follow TGtTimeUnitType; TimeUnitFromName also
// turns a position back into the enumerator. A list too short still compiles and leaves null
// pointers at its end.
constexpr std::array<const char*, GtTimeUnitCount> kUnitNames = {
    "vzDayHour",   "vzDayTwoHour",  "vzDayFourHour", "vzDaySixHour", "vzWeekDay",
    "vzMonthDay",  "vzThreeDay",    "vzSevenDay",    "vzYearWeek",   "vzTenDay",
    "vzYearMonth", "vzSeasonMonth", "vzYearSeason",  "vzHalfYear",   "vzYear"};

// Rounds towards minus infinity, where C++ division rounds towards zero. Moments before day zero
// are negative, and truncation would give the units on both sides of zero one number. For -1 and
// 3, quotient 0 drops to -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

[[noreturn]] void BadUnit() {
    throw ERangeError("Time unit out of range");
}

[[noreturn]] void OutOfDateRange() {
    throw EConvertError("Invalid argument to date encode");
}

// How a unit is shaped. Hour and day units are fixed lengths on a linear millisecond scale
// (day blocks aligned to serial days with remainder 1, weeks to Mondays); month units are
// counted in calendar months.
enum class TUnitKind { ukHours, ukDays, ukMonths };

struct TUnitShape {
    TUnitKind Kind;
    int Length;   // hours, days or months per step
    int DayAlign; // serial day number that starts a block (day units only)
};

TUnitShape ShapeOf(TGtTimeUnitType Unit) {
    switch (Unit) {
    case vzDayHour:
        return {TUnitKind::ukHours, 1, 0};
    case vzDayTwoHour:
        return {TUnitKind::ukHours, 2, 0};
    case vzDayFourHour:
        return {TUnitKind::ukHours, 4, 0};
    case vzDaySixHour:
        return {TUnitKind::ukHours, 6, 0};
    case vzWeekDay:
    case vzMonthDay:
        return {TUnitKind::ukDays, 1, 0};
    case vzThreeDay:
        return {TUnitKind::ukDays, 3, 1};
    case vzSevenDay:
        return {TUnitKind::ukDays, 7, 1};
    case vzYearWeek:
        return {TUnitKind::ukDays, 7, 2}; // serial day 2 was a Monday
    case vzTenDay:
        return {TUnitKind::ukDays, 10, 1};
    case vzYearMonth:
    case vzSeasonMonth:
        return {TUnitKind::ukMonths, 1, 0};
    case vzYearSeason:
        return {TUnitKind::ukMonths, 3, 0};
    case vzHalfYear:
        return {TUnitKind::ukMonths, 6, 0};
    case vzYear:
        return {TUnitKind::ukMonths, 12, 0};
    }
    BadUnit();
}

// Months since January of year 0 of a moment given in linear milliseconds.
std::int64_t MonthNumber(std::int64_t Ms) {
    const kwg::TDateParts p = kwg::DecodeDateTime(kwg::MSecsToDateTime(Ms));
    return static_cast<std::int64_t>(p.Year) * 12 + (p.Month - 1);
}

// The number of the unit containing a moment: consecutive units have consecutive numbers,
// which is what lets the distance in units be computed without walking.
std::int64_t UnitIndex(std::int64_t Ms, const TUnitShape& S) {
    switch (S.Kind) {
    case TUnitKind::ukHours:
        // The lengths 1, 2, 4 and 6 divide 24, so blocks counted from day zero also start at each
        // midnight.
        return FloorDiv(Ms, S.Length * kMsPerHour);
    case TUnitKind::ukDays:
        // The shift makes the aligned day open block 0. For weeks, serial day 10 gives (10 - 2) /
        // 7 = 1, and UnitStartMs turns that into day 1 * 7 + 2 = 9, the Monday before.
        return FloorDiv(FloorDiv(Ms, kMsPerDay) - S.DayAlign, S.Length);
    case TUnitKind::ukMonths:
        // March 2024 is month 2024 * 12 + 2 = 24290; with Length 3 it falls in unit 8096, which
        // starts at month 24288, January 2024.
        return FloorDiv(MonthNumber(Ms), S.Length);
    }
    BadUnit();
}

// First millisecond of the unit with a given number.
std::int64_t UnitStartMs(std::int64_t Index, const TUnitShape& S) {
    switch (S.Kind) {
    case TUnitKind::ukHours:
        return Index * S.Length * kMsPerHour;
    case TUnitKind::ukDays:
        return (Index * S.Length + S.DayAlign) * kMsPerDay;
    case TUnitKind::ukMonths: {
        const std::int64_t m = Index * S.Length;
        const std::int64_t y = m / 12;
        if (y < 1 || y > 9999)
            OutOfDateRange();
        const TDateTime d = kwg::EncodeDate(static_cast<int>(y), static_cast<int>(m % 12) + 1, 1);
        return kwg::DateTimeToMSecs(d);
    }
    }
    BadUnit();
}

// The moment reduced to its date plus its whole hour, both read after rounding to the
// millisecond (so 23:59:59.9996 becomes 0:00 of the next day, not of the same day).
TDateTime ReduceToHour(TDateTime Value) {
    const std::int64_t ms = kwg::DateTimeToMSecs(Value);
    return kwg::MSecsToDateTime(FloorDiv(ms, kMsPerHour) * kMsPerHour);
}

std::int64_t MsOfDay(TDateTime Value) {
    return FloorMod(kwg::DateTimeToMSecs(Value), kMsPerDay);
}

TDateTime CheckedDateTime(TDateTime Value) {
    if (!kwg::IsValidDateTimeValue(Value))
        OutOfDateRange();
    return Value;
}

} // namespace

TGtTimeUnitType ToTimeUnit(int Value) {
    if (!IsValidTimeUnit(Value))
        BadUnit();
    return static_cast<TGtTimeUnitType>(Value);
}

TGtViewZoomType ToViewZoom(int Value) {
    if (!IsValidViewZoom(Value))
        throw ERangeError("Zoom level out of range");
    return static_cast<TGtViewZoomType>(Value);
}

std::string TimeUnitName(TGtTimeUnitType Value) {
    if (!IsValidTimeUnit(Value))
        BadUnit();
    return kUnitNames[static_cast<size_t>(Value)];
}

TGtTimeUnitType TimeUnitFromName(const std::string& Name) {
    for (size_t i = 0; i < kUnitNames.size(); ++i)
        if (Name == kUnitNames[i])
            return static_cast<TGtTimeUnitType>(i);
    throw EConvertError("'" + Name + "' is not a valid time unit");
}

// ---- TGtTimeIterate ----------------------------------------------------------------------

TGtTimeIterate::TGtTimeIterate(TGtTimeUnitType Granularity)
    : TGtNotifierImpl(this), FValue(kwg::Date()), FGranularity(ToTimeUnit(Granularity)) {}

TGtTimeIterate::TGtTimeIterate(TGtTimeUnitType Granularity, TDateTime Value)
    : TGtNotifierImpl(this), FValue(ReduceToHour(Value)), FGranularity(ToTimeUnit(Granularity)) {}

void TGtTimeIterate::SetCurrentValue(TDateTime Value) {
    // The comparison takes the argument before it is reduced: on 14:00, passing 14:20 stores 14:00
    // again and resets the position, while passing 14:00 changes nothing.
    if (Value == FValue)
        return;
    FValue = ReduceToHour(Value);
    Reset();
}

TDate TGtTimeIterate::GetCurrentDate() const {
    return kwg::DateOf(FValue);
}

// Moves to midnight of the date, so the current hour is lost. To set both parts, set the date
// first and the time after it.
void TGtTimeIterate::SetCurrentDate(TDate Value) {
    SetCurrentValue(kwg::DateOf(Value));
}

TTime TGtTimeIterate::GetCurrentTime() const {
    return kwg::TimeOf(FValue);
}

// Keeps the date and replaces the hour. The moment holds whole hours, so a time within the current
// hour returns early and leaves the position alone. Day and time are joined in linear milliseconds
// because before day zero a plain sum of the two would be wrong.
void TGtTimeIterate::SetCurrentTime(TTime Value) {
    if (kwg::HourOf(Value) == kwg::HourOf(FValue))
        return;
    const std::int64_t day = FloorDiv(kwg::DateTimeToMSecs(FValue), kMsPerDay);
    SetCurrentValue(kwg::MSecsToDateTime(day * kMsPerDay + MsOfDay(Value)));
}

TGtTimeUnitType TGtTimeIterate::GetGranularity() const {
    return FGranularity;
}

// The moment stays where it is, even in the middle of the new unit; the count restarts because it
// counted steps of the old unit.
void TGtTimeIterate::SetGranularity(TGtTimeUnitType Value) {
    if (!IsValidTimeUnit(Value))
        BadUnit();
    if (Value == FGranularity)
        return;
    FGranularity = Value;
    Reset();
}

void TGtTimeIterate::SetPosition(int Value) {
    FPosition = Value;
}

void TGtTimeIterate::Reset() {
    SetPosition(0);
}

// Measures from the moment itself, not from the start of its unit: with vzDayFourHour, 05:00 goes
// to 09:00 although units begin at 04:00 and 08:00. A negative Count steps back.
void TGtTimeIterate::MoveBy(int Count) {
    if (Count == 0)
        return; // adding 0 to Position changes nothing either
    const TUnitShape s = ShapeOf(GetGranularity());
    const std::int64_t k = static_cast<std::int64_t>(Count) * s.Length;
    TDateTime v = FValue;
    switch (s.Kind) {
    case TUnitKind::ukHours:
    case TUnitKind::ukDays: {
        const std::int64_t hours = s.Kind == TUnitKind::ukHours ? k : k * 24;
        const TDateTime r =
            s.Kind == TUnitKind::ukHours ? kwg::IncHour(FValue, hours) : FValue + static_cast<double>(k);
        // Both ends must lie on or after day zero; a step that crosses it in either direction
        // takes the other branch.
        if (FValue >= 0 && r >= 0) {
            v = CheckedDateTime(r);
        } else {
            // Before 1899-12-30 the time of day counts backwards from the date, so plain
            // addition would be wrong there; step on the linear millisecond scale instead.
            const std::int64_t ms = kwg::DateTimeToMSecs(FValue);
            if (std::llabs(hours) > 24LL * 3660000)
                OutOfDateRange();
            v = CheckedDateTime(kwg::MSecsToDateTime(ms + hours * kMsPerHour));
        }
        break;
    }
    case TUnitKind::ukMonths:
        // Must come before the cast: 200,000,000 steps of vzYear would be 2.4 billion months, more
        // than an int holds.
        if (std::llabs(k) > 12LL * 10000)
            OutOfDateRange();
        v = kwg::IncMonth(FValue, static_cast<int>(k));
        break;
    }
    // Written only after the checks have passed, so a step that throws leaves moment and position
    // as they were.
    FValue = v;
    // Wrap-around instead of overflow; only reachable by absurd back-and-forth stepping.
    SetPosition(static_cast<int>(static_cast<std::uint32_t>(FPosition) + static_cast<std::uint32_t>(Count)));
}

void TGtTimeIterate::Next() {
    MoveBy(1);
}

void TGtTimeIterate::Prior() {
    MoveBy(-1);
}

// Going to the unit number and back drops the part inside the unit: 14:30 with vzDaySixHour gives
// 12:00.
TDateTime TGtTimeIterate::UnitStartOf(TDateTime Moment, TGtTimeUnitType Unit) {
    const TUnitShape s = ShapeOf(Unit);
    return kwg::MSecsToDateTime(UnitStartMs(UnitIndex(kwg::DateTimeToMSecs(Moment), s), s));
}

TDateTime TGtTimeIterate::UnitStart() const {
    return UnitStartOf(FValue, GetGranularity());
}

// Taken from the start of the next unit, so months of different length need no special care. The
// bound is inclusive: 14:00 with vzDayHour gives 14:59:59.999.
TDateTime TGtTimeIterate::UnitEnd() const {
    const TUnitShape s = ShapeOf(GetGranularity());
    const std::int64_t next = UnitStartMs(UnitIndex(kwg::DateTimeToMSecs(FValue), s) + 1, s);
    // The next unit must exist: stepping into it past 9999-12-31 is a conversion error.
    CheckedDateTime(kwg::MSecsToDateTime(next));
    return kwg::MSecsToDateTime(next - 1);
}

// The units are compared first because starts of different units can coincide: 1 January opens a
// month, a quarter and a year alike.
bool TGtTimeIterate::IsSameUnit(const IGtTimeIterate& Other) const {
    return Other.GetGranularity() == GetGranularity() && Other.UnitStart() == UnitStart();
}

bool TGtTimeIterate::IsInCurrentUnit(TDateTime Moment) const {
    return UnitStartOf(ReduceToHour(Moment), GetGranularity()) == UnitStart();
}

int TGtTimeIterate::UnitsBetween(TDateTime Moment) const {
    // Every step moves exactly one unit on, so walking from one unit to the other takes as
    // many steps as their unit numbers differ.
    const TUnitShape s = ShapeOf(GetGranularity());
    const std::int64_t a = UnitIndex(kwg::DateTimeToMSecs(FValue), s);
    const std::int64_t b = UnitIndex(kwg::DateTimeToMSecs(ReduceToHour(Moment)), s);
    return static_cast<int>(b >= a ? b - a : a - b);
}

int TGtTimeIterate::UnitsBetweenIterate(const IGtTimeIterate& Other) const {
    return UnitsBetween(Other.GetCurrentValue());
}

int TGtTimeIterate::Day() const {
    return kwg::DayOf(FValue);
}
int TGtTimeIterate::DayOfWeek() const {
    return kwg::DayOfTheWeek(FValue);
}
int TGtTimeIterate::DayOfYear() const {
    return kwg::DayOfTheYear(FValue);
}
int TGtTimeIterate::Hour() const {
    return kwg::HourOf(FValue);
}
int TGtTimeIterate::Month() const {
    return kwg::MonthOf(FValue);
}
int TGtTimeIterate::Year() const {
    return kwg::YearOf(FValue);
}
int TGtTimeIterate::Week() const {
    return kwg::WeekOfTheYear(FValue);
}
int TGtTimeIterate::Season() const {
    return SeasonOf(FValue);
}
int TGtTimeIterate::HalfYear() const {
    return HalfYearOf(FValue);
}
int TGtTimeIterate::DaysInMonth() const {
    return kwg::DaysInMonthOf(FValue);
}
int TGtTimeIterate::HalfYearOf(TDateTime Moment) const {
    return kwg::MonthOf(Moment) <= 6 ? 1 : 2;
}
int TGtTimeIterate::SeasonOf(TDateTime Moment) const {
    return (kwg::MonthOf(Moment) - 1) / 3 + 1;
}

std::string TGtTimeIterate::WeekDayShortName(int Index) {
    static constexpr std::array<const char*, 7> names = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (Index < 1 || Index > 7)
        throw ERangeError("Week day index out of range");
    return names[static_cast<size_t>(Index - 1)];
}

std::string TGtTimeIterate::MonthShortName(int Index) {
    static constexpr std::array<const char*, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (Index < 1 || Index > 12)
        throw ERangeError("Month index out of range");
    return names[static_cast<size_t>(Index - 1)];
}

void TGtTimeIterate::AssignTo(TPersistent* Dest) {
    // Any other destination is ignored, without the usual assignment error.
    if (auto* d = dynamic_cast<TGtTimeIterate*>(Dest)) {
        // The fields are written directly, which keeps the copied position from being reset and
        // also works for a TGtSimpleTimeIterate destination, whose SetGranularity throws.
        d->FValue = FValue;
        d->FGranularity = FGranularity;
        d->FPosition = FPosition;
    }
}

// ---- TGtSimpleTimeIterate ----------------------------------------------------------------

TGtSimpleTimeIterate::TGtSimpleTimeIterate(IGtZoomSource* Gantt)
    : TGtTimeIterate(Gantt ? Gantt->GetViewZoom() : vzDayHour), FGantt(Gantt) {}

// Asks the chart at each call, so a zoom change takes effect without telling the iterator. The
// chart is not owned: it must outlive the iterator or be detached through SetGantt.
TGtTimeUnitType TGtSimpleTimeIterate::GetGranularity() const {
    if (!FGantt)
        return StoredGranularity();
    const TGtTimeUnitType v = FGantt->GetViewZoom();
    if (!IsValidTimeUnit(v))
        BadUnit();
    return v;
}

void TGtSimpleTimeIterate::SetGranularity(TGtTimeUnitType) {
    throw Exception("You can not set granularity value!");
}

// Another chart follower shares the chart pointer and goes on reading its zoom. A plain iterator
// has no chart to ask, so it gets the unit in force now in place of the stored one the inherited
// copy gave it.
void TGtSimpleTimeIterate::AssignTo(TPersistent* Dest) {
    TGtTimeIterate::AssignTo(Dest);
    if (auto* d = dynamic_cast<TGtSimpleTimeIterate*>(Dest))
        d->FGantt = FGantt;
    else if (auto* t = dynamic_cast<TGtTimeIterate*>(Dest))
        t->SetGranularity(GetGranularity());
}

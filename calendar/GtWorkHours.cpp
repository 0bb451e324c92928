// The working-time arithmetic of the week calendar.
//
// The procedures walk a cursor over whole weeks and single days. The cursor here is a serial
// day number and a whole hour kept in integers: it moves exactly like a time iterator whose
// value was set to the moment (reduced to the hour) and stepped by weeks and days, but it
// needs no allocation and no clock, which keeps each call at a few hundred nanoseconds.
#include <cmath>
#include <cstdint>
#include <utility>

#include "calendar/GtWeekCalendar.h"

namespace {

using kwg::MSecsPerDay;

constexpr std::int64_t kFirstDay = -693593; // 0001-01-01
constexpr std::int64_t kLastDay = 2958465;  // 9999-12-31
constexpr std::int64_t kMSecsPerHour = 3600000;
constexpr std::int64_t kMinutesPerWeek = 10080;

[[noreturn]] void OutOfRange() {
    throw EConvertError("Result out of the date range 0001-01-01 to 9999-12-31");
}

int WeekDayIndex(std::int64_t Day) {
    // Serial day 1 (1899-12-31) was a Sunday.
    return static_cast<int>(((Day + 693593) % 7 + 7) % 7);
}

// The time of day of a whole hour, the same value EncodeTime gives; an hour outside the day
// fails with EncodeTime's invalid-time error.
double HourTime(int Hour) {
    if (Hour < 0 || Hour > 23)
        return kwg::EncodeTime(Hour, 0, 0, 0);
    return static_cast<double>(Hour) / 24.0;
}

// A moment reduced to its date and whole hour (after rounding to the millisecond).
struct TCursor {
    std::int64_t Day = 0;
    int Hour = 0;

    explicit TCursor(TDateTime Value) {
        const std::int64_t ms = kwg::DateTimeToMSecs(Value); // raises on an invalid value
        Day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
        Hour = static_cast<int>((ms - Day * MSecsPerDay) / kMSecsPerHour);
    }
    void MoveWeeks(std::int64_t Weeks) {
        // Any week count that leaves the date range makes the result leave it too.
        if (Weeks > (kLastDay - kFirstDay) / 7 || Weeks < -(kLastDay - kFirstDay) / 7)
            OutOfRange();
        Day += 7 * Weeks;
        if (Day < kFirstDay - 7 || Day > kLastDay + 7)
            OutOfRange();
    }
    void Next() { ++Day; }
    void Prior() { --Day; }
    // The moment as a continuous count of days, whatever the sign of the serial day.
    double Linear() const { return static_cast<double>(Day) + HourTime(Hour); }
    TDateTime Value() const { return At(Day, Hour); }

    static TDateTime At(std::int64_t Day, int Hour) {
        const double t = HourTime(Hour);
        if (Day < kFirstDay || Day > kLastDay)
            OutOfRange();
        const double d = static_cast<double>(Day);
        return Day >= 0 ? d + t : d - t;
    }
};

// The whole hour of the day at s working minutes into the work time: an offset equal to a
// section's length lands at that section's end.
int HourAtOffset(const TGtWorkTime& Wt, std::int64_t S) {
    const std::int64_t p1 = Wt.GetSectionMinutes({1});
    const std::int64_t p12 = Wt.GetSectionMinutes({1, 2});
    double T = 0;
    if (S <= p1)
        T = (Wt.From1() * kwg::MinsPerDay + static_cast<double>(S)) / kwg::MinsPerDay;
    else if (S <= p12)
        T = (Wt.From2() * kwg::MinsPerDay + static_cast<double>(S - p1)) / kwg::MinsPerDay;
    else
        T = (Wt.From3() * kwg::MinsPerDay + static_cast<double>(S - p12)) / kwg::MinsPerDay;
    const double h = T * kwg::MinsPerDay / 60.0;
    if (!(h > -1e6 && h < 1e6)) // beyond any hour of a day; keeps the conversion defined
        return -1;
    return static_cast<int>(kwg::Round(h));
}

void CheckHours(int Hours) {
    if (Hours < 0)
        throw EGtError("Working hours must not be negative");
}

std::int64_t WeekMinutesOrFail(const TGtWeekCalendar& Cal) {
    const std::int64_t w = Cal.WeekWorkMinutes();
    if (w == 0)
        throw EDivByZero("Division by zero");
    return w;
}

} // namespace

TGtWeekCalendarDay* TGtWeekCalendar::DayOf(TDateTime Moment) const {
    if (!kwg::IsValidDateTimeValue(Moment))
        throw EConvertError("Invalid date-time value");
    return FDays[static_cast<size_t>(WeekDayIndex(static_cast<std::int64_t>(std::trunc(Moment))))].get();
}

TDateTime TGtWeekCalendar::AddWorkHours(int Hours, TDateTime Start) const {
    CheckHours(Hours);
    if (Hours == 0)
        return ToWorkTime(Start);
    const std::int64_t M = static_cast<std::int64_t>(Hours) * 60;
    const std::int64_t W = WeekMinutesOrFail(*this);
    const std::int64_t Weeks = M / W;
    const std::int64_t R = M % W;

    TCursor cur(Start);
    const std::int64_t startDay = cur.Day;
    cur.MoveWeeks(Weeks);
    auto record = [this](std::int64_t Day) { return FDays[static_cast<size_t>(WeekDayIndex(Day))].get(); };
    std::int64_t s = 0;
    if (R > 0) {
        // W > 0 puts a working day with minutes into every seven days: this ends within a week.
        const TGtWeekCalendarDay* d = nullptr;
        do {
            cur.Next();
            d = record(cur.Day);
            if (d->DayKind() == dkWorkDay)
                s += d->WorkTime()->WorkMinutesPerDay();
        } while (s < R);
        s = d->WorkTime()->WorkMinutesPerDay() - (s - R);
        const TGtWeekCalendarDay* sd = DayOf(Start);
        if (sd->DayKind() == dkWorkDay)
            s -= sd->WorkTime()->WorkMinutesAfter(Start);
    }
    while (s <= 0 && cur.Day > startDay) {
        cur.Prior();
        const TGtWeekCalendarDay* d = record(cur.Day);
        if (d->DayKind() == dkWorkDay)
            s += d->WorkTime()->WorkMinutesPerDay();
    }
    return TCursor::At(cur.Day, HourAtOffset(*record(cur.Day)->WorkTime(), s));
}

TDateTime TGtWeekCalendar::SubtractWorkHours(int Hours, TDateTime Finish) const {
    CheckHours(Hours);
    if (Hours == 0)
        return Finish;
    const std::int64_t M = static_cast<std::int64_t>(Hours) * 60;
    const std::int64_t W = WeekMinutesOrFail(*this);
    const std::int64_t Weeks = M / W;
    const std::int64_t R = M % W;

    TCursor cur(Finish);
    const std::int64_t finishDay = cur.Day;
    cur.MoveWeeks(-Weeks);
    auto record = [this](std::int64_t Day) { return FDays[static_cast<size_t>(WeekDayIndex(Day))].get(); };
    std::int64_t s = 0;
    if (R > 0) {
        do {
            cur.Prior();
            const TGtWeekCalendarDay* d = record(cur.Day);
            if (d->DayKind() == dkWorkDay)
                s += d->WorkTime()->WorkMinutesPerDay();
        } while (s < R);
        s -= R;
    }
    const TGtWeekCalendarDay* d = DayOf(Finish);
    if (d->DayKind() == dkWorkDay)
        s += d->WorkTime()->WorkMinutesBefore(Finish);
    // d is the record last looked at, working or not.
    while (s >= d->WorkTime()->WorkMinutesPerDay() && cur.Day < finishDay) {
        cur.Next();
        d = record(cur.Day);
        if (d->DayKind() == dkWorkDay)
            s -= d->WorkTime()->WorkMinutesPerDay();
    }
    return TCursor::At(cur.Day, HourAtOffset(*record(cur.Day)->WorkTime(), s));
}

int TGtWeekCalendar::WorkHoursBetween(TDateTime A, TDateTime B) const {
    TCursor a(A), b(B);
    if (a.Linear() > b.Linear())
        std::swap(a, b);
    const double linA = a.Linear();
    const double linB = b.Linear();
    // Truncated in floating point: a span of exact weeks may come out one minute short, as
    // existing schedules were computed.
    const std::int64_t M = static_cast<std::int64_t>((linB - linA) * kwg::MinsPerDay);
    const std::int64_t W = WeekWorkMinutes();
    auto record = [this](std::int64_t Day) { return FDays[static_cast<size_t>(WeekDayIndex(Day))].get(); };
    const TDateTime valueA = a.Value();
    const TDateTime valueB = b.Value();

    std::int64_t total = 0;
    const TGtWeekCalendarDay* da = record(a.Day);
    const TGtWeekCalendarDay* db = record(b.Day);
    if (a.Day == b.Day) {
        if (da->DayKind() == dkWorkDay)
            total = da->WorkTime()->WorkMinutesAfter(valueA) - da->WorkTime()->WorkMinutesAfter(valueB);
    } else {
        const std::int64_t Weeks = M / kMinutesPerWeek;
        TCursor cur = a;
        cur.Day += 7 * Weeks; // stays between A and B
        const double endOfA = static_cast<double>(a.Day) + kwg::EncodeTime(23, 59, 59, 999);
        const std::int64_t R = M % kMinutesPerWeek - kwg::Round((endOfA - linA) * kwg::MinsPerDay) -
                               kwg::Round((linB - static_cast<double>(b.Day)) * kwg::MinsPerDay);
        if (da->DayKind() == dkWorkDay)
            total += da->WorkTime()->WorkMinutesAfter(valueA);
        if (db->DayKind() == dkWorkDay)
            total += db->WorkTime()->WorkMinutesBefore(valueB);
        if (R > 0) {
            std::int64_t c = 0;
            do {
                c += 1440;
                cur.Next();
                const TGtWeekCalendarDay* d = record(cur.Day);
                if (d->DayKind() == dkWorkDay)
                    total += d->WorkTime()->WorkMinutesPerDay();
            } while (c < R);
        }
        total += Weeks * W;
    }
    return static_cast<int>(kwg::Round(static_cast<double>(total) / 60.0));
}

TDateTime TGtWeekCalendar::ToWorkTime(TDateTime Moment) const {
    return SubtractWorkHours(1, AddWorkHours(1, Moment));
}

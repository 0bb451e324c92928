// The working-time arithmetic of the week calendar.
//
// The procedures walk a cursor over whole weeks and single days. The cursor here is a serial
// day number and a whole hour kept in integers: it moves exactly like a time iterator whose
// value was set to the moment (reduced to the hour) and stepped by weeks and days, but it
// needs no allocation and no clock, which keeps each call at a few hundred nanoseconds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "calendar/GtCalendarDays.h"
#include "calendar/GtDatedDays.h"

namespace {

using kwg::MSecsPerDay;

constexpr std::int64_t kFirstDay = -693593; // 0001-01-01
constexpr std::int64_t kLastDay = 2958465;  // 9999-12-31
constexpr std::int64_t kMSecsPerHour = 3600000;
constexpr std::int64_t kMinutesPerWeek = 10080;

[[noreturn]] void OutOfRange() {
    throw EConvertError("Result out of the date range 0001-01-01 to 9999-12-31");
}

int WeekDayIndex(std::int64_t Day) { return GtWeekDayIndex(Day); }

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


// What the walks need to know of one date.
struct TDay {
    const TGtWorkTime* Wt;
    bool Working;
    int Minutes() const { return Wt->WorkMinutesPerDay(); }
    int WorkingMinutes() const { return Working ? Wt->WorkMinutesPerDay() : 0; }
};

std::int64_t SerialDay(TDateTime Moment) {
    return static_cast<std::int64_t>(std::trunc(Moment));
}

} // namespace

std::ptrdiff_t TGtDatedDays::Find(std::int64_t D) const {
    const std::size_t i = LowerBound(D);
    return i < Day.size() && Day[i] == D ? static_cast<std::ptrdiff_t>(i) : -1;
}

std::size_t TGtDatedDays::LowerBound(std::int64_t D) const {
    return static_cast<std::size_t>(std::lower_bound(Day.begin(), Day.end(), D) - Day.begin());
}

// The procedures once, over two views of the days: the week alone (the plain procedures), and
// the week with its dated days, where whole weeks are counted with the working time their
// dates take away or add and a date decides its own working time.
struct TGtWorkHours {
    class TWeekOnly {
    public:
        static constexpr bool Dated = false;
        explicit TWeekOnly(const TGtWeekCalendar& C) : FCal(C) {}
        TDay At(std::int64_t Day) const {
            const TGtWeekCalendarDay* d = &FCal.FDays[static_cast<size_t>(WeekDayIndex(Day))];
            return {d->WorkTime(), d->DayKind() == dkWorkDay};
        }

    private:
        const TGtWeekCalendar& FCal;
    };

    class TWithDates {
    public:
        static constexpr bool Dated = true;
        TWithDates(const TGtWeekCalendar& C, const TGtDatedDays& D) : FCal(C), FDates(D) {
            for (int i = 0; i < 7; ++i) {
                const TGtWeekCalendarDay* d = &FCal.FDays[static_cast<size_t>(i)];
                FNormal[static_cast<size_t>(i)] = d->DayKind() == dkWorkDay ? d->WorkTime()->WorkMinutesPerDay() : 0;
            }
        }
        TDay At(std::int64_t Day) const {
            const TGtWeekCalendarDay* d = &FCal.FDays[static_cast<size_t>(WeekDayIndex(Day))];
            // The walks move a day at a time: the position of the last lookup is a step away.
            const std::vector<std::int64_t>& days = FDates.Day;
            if (FHint > days.size() || (FHint < days.size() && days[FHint] < Day - 8) ||
                (FHint > 0 && days[FHint - 1] > Day + 8))
                FHint = FDates.LowerBound(Day);
            while (FHint < days.size() && days[FHint] < Day)
                ++FHint;
            while (FHint > 0 && days[FHint - 1] >= Day)
                --FHint;
            if (FHint == days.size() || days[FHint] != Day)
                return {d->WorkTime(), d->DayKind() == dkWorkDay};
            return OnDate(d, FDates.WorkTime[FHint].get());
        }
        // A dated day: its own sections, or none on a holiday, which keeps its weekday's
        // sections for the rest-day rules.
        static TDay OnDate(const TGtWeekCalendarDay* Weekday, const TGtWorkTime* Own) {
            if (!Own)
                return {Weekday->WorkTime(), false};
            return {Own, Own->WorkMinutesPerDay() > 0};
        }
        // Working minutes the dates from First to Last (inclusive) add to their weekdays'.
        std::int64_t Delta(std::int64_t First, std::int64_t Last) const {
            return First > Last ? 0 : DeltaIdx(FDates.LowerBound(First), FDates.LowerBound(Last + 1));
        }
        bool AnyIn(std::int64_t First, std::int64_t Last) const {
            return First <= Last && FDates.LowerBound(First) != FDates.LowerBound(Last + 1);
        }

        // The greatest k >= 0 whose k weeks next to Origin hold at most M working minutes, and
        // the minutes they hold: the days Origin+1 .. Origin+7k (Dir 1) or Origin-7k ..
        // Origin-1 (Dir -1). Between two dates the weeks hold W each, so a binary search over
        // the dates finds the stretch and a division the week in it.
        std::int64_t Weeks(std::int64_t M, std::int64_t W, std::int64_t Origin, int Dir, std::int64_t& Covered) const {
            const std::vector<std::int64_t>& days = FDates.Day;
            const std::size_t lo = FDates.LowerBound(Origin + 1), hi = FDates.LowerBound(Origin);
            const std::size_t count = Dir > 0 ? days.size() - lo : hi;
            // t-th date away from Origin, its distance in days, its week, the change of the first u.
            auto index = [&](std::size_t t) { return Dir > 0 ? lo + t : hi - 1 - t; };
            auto weekOf = [&](std::size_t t) { return (Dir * (days[index(t)] - Origin) + 6) / 7; };
            auto delta = [&](std::size_t u) { return Dir > 0 ? DeltaIdx(lo, lo + u) : DeltaIdx(hi - u, hi); };
            auto endOfWeek = [&](std::size_t t) { // dates within the weeks up to t's
                const std::int64_t k = weekOf(t);
                std::size_t u = t + 1;
                while (u < count && weekOf(u) == k)
                    ++u;
                return u;
            };
            // Last t whose weeks hold at most M; none when even the first date's weeks hold more.
            std::size_t first = 0, last = count; // answer in [first - 1, last)
            while (first < last) {
                const std::size_t mid = first + (last - first) / 2;
                if (weekOf(mid) * W + delta(endOfWeek(mid)) <= M)
                    first = mid + 1;
                else
                    last = mid;
            }
            std::int64_t d = 0, kMin = 0, kMax = -1; // kMax -1: no date further out
            std::size_t u = 0;
            if (first > 0) {
                u = endOfWeek(first - 1);
                d = delta(u);
                kMin = weekOf(first - 1);
            }
            if (u < count)
                kMax = weekOf(u) - 1;
            std::int64_t k = std::max(kMin, (M - d) / W);
            if (kMax >= 0)
                k = std::min(k, kMax);
            Covered = k * W + d;
            return k;
        }

    private:
        std::int64_t DeltaIdx(std::size_t Lo, std::size_t Hi) const {
            std::int64_t delta = FDates.MinutesBefore[Hi] - FDates.MinutesBefore[Lo];
            for (size_t w = 0; w < 7; ++w)
                delta -= static_cast<std::int64_t>(FDates.CountBefore[Hi][w] - FDates.CountBefore[Lo][w]) * FNormal[w];
            return delta;
        }

        const TGtWeekCalendar& FCal;
        const TGtDatedDays& FDates;
        std::array<std::int64_t, 7> FNormal{};
        mutable std::size_t FHint = static_cast<std::size_t>(-1); // one object per call: no sharing
    };

    template <typename D> static TDateTime Add(const TGtWeekCalendar& Cal, const D& Days, int Hours, TDateTime Start) {
        const std::int64_t M = static_cast<std::int64_t>(Hours) * 60;
        const std::int64_t W = WeekMinutesOrFail(Cal);
        std::int64_t Weeks = M / W;
        std::int64_t R = M % W;

        TCursor cur(Start);
        const std::int64_t startDay = cur.Day;
        if constexpr (D::Dated) {
            std::int64_t covered = 0;
            Weeks = Days.Weeks(M, W, startDay, 1, covered);
            R = M - covered;
        }
        cur.MoveWeeks(Weeks);
        std::int64_t s = 0;
        if (R > 0) {
            // The next seven days hold more than R: this ends within a week.
            TDay d{};
            do {
                cur.Next();
                d = Days.At(cur.Day);
                if (d.Working)
                    s += d.Minutes();
            } while (s < R);
            s = d.Minutes() - (s - R);
            const TDay sd = Days.At(startDay);
            if (sd.Working)
                s -= sd.Wt->WorkMinutesAfter(Start);
        }
        while (s <= 0 && cur.Day > startDay) {
            cur.Prior();
            const TDay d = Days.At(cur.Day);
            if (d.Working)
                s += d.Minutes();
        }
        return TCursor::At(cur.Day, HourAtOffset(*Days.At(cur.Day).Wt, s));
    }

    template <typename D>
    static TDateTime Subtract(const TGtWeekCalendar& Cal, const D& Days, int Hours, TDateTime Finish) {
        const std::int64_t M = static_cast<std::int64_t>(Hours) * 60;
        const std::int64_t W = WeekMinutesOrFail(Cal);
        std::int64_t Weeks = M / W;
        std::int64_t R = M % W;

        TCursor cur(Finish);
        const std::int64_t finishDay = cur.Day;
        if constexpr (D::Dated) {
            std::int64_t covered = 0;
            Weeks = Days.Weeks(M, W, finishDay, -1, covered);
            R = M - covered;
        }
        cur.MoveWeeks(-Weeks);
        std::int64_t s = 0;
        if (R > 0) {
            do {
                cur.Prior();
                const TDay d = Days.At(cur.Day);
                if (d.Working)
                    s += d.Minutes();
            } while (s < R);
            s -= R;
        }
        TDay d = Days.At(finishDay);
        if (d.Working)
            s += d.Wt->WorkMinutesBefore(Finish);
        bool plain = true;
        if constexpr (D::Dated)
            plain = !Days.AnyIn(cur.Day, finishDay);
        if (plain) {
            // d is the record last looked at, working or not.
            while (s >= d.Minutes() && cur.Day < finishDay) {
                cur.Next();
                d = Days.At(cur.Day);
                if (d.Working)
                    s -= d.Minutes();
            }
        } else {
            // Dates of their own length lie ahead: each day is measured by its own working time,
            // so a short special day or a holiday never leaves the start beyond its day's work.
            for (;;) {
                const std::int64_t m = Days.At(cur.Day).WorkingMinutes();
                if (s < m || cur.Day >= finishDay)
                    break;
                s -= m;
                cur.Next();
            }
        }
        return TCursor::At(cur.Day, HourAtOffset(*Days.At(cur.Day).Wt, s));
    }

    template <typename D> static int Between(const TGtWeekCalendar& Cal, const D& Days, TDateTime A, TDateTime B) {
        TCursor a(A), b(B);
        if (a.Linear() > b.Linear())
            std::swap(a, b);
        const double linA = a.Linear();
        const double linB = b.Linear();
        // Truncated in floating point: a span of exact weeks may come out one minute short, as
        // existing schedules were computed.
        const std::int64_t M = static_cast<std::int64_t>((linB - linA) * kwg::MinsPerDay);
        const std::int64_t W = Cal.WeekWorkMinutes();
        const TDateTime valueA = a.Value();
        const TDateTime valueB = b.Value();

        std::int64_t total = 0;
        const TDay da = Days.At(a.Day);
        const TDay db = Days.At(b.Day);
        if (a.Day == b.Day) {
            if (da.Working)
                total = da.Wt->WorkMinutesAfter(valueA) - da.Wt->WorkMinutesAfter(valueB);
        } else {
            const std::int64_t Weeks = M / kMinutesPerWeek;
            TCursor cur = a;
            cur.Day += 7 * Weeks; // stays between A and B
            const double endOfA = static_cast<double>(a.Day) + kwg::EncodeTime(23, 59, 59, 999);
            const std::int64_t R = M % kMinutesPerWeek - kwg::Round((endOfA - linA) * kwg::MinsPerDay) -
                                   kwg::Round((linB - static_cast<double>(b.Day)) * kwg::MinsPerDay);
            if (da.Working)
                total += da.Wt->WorkMinutesAfter(valueA);
            if (db.Working)
                total += db.Wt->WorkMinutesBefore(valueB);
            if (R > 0) {
                std::int64_t c = 0;
                do {
                    c += 1440;
                    cur.Next();
                    const TDay d = Days.At(cur.Day);
                    if (d.Working)
                        total += d.Minutes();
                } while (c < R);
            }
            total += Weeks * W;
            if constexpr (D::Dated)
                total += Days.Delta(a.Day + 1, a.Day + 7 * Weeks);
        }
        return static_cast<int>(kwg::Round(static_cast<double>(total) / 60.0));
    }
};

TGtWeekCalendarDay* TGtWeekCalendar::DayOf(TDateTime Moment) const {
    if (!kwg::IsValidDateTimeValue(Moment))
        throw EConvertError("Invalid date-time value");
    return &FDays[static_cast<size_t>(WeekDayIndex(SerialDay(Moment)))];
}

const TGtWorkTime* TGtWeekCalendar::WorkTimeOn(TDateTime Moment, bool& Working) const {
    const TGtWeekCalendarDay* rec = DayOf(Moment);
    TDay d{rec->WorkTime(), rec->DayKind() == dkWorkDay};
    if (FDates)
        if (const std::ptrdiff_t i = FDates->Find(SerialDay(Moment)); i >= 0)
            d = TGtWorkHours::TWithDates::OnDate(rec, FDates->WorkTime[static_cast<std::size_t>(i)].get());
    Working = d.Working;
    return d.Wt;
}

TDateTime TGtWeekCalendar::AddWorkHours(int Hours, TDateTime Start) const {
    CheckHours(Hours);
    if (Hours == 0)
        return ToWorkTime(Start);
    if (FDates)
        return TGtWorkHours::Add(*this, TGtWorkHours::TWithDates(*this, *FDates), Hours, Start);
    return TGtWorkHours::Add(*this, TGtWorkHours::TWeekOnly(*this), Hours, Start);
}

TDateTime TGtWeekCalendar::SubtractWorkHours(int Hours, TDateTime Finish) const {
    CheckHours(Hours);
    if (Hours == 0)
        return Finish;
    if (FDates)
        return TGtWorkHours::Subtract(*this, TGtWorkHours::TWithDates(*this, *FDates), Hours, Finish);
    return TGtWorkHours::Subtract(*this, TGtWorkHours::TWeekOnly(*this), Hours, Finish);
}

int TGtWeekCalendar::WorkHoursBetween(TDateTime A, TDateTime B) const {
    if (FDates)
        return TGtWorkHours::Between(*this, TGtWorkHours::TWithDates(*this, *FDates), A, B);
    return TGtWorkHours::Between(*this, TGtWorkHours::TWeekOnly(*this), A, B);
}

TDateTime TGtWeekCalendar::ToWorkTime(TDateTime Moment) const {
    return SubtractWorkHours(1, AddWorkHours(1, Moment));
}

void TGtWeekCalendar::SetDates(const TGtCalendarDays* Holidays, const TGtCalendarDays* SpecialDays) {
    struct TItem {
        std::int64_t Day;
        int Order; // holidays first, then list order: the first of a date wins
        const TGtCalendarDay* Special;
    };
    std::vector<TItem> items;
    int order = 0;
    for (const TGtCalendarDays* list : {Holidays, SpecialDays})
        if (list)
            for (int i = 0; i < list->Count(); ++i) {
                const TGtCalendarDay* day = list->Items(i);
                items.push_back({SerialDay(day->Date()), order++, list == SpecialDays ? day : nullptr});
            }
    if (items.empty()) {
        FDates.reset();
        return;
    }
    std::sort(items.begin(), items.end(),
              [](const TItem& X, const TItem& Y) { return X.Day != Y.Day ? X.Day < Y.Day : X.Order < Y.Order; });
    auto dates = std::make_unique<TGtDatedDays>();
    dates->MinutesBefore.push_back(0);
    dates->CountBefore.push_back({});
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i].Day == items[i - 1].Day)
            continue;
        std::unique_ptr<TGtWorkTime> wt;
        if (items[i].Special) {
            wt = std::make_unique<TGtWorkTime>();
            wt->Assign(items[i].Special->WorkTime());
        }
        const std::int64_t minutes = wt ? wt->WorkMinutesPerDay() : 0;
        std::array<std::int32_t, 7> counts = dates->CountBefore.back();
        ++counts[static_cast<size_t>(WeekDayIndex(items[i].Day))];
        dates->Day.push_back(items[i].Day);
        dates->WorkTime.push_back(std::move(wt));
        dates->MinutesBefore.push_back(dates->MinutesBefore.back() + minutes);
        dates->CountBefore.push_back(counts);
    }
    FDates = std::move(dates);
}

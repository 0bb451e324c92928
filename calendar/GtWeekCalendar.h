#pragma once
// Work time sections of a day, the ordinary working week and the working-time arithmetic
// (finish after a number of working hours, start before a finish, working hours between two
// moments, a moment moved into working time).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "notify/GtNotify.h"
#include "rtl/DateUtils.h"

// A small bit set over an enumeration or integer subrange: bit n stands for the element of
// ordinal n, as the streamed form stores it.
template <typename E, typename Bits> class TGtSet {
public:
    constexpr TGtSet() = default;
    constexpr TGtSet(std::initializer_list<E> Items) {
        for (E e : Items)
            Include(e);
    }
    static constexpr TGtSet FromBits(Bits Value) {
        TGtSet s;
        s.FBits = Value;
        return s;
    }
    constexpr Bits ToBits() const { return FBits; }
    constexpr bool Contains(E Item) const { return InRange(Item) && (FBits & Mask(Item)) != 0; }
    constexpr void Include(E Item) {
        if (InRange(Item))
            FBits = static_cast<Bits>(FBits | Mask(Item));
    }
    constexpr void Exclude(E Item) {
        if (InRange(Item))
            FBits = static_cast<Bits>(FBits & ~Mask(Item));
    }
    constexpr bool Empty() const { return FBits == 0; }
    friend constexpr bool operator==(TGtSet A, TGtSet B) { return A.FBits == B.FBits; }
    friend constexpr TGtSet operator|(TGtSet A, TGtSet B) {
        return FromBits(static_cast<Bits>(A.FBits | B.FBits));
    }
    friend constexpr TGtSet operator&(TGtSet A, TGtSet B) {
        return FromBits(static_cast<Bits>(A.FBits & B.FBits));
    }
    friend constexpr TGtSet operator-(TGtSet A, TGtSet B) {
        return FromBits(static_cast<Bits>(A.FBits & ~B.FBits));
    }

private:
    static constexpr bool InRange(E Item) {
        return static_cast<int>(Item) >= 0 && static_cast<int>(Item) < static_cast<int>(8 * sizeof(Bits));
    }
    static constexpr Bits Mask(E Item) { return static_cast<Bits>(Bits{1} << static_cast<int>(Item)); }

    Bits FBits = 0;
};

enum TGtWeekDay : std::uint8_t { wdMonday, wdTuesday, wdWesday, wdThursday, wdFriday, wdSaturday, wdSunday };
using TGtWeekDays = TGtSet<TGtWeekDay, std::uint8_t>;

using TGtHours = int; // 0 .. 23
using TGtHiddenHours = TGtSet<TGtHours, std::uint32_t>;

enum TGtDayKind : std::uint8_t { dkWorkDay = 0, dkRestDay = 1, dkHoliday = 2 };

using TGtTimeSection = int; // 1 .. 3
using TGtTimeSections = TGtSet<TGtTimeSection, std::uint8_t>;

// Up to three work time sections of one day. Section i is the closed interval From(i) .. To(i)
// of times of day; the sections are meant to be ordered and disjoint, which nothing checks.
class TGtWorkTime : public TPersistent, public TGtNotifierImpl {
public:
    TGtWorkTime();

    TTime From1() const { return FFrom1; }
    TTime From2() const { return FFrom2; }
    TTime From3() const { return FFrom3; }
    TTime To1() const { return FTo1; }
    TTime To2() const { return FTo2; }
    TTime To3() const { return FTo3; }
    void SetFrom1(TTime Value) { SetFrom(1, Value); }
    void SetFrom2(TTime Value) { SetFrom(2, Value); }
    void SetFrom3(TTime Value) { SetFrom(3, Value); }
    void SetTo1(TTime Value) { SetTo(1, Value); }
    void SetTo2(TTime Value) { SetTo(2, Value); }
    void SetTo3(TTime Value) { SetTo(3, Value); }
    // Index 1 and 2 address their section, any other index section 3. Every write notifies,
    // also an unchanged value.
    void SetFrom(int Index, TTime Value);
    void SetTo(int Index, TTime Value);
    // The six bounds at once, silently, as an assignment copies them.
    void AssignSections(const std::array<TTime, 3>& From, const std::array<TTime, 3>& To);

    void Changed();

    // From differs from To and To is after midnight; numbers outside 1..3 are never valid.
    bool IsSectionValid(int Section) const;
    // Sum of the absolute section lengths in minutes, rounded once (halves to even). Raises
    // "Error Time Section order value!" for a member outside 1..3.
    int GetSectionMinutes(TGtTimeSections Sections) const;
    int WorkMinutesPerDay() const;
    // Working minutes of the day from midnight up to the moment's time of day.
    int WorkMinutesBefore(TDateTime Moment) const;
    int WorkMinutesAfter(TDateTime Moment) const;
    // Both bounds of a section are inside, with a tolerance below one millisecond.
    bool IsWorkTime(TDateTime Moment) const;

protected:
    void AssignTo(TPersistent* Dest) override;
    // Absolute length of one section in minutes, unrounded.
    double SectionMinutes(int Section) const;

private:
    // Recomputes the minute counts of every combination of the three sections; called by
    // each operation that writes a bound, so the arithmetic can read them for free.
    void UpdateMinutes();

    TTime FFrom1, FFrom2, FFrom3;
    TTime FTo1, FTo2, FTo3;
    std::array<int, 8> FMinutes{}; // indexed by the section bits 1..3 shifted down by one
};

// A work time that also carries nominal totals; nothing computes with them, they travel with
// the object.
class TGtDefaultWorkTime : public TGtWorkTime {
public:
    TGtDefaultWorkTime();

    int WorktimePerDay() const { return FWorktimePerDay; }
    int WorktimePerWeek() const { return FWorktimePerWeek; }
    int WorktimePerMonth() const { return FWorktimePerMonth; }
    int WorktimePerYear() const { return FWorktimePerYear; }
    void SetWorktimePerDay(int Value) { SetWorktimePer(0, Value); }
    void SetWorktimePerWeek(int Value) { SetWorktimePer(1, Value); }
    void SetWorktimePerMonth(int Value) { SetWorktimePer(2, Value); }
    void SetWorktimePerYear(int Value) { SetWorktimePer(3, Value); }
    // Index 0 day, 1 week, 2 month, 3 year; another index stores nothing. Notifies always.
    void SetWorktimePer(int Index, int Value);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    int FWorktimePerDay = 8;
    int FWorktimePerWeek = 40;
    int FWorktimePerMonth = 160;
    int FWorktimePerYear = 1920;
};

// One weekday of the working week: its kind, its number and its own work time. A change of
// the work time reaches this weekday's listeners with the weekday as sender.
class TGtWeekCalendarDay : public TPersistent, public TGtNotifierImpl {
public:
    TGtWeekCalendarDay();
    ~TGtWeekCalendarDay() override;

    TGtDayKind DayKind() const { return FDayKind; }
    virtual void SetDayKind(TGtDayKind Value);
    TGtWeekDay WeekDay() const { return FWeekDay; }
    virtual void SetWeekDay(TGtWeekDay Value);
    TGtWorkTime* WorkTime() const { return &FWorkTime; }
    // Copies the six section bounds into the owned work time, silently.
    void SetWorkTime(TGtWorkTime* Value);

protected:
    void AssignTo(TPersistent* Dest) override;
    void WorkTimeChanged(TObject* Sender);

private:
    TGtDayKind FDayKind = dkWorkDay;
    TGtWeekDay FWeekDay = wdMonday;
    // In place: a calendar makes seven weekdays, and every special day is one.
    mutable TGtWorkTime FWorkTime;
};

class TGtCalendarDays;
struct TGtDatedDays;

// The seven weekdays of the ordinary working week, the counts of each kind, and the
// working-time arithmetic in whole hours.
class TGtWeekCalendar : public TPersistent, public TGtNotifierImpl {
public:
    TGtWeekCalendar();
    ~TGtWeekCalendar() override;

    // ERangeError for an index outside Monday .. Sunday (a value read from outside).
    TGtWeekCalendarDay* Days(TGtWeekDay Index) const;
    // The weekday record of a moment's date (its integer part).
    TGtWeekCalendarDay* DayOf(TDateTime Moment) const;
    int WorkDayCount() const { return FWorkDayCount; }
    int RestDayCount() const { return FRestDayCount; }
    int HolidayCount() const { return FHolidayCount; }
    // Working minutes of the working weekdays together.
    int WeekWorkMinutes() const;

    // No nesting count: one flag.
    void BeginUpdate() { FUpdating = true; }
    void EndUpdate() { FUpdating = false; }
    bool IsUpdating() const { return FUpdating; }

    virtual void RecountDays();
    // Both judge a date by its own working time: a holiday has none, a special day has its
    // sections (on a rest weekday too), any other date its weekday's.
    virtual bool IsRestTime(TDateTime Moment) const;
    virtual bool IsRestDay(TDateTime Moment) const;

    // Dates that take part in the arithmetic and the rest questions: holidays (no working
    // time) and special days (their sections replace the weekday's). A holiday wins over a
    // special day on its date; of repeated dates the first in list order wins. The sections
    // are copied, so later edits of the lists need another call. Either list may be none.
    void SetDates(const TGtCalendarDays* Holidays, const TGtCalendarDays* SpecialDays);
    bool HasDates() const { return FDates != nullptr; }
    // The work time that decides a date (a special day's own, else its weekday's) and whether
    // the date works at all.
    const TGtWorkTime* WorkTimeOn(TDateTime Moment, bool& Working) const;

    // The finish of Hours working hours from Start; Hours 0 gives ToWorkTime(Start).
    virtual TDateTime AddWorkHours(int Hours, TDateTime Start) const;
    // The start of Hours working hours that end at Finish; Hours 0 gives Finish unchanged.
    virtual TDateTime SubtractWorkHours(int Hours, TDateTime Finish) const;
    // Whole working hours between two moments in either order, never negative.
    int WorkHoursBetween(TDateTime A, TDateTime B) const;
    TDateTime ToWorkTime(TDateTime Moment) const;

protected:
    // Copies the weekdays and the counters; the dates of Dest stay as they were.
    void AssignTo(TPersistent* Dest) override;
    virtual void DayChanged(TObject* Sender);

private:
    friend struct TGtWorkHours;

    // Sets up the seven weekdays: Saturday and Sunday rest, the counters to match.
    void CreateDays();

    // In place: every calendar has exactly these seven, for its whole life.
    mutable std::array<TGtWeekCalendarDay, 7> FDays;
    std::unique_ptr<TGtDatedDays> FDates;
    bool FUpdating = false;
    int FRestDayCount = 0;
    int FHolidayCount = 0;
    int FWorkDayCount = 0;
};

/*
 * Checks how working time is measured and how changes spread, from three daily sections up through
 * a weekday to a seven-day calendar. Most tests build the objects directly, change them through
 * setters and compare minute counts, day counts and listener calls. A section change travels
 * upwards: the work time notifies its weekday, the weekday notifies its own listeners and the
 * calendar recounts. Copying with Assign is expected to stay silent at all three levels. Dates lie
 * mostly in January 2007, whose first day is a Monday.
 */
#include <gtest/gtest.h>

#include <string>

#include "calendar/GtWeekCalendar.h"
#include "rtl/SysUtils.h"

namespace {

// Gives the time of day as a fraction of a day, so it can be added to a date or passed alone as a
// moment.
TTime Clock(int H, int M = 0, int S = 0, int Ms = 0) {
    return kwg::EncodeTime(H, M, S, Ms);
}
TDateTime At(const char* Text) {
    return kwg::StrToDateTime(Text);
}

// Counts notifications and remembers the last sender. The event holds this object's address, so a
// Counter must not be moved and must live as long as anything can still notify it.
struct Counter {
    int Calls = 0;
    TObject* Sender = nullptr;
    void OnNotify(TObject* S) {
        ++Calls;
        Sender = S;
    }
    TNotifyEvent Event() { return TNotifyEvent::Bind<&Counter::OnNotify>(this); }
};

// Counts recounts and still does the real one, so the day counts stay correct. Recounts starts at
// 0 because a virtual call made while the base is being constructed would not reach this override.
class CountingWeekCalendar : public TGtWeekCalendar {
public:
    int Recounts = 0;
    void RecountDays() override {
        ++Recounts;
        TGtWeekCalendar::RecountDays();
    }
};

// Goes through the public setters, which notify one by one, so tests that count calls attach their
// listeners afterwards. Passing 0 for both ends makes a section empty.
void SetSections(TGtWorkTime& Wt, TTime F1, TTime T1, TTime F2, TTime T2, TTime F3, TTime T3) {
    Wt.SetFrom1(F1);
    Wt.SetTo1(T1);
    Wt.SetFrom2(F2);
    Wt.SetTo2(T2);
    Wt.SetFrom3(F3);
    Wt.SetTo3(T3);
}

} // namespace

TEST(WorkTime, DefaultsAndSectionValidity) {
    TGtWorkTime wt;
    EXPECT_EQ(wt.From1(), Clock(8));
    EXPECT_EQ(wt.To2(), Clock(17));
    EXPECT_EQ(wt.WorkMinutesPerDay(), 480);
    EXPECT_EQ(wt.GetSectionMinutes({1}), 240);
    EXPECT_EQ(wt.GetSectionMinutes({}), 0);
    EXPECT_TRUE(wt.IsSectionValid(1));
    EXPECT_TRUE(wt.IsSectionValid(2));
    // Section 3 is not valid by default. The numbers 0 and 4 lie outside 1 to 3 and simply answer
    // false here, whereas measuring an unknown section throws.
    EXPECT_FALSE(wt.IsSectionValid(3));
    EXPECT_FALSE(wt.IsSectionValid(0));
    EXPECT_FALSE(wt.IsSectionValid(4));

    wt.SetTo1(wt.From1()); // empty: invalid, length 0
    EXPECT_FALSE(wt.IsSectionValid(1));
    EXPECT_EQ(wt.GetSectionMinutes({1}), 0);
    wt.SetFrom3(Clock(18));
    wt.SetTo3(0); // ends at midnight: invalid even though it starts later
    EXPECT_FALSE(wt.IsSectionValid(3));
}

// Each combination of sections is the sum of their unrounded lengths, rounded once: lengths of
// 30.4, 60.4 and 10.4 minutes give a different count for every combination.
TEST(WorkTime, EveryCombinationRoundsItsSumOnce) {
    TGtWorkTime wt;
    // The 24 seconds are 0.4 of a minute. Sections 1 and 2 give 30.4 + 60.4 = 90.8, so 91;
    // rounding each length first would give 90. All three give 101.2, so 101.
    SetSections(wt, Clock(8), Clock(8, 30, 24), Clock(9), Clock(10, 0, 24), Clock(11), Clock(11, 10, 24));
    const struct {
        TGtTimeSections Sections;
        int Minutes;
    } cases[] = {{{}, 0},         {{1}, 30},        {{2}, 60},        {{1, 2}, 91},
                 {{3}, 10},       {{1, 3}, 41},     {{2, 3}, 71},     {{1, 2, 3}, 101}};
    for (const auto& c : cases)
        EXPECT_EQ(wt.GetSectionMinutes(c.Sections), c.Minutes) << int(c.Sections.ToBits());
    EXPECT_EQ(wt.WorkMinutesPerDay(), 101);
    TGtWorkTime copy;
    copy.Assign(&wt);
    EXPECT_EQ(copy.GetSectionMinutes({1, 3}), 41);
    // Made after wt was changed: counts shared between objects would show here as 91 instead of
    // 480.
    TGtWorkTime fresh; // a new one still has the defaults' counts
    EXPECT_EQ(fresh.GetSectionMinutes({1, 2}), 480);
    EXPECT_EQ(fresh.GetSectionMinutes({2}), 240);
}

TEST(WorkTime, MeasuringAnUnknownSectionFails) {
    TGtWorkTime wt;
    try {
        wt.GetSectionMinutes(TGtTimeSections::FromBits(0x01)); // bit 0: no section 0
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Error Time Section order value!");
    }
    // 0x10 is bit 4, one past section 3. The known sections use bits 1 to 3.
    EXPECT_THROW(wt.GetSectionMinutes(TGtTimeSections::FromBits(0x10)), Exception);
}

TEST(WorkTime, SettersNotifyEvenWithTheSameValue) {
    TGtWorkTime wt;
    Counter c;
    wt.AddNotifier(c.Event());
    // Unlike a weekday's setters, a section setter does not compare with the old value first.
    wt.SetFrom1(wt.From1());
    wt.SetTo(7, Clock(1)); // any index beyond 2 writes section 3
    EXPECT_EQ(c.Calls, 2);
    EXPECT_EQ(c.Sender, &wt);
    EXPECT_EQ(wt.To3(), Clock(1));
}

TEST(WorkTime, IsWorkTimeIncludesBothBoundsWithinAMillisecond) {
    TGtWorkTime wt;
    const TDateTime day = At("2007-01-01");
    // Moments are floating-point day numbers, so a date plus a time can miss a bound by a rounding
    // error. Half a millisecond outside a bound must still count as inside, two milliseconds must
    // not.
    const TDateTime halfMs = kwg::OneMillisecond / 2;
    struct Case {
        TDateTime Moment;
        bool Expected;
    } cases[] = {
        {day + Clock(8), true},           {day + Clock(12), true},
        {day + Clock(12) + halfMs, true}, {day + Clock(12, 0, 0, 2), false},
        {day + Clock(12, 30), false},     {day + Clock(13), true},
        {day + Clock(8) - halfMs, true},  {day + Clock(7, 59), false},
        {day + Clock(17, 0, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wt.IsWorkTime(c.Moment), c.Expected) << kwg::DateTimeToISO(c.Moment);
}

TEST(WorkTime, MinutesBeforeAndAfterOnTheDefaultDay) {
    TGtWorkTime wt;
    const TDateTime day = At("2007-01-01");
    // 14:00 gives 240 from the morning plus 60, so 300. 16:59:31 gives 240 plus 239.5 minutes
    // rounded to 240, so the day already counts as full.
    const struct {
        TTime T;
        int Before;
    } cases[] = {{Clock(0), 0},    {Clock(7), 0},    {Clock(8), 0},
                 {Clock(10), 120}, {Clock(12), 240}, {Clock(12, 30), 240},
                 {Clock(13), 240}, {Clock(14), 300}, {Clock(16, 59, 31), 480},
                 {Clock(17), 480}, {Clock(20), 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kwg::TimeToStr(c.T));
        EXPECT_EQ(wt.WorkMinutesBefore(day + c.T), c.Before);
        // The two counts must add up to the day's total even where the elapsed part was rounded:
        // at 16:59:31 they are 480 and 0.
        EXPECT_EQ(wt.WorkMinutesAfter(day + c.T), 480 - c.Before);
    }
}

// The count is the rule in words: whole valid sections that ended by t plus the elapsed part
// of the one holding t. A day with one section and two empty ones, and a third section that
// has ended, are the cases where a stepwise reading loops or loses minutes.
TEST(WorkTime, MinutesBeforeWithOneOrThreeSections) {
    TGtWorkTime one;
    SetSections(one, Clock(9), Clock(17), 0, 0, 0, 0);
    // A bare time of day without a date is enough, because the count depends on the time part
    // alone.
    EXPECT_EQ(one.WorkMinutesBefore(Clock(8)), 0);
    EXPECT_EQ(one.WorkMinutesBefore(Clock(12)), 180);
    EXPECT_EQ(one.WorkMinutesBefore(Clock(17)), 480);
    EXPECT_EQ(one.WorkMinutesBefore(Clock(23)), 480);
    EXPECT_EQ(one.WorkMinutesAfter(Clock(12)), 300);

    TGtWorkTime three;
    SetSections(three, Clock(8), Clock(10), Clock(11), Clock(13), Clock(14), Clock(16));
    EXPECT_EQ(three.WorkMinutesPerDay(), 360);
    // 10:30 lies in the gap, so just the first section's 120 count. 15:00 gives 120 + 120 + 60 =
    // 300.
    EXPECT_EQ(three.WorkMinutesBefore(Clock(10, 30)), 120);
    EXPECT_EQ(three.WorkMinutesBefore(Clock(12)), 180);
    EXPECT_EQ(three.WorkMinutesBefore(Clock(15)), 300);
    EXPECT_EQ(three.WorkMinutesBefore(Clock(16)), 360);
    EXPECT_EQ(three.WorkMinutesBefore(Clock(18)), 360);
    EXPECT_EQ(three.WorkMinutesAfter(Clock(18)), 0);

    // Elapsed parts are rounded on their own.
    EXPECT_EQ(three.WorkMinutesBefore(Clock(8, 0, 20)), 0);
    // 40 seconds are 0.67 of a minute and round to 1, while 20 seconds round to 0.
    EXPECT_EQ(three.WorkMinutesBefore(Clock(8, 0, 40)), 1);
    EXPECT_EQ(three.WorkMinutesBefore(Clock(11, 0, 40)), 121);
}

TEST(WorkTime, SectionAcrossMidnightIsValidButNeverWorkTime) {
    TGtWorkTime wt;
    SetSections(wt, Clock(22), Clock(6), 0, 0, 0, 0);
    EXPECT_TRUE(wt.IsSectionValid(1));
    // 960 is the distance between 22:00 and 06:00 on one day, 16 hours.
    EXPECT_EQ(wt.GetSectionMinutes({1}), 960);
    // Both bounds are tried too, since an ordinary section would include them. 39083 is the day
    // number of 2007-01-01.
    for (int h : {23, 0, 3, 6, 22})
        EXPECT_FALSE(wt.IsWorkTime(Clock(h) + 39083)) << h;
}

TEST(WorkTime, AssignCopiesSilentlyAndRefusesStrangers) {
    TGtWorkTime a, b;
    SetSections(a, Clock(7), Clock(11), Clock(12), Clock(15), Clock(16), Clock(18));
    Counter ca, cb;
    a.AddNotifier(ca.Event());
    b.AddNotifier(cb.Event());
    b.Assign(&a);
    EXPECT_EQ(b.From1(), Clock(7));
    EXPECT_EQ(b.To3(), Clock(18));
    // Neither the source nor the target may notify. Calls cannot be negative, so a zero sum means
    // both are zero.
    EXPECT_EQ(ca.Calls + cb.Calls, 0);

    TGtWeekCalendarDay day;
    EXPECT_THROW(b.Assign(&day), EAssignError);
    EXPECT_THROW(day.Assign(&b), EAssignError);
    EXPECT_THROW(b.Assign(nullptr), EAssignError);
    // The refused copies must leave the earlier sections in place.
    EXPECT_EQ(b.From1(), Clock(7));
}

TEST(DefaultWorkTime, TotalsTravelOnlyBetweenDefaultWorkTimes) {
    TGtDefaultWorkTime d;
    EXPECT_EQ(d.WorktimePerDay(), 8);
    EXPECT_EQ(d.WorktimePerWeek(), 40);
    EXPECT_EQ(d.WorktimePerMonth(), 160);
    EXPECT_EQ(d.WorktimePerYear(), 1920);
    Counter c;
    d.AddNotifier(c.Event());
    d.SetWorktimePerWeek(35);
    // Storing the value already held notifies as well, which makes three calls in all with the
    // out-of-range index.
    d.SetWorktimePerYear(1920);
    d.SetWorktimePer(9, 1); // stores nothing, still notifies
    EXPECT_EQ(c.Calls, 3);
    d.SetFrom1(Clock(9));

    TGtWorkTime plain;
    plain.Assign(&d); // sections only
    EXPECT_EQ(plain.From1(), Clock(9));

    TGtDefaultWorkTime other;
    // The totals do not survive a detour through a plain work time: other keeps its own 40
    // although d holds 35.
    other.Assign(&plain); // sections, totals kept
    EXPECT_EQ(other.From1(), Clock(9));
    EXPECT_EQ(other.WorktimePerWeek(), 40);
    other.Assign(&d);
    EXPECT_EQ(other.WorktimePerWeek(), 35);
}

TEST(WeekCalendarDay, KindAndNumberNotifyOnChangeOnly) {
    TGtWeekCalendarDay day;
    EXPECT_EQ(day.DayKind(), dkWorkDay);
    EXPECT_EQ(day.WeekDay(), wdMonday);
    Counter c;
    day.AddNotifier(c.Event());
    day.SetDayKind(dkWorkDay);
    day.SetWeekDay(wdMonday);
    EXPECT_EQ(c.Calls, 0);
    day.SetDayKind(dkHoliday);
    day.SetWeekDay(wdWesday);
    EXPECT_EQ(c.Calls, 2);
    // A section change reaches the weekday's listeners with the weekday as sender.
    day.WorkTime()->SetTo2(Clock(18));
    EXPECT_EQ(c.Calls, 3);
    EXPECT_EQ(c.Sender, &day);

    TGtWorkTime wt;
    wt.SetFrom1(Clock(6));
    day.SetWorkTime(&wt); // copies, silently
    EXPECT_EQ(day.WorkTime()->From1(), Clock(6));
    // The weekday keeps its own work time object, so the caller's wt may change or end without
    // affecting it.
    EXPECT_NE(day.WorkTime(), &wt);
    EXPECT_EQ(c.Calls, 3);

    TGtWeekCalendarDay copy;
    copy.Assign(&day);
    EXPECT_EQ(copy.DayKind(), dkHoliday);
    EXPECT_EQ(copy.WeekDay(), wdWesday);
    EXPECT_EQ(copy.WorkTime()->From1(), Clock(6));
    EXPECT_EQ(c.Calls, 3);
}

TEST(WeekCalendar, NewCalendarCountsAndRestDays) {
    TGtWeekCalendar cal;
    EXPECT_EQ(cal.WorkDayCount(), 5);
    EXPECT_EQ(cal.RestDayCount(), 2);
    EXPECT_EQ(cal.HolidayCount(), 0);
    // Five working days of 480 minutes. Saturday and Sunday have sections as well but add nothing.
    EXPECT_EQ(cal.WeekWorkMinutes(), 2400);
    EXPECT_FALSE(cal.IsUpdating());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cal.Days(static_cast<TGtWeekDay>(i))->WeekDay(), i);
    EXPECT_EQ(cal.Days(wdSaturday)->WorkTime()->WorkMinutesPerDay(), 480); // rest days keep sections
    EXPECT_EQ(cal.DayOf(At("2007-01-01 10:00"))->WeekDay(), wdMonday);
    EXPECT_EQ(cal.DayOf(At("2007-01-03"))->WeekDay(), wdWesday);
    // Day numbers count from 1899-12-30, so 1.5 is noon on the following day.
    EXPECT_EQ(cal.DayOf(1.5)->WeekDay(), wdSunday); // 1899-12-31
    EXPECT_FALSE(cal.IsRestDay(At("2007-01-05 10:00")));
    EXPECT_TRUE(cal.IsRestDay(At("2007-01-06 10:00")));
    EXPECT_TRUE(cal.IsRestDay(At("2007-01-07 10:00")));

    // A moment is rest time when its day is not worked, even inside a section, or when it falls
    // outside the sections of a working day.
    EXPECT_TRUE(cal.IsRestTime(At("2007-01-06 10:00")));
    EXPECT_FALSE(cal.IsRestTime(At("2007-01-01 10:00")));
    EXPECT_TRUE(cal.IsRestTime(At("2007-01-01 12:30")));
    EXPECT_TRUE(cal.IsRestTime(At("2007-01-01 07:00")));
}

TEST(WeekCalendar, KindChangesAreRecounted) {
    TGtWeekCalendar cal;
    // No explicit recount is needed: the weekday's notification makes the calendar update its
    // counts, here to 6 days of 480 minutes.
    cal.Days(wdSaturday)->SetDayKind(dkWorkDay);
    EXPECT_EQ(cal.WorkDayCount(), 6);
    EXPECT_EQ(cal.RestDayCount(), 1);
    EXPECT_EQ(cal.WeekWorkMinutes(), 2880);
    cal.Days(wdMonday)->SetDayKind(dkHoliday);
    EXPECT_EQ(cal.HolidayCount(), 1);
    EXPECT_EQ(cal.WorkDayCount(), 5);
    EXPECT_TRUE(cal.IsRestDay(At("2007-01-01 10:00")));
    // The kind belongs to the weekday and not to one date, so other Mondays are rest days too.
    EXPECT_TRUE(cal.IsRestDay(At("2007-01-29 10:00")));
    EXPECT_TRUE(cal.IsRestTime(At("2007-01-08 10:00")));
    // A weekday renumbered from outside is put back by the recount it triggers.
    cal.Days(wdWesday)->SetWeekDay(wdMonday);
    EXPECT_EQ(cal.Days(wdWesday)->WeekDay(), wdWesday);
}

TEST(WeekCalendar, SectionChangesRecountButDoNotReachCalendarListeners) {
    CountingWeekCalendar cal;
    Counter dayListener, calListener;
    cal.Days(wdTuesday)->AddNotifier(dayListener.Event());
    cal.AddNotifier(calListener.Event());
    // Setting the same value suffices, since section setters always notify. The weekday passes it
    // on and the calendar recounts once.
    cal.Days(wdTuesday)->WorkTime()->SetFrom1(cal.Days(wdTuesday)->WorkTime()->From1());
    EXPECT_EQ(dayListener.Calls, 1);
    EXPECT_EQ(cal.Recounts, 1);
    EXPECT_EQ(calListener.Calls, 0);
    cal.Notify(); // only an explicit call reaches them
    EXPECT_EQ(calListener.Calls, 1);
    EXPECT_EQ(calListener.Sender, &cal);

    cal.BeginUpdate();
    cal.Days(wdTuesday)->SetDayKind(dkRestDay);
    EXPECT_EQ(cal.WorkDayCount(), 5); // recount skipped while updating
    cal.EndUpdate();
    // Called by hand, so the check does not rely on EndUpdate recounting by itself. Five working
    // days less Tuesday leave 4.
    cal.RecountDays();
    EXPECT_EQ(cal.WorkDayCount(), 4);
}

TEST(WeekCalendar, AssignCopiesEverythingSilently) {
    TGtWeekCalendar src;
    src.Days(wdSunday)->SetDayKind(dkWorkDay);
    src.Days(wdFriday)->SetDayKind(dkHoliday);
    src.Days(wdThursday)->WorkTime()->SetTo2(Clock(19));
    CountingWeekCalendar dst;
    Counter srcL, dstL, dayL;
    src.AddNotifier(srcL.Event());
    dst.AddNotifier(dstL.Event());
    dst.Days(wdThursday)->AddNotifier(dayL.Event());
    dst.Assign(&src);
    EXPECT_EQ(dst.Days(wdSunday)->DayKind(), dkWorkDay);
    EXPECT_EQ(dst.Days(wdFriday)->DayKind(), dkHoliday);
    EXPECT_EQ(dst.Days(wdThursday)->WorkTime()->To2(), Clock(19));
    // Monday to Thursday and Sunday are worked, Saturday rests and Friday is the holiday.
    EXPECT_EQ(dst.WorkDayCount(), 5);
    EXPECT_EQ(dst.RestDayCount(), 1);
    EXPECT_EQ(dst.HolidayCount(), 1);
    // The counts above must arrive by copying, as not even RecountDays may run on the target.
    EXPECT_EQ(srcL.Calls + dstL.Calls + dayL.Calls + dst.Recounts, 0);
    EXPECT_EQ(dst.WeekWorkMinutes(), src.WeekWorkMinutes());

    TGtWorkTime wt;
    EXPECT_THROW(dst.Assign(&wt), EAssignError);
    EXPECT_THROW(wt.Assign(&dst), EAssignError);
}

TEST(WeekCalendar, InvalidMomentsAreErrors) {
    TGtWeekCalendar cal;
    EXPECT_THROW(cal.DayOf(1e300), EConvertError);
    EXPECT_THROW(cal.IsRestTime(-1e9), EConvertError);
    // Indexes run from 0 for Monday to 6 for Sunday, so 7 is the first one out of range.
    EXPECT_THROW(cal.Days(static_cast<TGtWeekDay>(7)), ERangeError);
}

TEST(GtSet, MembersAndBits) {
    TGtWeekDays days{wdMonday, wdSunday};
    // A member's value is its bit number: Monday is bit 0 and Sunday bit 6, together 0x41.
    EXPECT_EQ(days.ToBits(), 0x41);
    EXPECT_TRUE(days.Contains(wdSunday));
    days.Exclude(wdSunday);
    days.Include(wdWesday);
    EXPECT_EQ(days, TGtWeekDays::FromBits(0x05));
    TGtHiddenHours hours{0, 23};
    EXPECT_EQ(hours.ToBits(), 0x00800001u);
    hours.Include(40); // outside the set's range: ignored
    EXPECT_FALSE(hours.Contains(40));
    // Sections are numbered from 1, so bit 0 stays clear and bits 1 to 3 give 2 + 4 + 8 = 0x0E.
    EXPECT_EQ((TGtTimeSections{1, 2} | TGtTimeSections{3}).ToBits(), 0x0E);
}

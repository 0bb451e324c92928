/*
 * Exercises TGtCalendar together with its parts: the holiday and special-day lists, the week
 * calendar and the default working time. A date is judged as a holiday first, then by its special
 * day, then by its weekday, and both the rest questions and the hour arithmetic follow that order.
 * Changes travel from a day to its list and on to the calendar, each passing itself as the sender,
 * and TCounter records what arrives. The default working time reaches the weekdays only when
 * loading ends or when ApplyDefaultWorkTime is called. Assign and the ownership of components are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calendar/GtCalendar.h"
#include "rtl/SysUtils.h"

using namespace kwg;

namespace {

TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(y, m, d, h, n, s, ms);
}

TTime T(int h, int n = 0) {
    return EncodeTime(h, n, 0, 0);
}

// Counts the notifications of one watched object and remembers their senders.
struct TCounter {
    int Calls = 0;
    std::vector<TObject*> Senders;
    // The callable keeps a pointer to this counter, so the counter must stay at its address for as
    // long as the watched object can still notify.
    TNotifyEvent Listener() {
        return TNotifyEvent::FromCallable([this](TObject* s) {
            ++Calls;
            Senders.push_back(s);
        });
    }
};

// Gives each test a fresh calendar with one listener already attached. Members are destroyed in
// reverse order, so Heard goes before Cal; this relies on a calendar not calling its listeners
// while it is destroyed, which a test near the end checks.
class CalendarTest : public ::testing::Test {
protected:
    TGtCalendar Cal;
    TCounter Heard;
    void SetUp() override { Cal.AddNotifier(Heard.Listener()); }
};

} // namespace

TEST_F(CalendarTest, NewCalendarHasTheDefaultWeek) {
    EXPECT_EQ(Cal.Holidays()->Count(), 0);
    EXPECT_EQ(Cal.SpecialDays()->Count(), 0);
    EXPECT_EQ(Cal.WeekCalendar()->WorkDayCount(), 5);
    EXPECT_EQ(Cal.DefaultWorkTime()->From1(), T(8));
    EXPECT_EQ(Cal.DefaultWorkTime()->To2(), T(17));
    EXPECT_FALSE(Cal.IsRestTime(DT(2007, 1, 1, 10)));
    // The gap between the two sections is rest time although the day itself is a working day.
    EXPECT_TRUE(Cal.IsRestTime(DT(2007, 1, 1, 12, 30)));
    EXPECT_TRUE(Cal.IsRestDay(DT(2007, 1, 6, 10)));
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 1, 5, 10)));
}

TEST_F(CalendarTest, HolidayIsRestAllDay) {
    TGtCalendarDay* day = Cal.Holidays()->Add();
    day->SetDate(DT(2007, 12, 25));
    EXPECT_EQ(day->WeekDay(), wdTuesday);
    // The first and the last millisecond are included, to show that the holiday covers the full
    // date; the checks after the loop show that it does not spill over to its neighbours.
    for (TDateTime m : {DT(2007, 12, 25), DT(2007, 12, 25, 10), DT(2007, 12, 25, 23, 59, 59, 999)}) {
        EXPECT_TRUE(Cal.IsRestDay(m));
        EXPECT_TRUE(Cal.IsRestTime(m));
    }
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 12, 24, 23, 59, 59, 999)));
    EXPECT_FALSE(Cal.IsRestTime(DT(2007, 12, 26, 10)));
}

TEST_F(CalendarTest, DateChangeNotifiesOnlyWhenTheWeekdayChanges) {
    TGtCalendarDay* day = Cal.Holidays()->Add();
    day->SetDate(DT(2007, 12, 25));
    TCounter list;
    Cal.Holidays()->AddNotifier(list.Listener());
    int onChange = 0;
    Cal.Holidays()->OnChange = TNotifyEvent::FromCallable([&](TObject* s) {
        EXPECT_EQ(s, Cal.Holidays());
        // The list's own counter still being 0 here is what proves that OnChange runs before the
        // attached listeners.
        EXPECT_EQ(list.Calls, 0); // raised before the listeners
        ++onChange;
    });
    // Adding the day and giving it its first date have already been heard by the calendar's
    // listener, so its count starts again here. The list's counter was attached later and needs no
    // reset.
    Heard.Calls = 0;

    day->SetDate(DT(2008, 1, 1)); // also a Tuesday
    EXPECT_EQ(list.Calls, 0);
    EXPECT_EQ(Heard.Calls, 0);
    // No notification came, yet the answers already follow the new date, so code that caches them
    // cannot rely on notifications alone.
    EXPECT_TRUE(Cal.IsRestDay(DT(2008, 1, 1, 9)));
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 12, 25, 9)));

    day->SetDate(DT(2007, 12, 26));
    EXPECT_EQ(day->WeekDay(), wdWesday);
    EXPECT_EQ(onChange, 1);
    EXPECT_EQ(list.Calls, 1);
    // Each level replaces the sender: a listener on the list receives the list, and one on the
    // calendar receives the calendar, not the day that changed.
    EXPECT_EQ(list.Senders.back(), Cal.Holidays());
    EXPECT_EQ(Heard.Calls, 1);
    EXPECT_EQ(Heard.Senders.back(), &Cal);
}

TEST(CalendarDay, WeekDayCannotBeSetDirectly) {
    TGtCalendarDay day;
    day.SetDate(DT(2007, 12, 25));
    try {
        // The weekday follows from the date, so the setter refuses any value, and the checks below
        // show that neither property was touched by the failed call.
        day.SetWeekDay(wdFriday);
        FAIL() << "no exception";
    } catch (const EGtError& e) {
        EXPECT_STREQ(e.what(), "In here you can not set value,you can use Date property");
    }
    EXPECT_EQ(day.WeekDay(), wdTuesday);
    EXPECT_EQ(day.Date(), DT(2007, 12, 25));
}

TEST(CalendarDay, BadDateIsAConversionErrorAndChangesNothing) {
    TGtCalendarDay day;
    day.SetDate(DT(2007, 12, 25));
    EXPECT_THROW(day.SetDate(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // Ten million days is some 27,000 years, far beyond the last supported date in 9999.
    EXPECT_THROW(day.SetDate(1.0e7), EConvertError);
    EXPECT_EQ(day.Date(), DT(2007, 12, 25));
}

TEST(CalendarDay, IsOnDateUsesTheDateOnly) {
    TGtCalendarDay day;
    // The stored value has a time of 15:00, yet midnight of the same date must match, so both
    // sides are compared without their time.
    day.SetDate(DT(2007, 12, 25, 15));
    EXPECT_TRUE(day.IsOnDate(DT(2007, 12, 25)));
    EXPECT_TRUE(day.IsOnDate(DT(2007, 12, 25, 23, 59, 59, 999)));
    EXPECT_FALSE(day.IsOnDate(DT(2007, 12, 26)));
    EXPECT_FALSE(day.IsOnDate(DT(2007, 12, 24, 23, 59, 59, 999)));
}

TEST(CalendarDay, AssignCopiesDateKindAndSections) {
    TGtCalendarDay src;
    src.SetDate(DT(2007, 1, 6));
    src.SetDayKind(dkHoliday);
    src.WorkTime()->SetFrom1(T(18));
    TGtCalendarDay dst;
    TCounter heard;
    dst.AddNotifier(heard.Listener());
    dst.Assign(&src);
    EXPECT_EQ(dst.Date(), DT(2007, 1, 6));
    EXPECT_EQ(dst.WeekDay(), wdSaturday);
    EXPECT_EQ(dst.DayKind(), dkHoliday);
    EXPECT_EQ(dst.WorkTime()->From1(), T(18));
    // Assign on a single day copies silently. Assigning a whole list does notify, as a later test
    // shows.
    EXPECT_EQ(heard.Calls, 0);

    TGtColorVisible unrelated;
    // An unsuitable target raises an error for a day or a calendar, whereas a date list is ignored
    // in the same situation.
    EXPECT_THROW(unrelated.Assign(&src), EAssignError);
}

// A date is judged by its own working time, as the arithmetic counts it: a special day's
// sections replace its weekday's (also on a rest weekday), a holiday has none, any other
// date has its weekday's own sections.
TEST_F(CalendarTest, EachDateIsJudgedByItsOwnWorkingTime) {
    TGtCalendarDay* monday = Cal.SpecialDays()->Add();
    monday->SetDate(DT(2007, 1, 1));
    monday->WorkTime()->SetFrom1(T(18));
    monday->WorkTime()->SetTo1(T(20));
    // A new special day brings the default sections, so the second must be emptied or 13:00-17:00
    // would still count as working time.
    monday->WorkTime()->SetFrom2(0);
    monday->WorkTime()->SetTo2(0);
    Cal.SpecialDays()->Add()->SetDate(DT(2007, 1, 6)); // a working Saturday, 8:00-12:00 and 13:00-17:00
    Cal.Holidays()->Add()->SetDate(DT(2007, 1, 3));
    // This changes the weekday itself, so it holds for each Thursday without an entry of its own,
    // unlike the special Monday, which leaves 8 January as it was.
    Cal.WeekCalendar()->Days(wdThursday)->WorkTime()->SetFrom1(T(9));
    const struct {
        TDateTime Moment;
        bool Rest;
    } cases[] = {
        {DT(2007, 1, 1, 19), false},    {DT(2007, 1, 1, 10), true},  {DT(2007, 1, 1, 12, 30), true},
        {DT(2007, 1, 1, 21), true},     {DT(2007, 1, 8, 19), true},  {DT(2007, 1, 8, 10), false},
        {DT(2007, 1, 6, 10), false},    {DT(2007, 1, 6, 12, 30), true}, {DT(2007, 1, 13, 10), true},
        {DT(2007, 1, 3, 10), true},     {DT(2007, 1, 4, 8, 30), true}, {DT(2007, 1, 4, 9, 30), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cal.IsRestTime(c.Moment), c.Rest) << DateTimeToISO(c.Moment);
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 1, 6, 10)));
    EXPECT_TRUE(Cal.IsRestDay(DT(2007, 1, 3, 10)));
    EXPECT_TRUE(Cal.IsRestDay(DT(2007, 1, 13, 10)));
}

TEST_F(CalendarTest, AHolidayWinsOverASpecialDayOnItsDate) {
    // The special day is added first and is a working day, so the holiday wins by its kind of list
    // and not by a later entry.
    Cal.SpecialDays()->Add()->SetDate(DT(2007, 1, 2));
    Cal.Holidays()->Add()->SetDate(DT(2007, 1, 2));
    EXPECT_TRUE(Cal.IsRestTime(DT(2007, 1, 2, 10)));
    // One hour fits before 17:00 on Monday. Tuesday is the holiday, so the second hour runs from
    // 8:00 to 9:00 on Wednesday.
    EXPECT_EQ(DateTimeToISO(Cal.WeekCalendar()->AddWorkHours(2, DT(2007, 1, 1, 16))), "2007-01-03T09:00:00.000");
}

// A new date on the same weekday raises no notification, yet the arithmetic follows it.
TEST_F(CalendarTest, MovingADateSilentlyStillMovesTheArithmetic) {
    TGtCalendarDay* day = Cal.Holidays()->Add();
    day->SetDate(DT(2007, 1, 2));
    // Both dates are Tuesdays, which is the case where no notification is raised.
    day->SetDate(DT(2007, 1, 9));
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 1, 2)));
    EXPECT_TRUE(Cal.IsRestDay(DT(2007, 1, 9)));
    // The span covers eight weekdays, 1 to 5 and 8 to 10 January, or 64 hours; the holiday on the
    // 9th takes away 8. The 11th adds nothing because it is counted only up to 8:00.
    EXPECT_EQ(Cal.WeekCalendar()->WorkHoursBetween(DT(2007, 1, 1, 8), DT(2007, 1, 11, 8)), 56);
    TGtCalendar copy;
    copy.Assign(&Cal);
    EXPECT_TRUE(copy.IsRestDay(DT(2007, 1, 9)));
    Cal.Holidays()->Delete(0);
    EXPECT_FALSE(Cal.IsRestDay(DT(2007, 1, 9)));
}

TEST_F(CalendarTest, OnlyTheFirstSpecialDayOfADateCounts) {
    TGtCalendarDay* first = Cal.SpecialDays()->Add();
    first->SetDate(DT(2007, 1, 1));
    first->WorkTime()->SetFrom1(T(18));
    first->WorkTime()->SetTo1(T(20));
    TGtCalendarDay* second = Cal.SpecialDays()->Add();
    second->SetDate(DT(2007, 1, 1));
    second->WorkTime()->SetFrom1(T(21));
    second->WorkTime()->SetTo1(T(23));
    // The lookup returns the earlier entry even for 22:00, a time that lies only in the second
    // entry's section. The sections of both are not merged, so 22:00 is rest.
    EXPECT_EQ(Cal.SpecialDays()->FindDay(DT(2007, 1, 1, 22)), first);
    EXPECT_FALSE(Cal.IsRestTime(DT(2007, 1, 1, 19)));
    EXPECT_TRUE(Cal.IsRestTime(DT(2007, 1, 1, 22)));
}

TEST(Calendar, LoadedCopiesTheDefaultWorkTimeIntoWorkingWeekdays) {
    TComponent form;
    // The form owns the calendar and destroys it, so the test must not delete it.
    auto* cal = new TGtCalendar(&form);
    TCounter heard;
    cal->AddNotifier(heard.Listener());
    // Between BeginLoad and EndLoad the default time can be written piece by piece; the weekdays
    // keep their old sections until EndLoad copies the finished value.
    form.BeginLoad();
    TGtDefaultWorkTime* dwt = cal->DefaultWorkTime();
    dwt->SetFrom1(T(7));
    dwt->SetTo1(T(11));
    dwt->SetFrom2(T(13));
    dwt->SetTo2(T(17));
    EXPECT_EQ(heard.Calls, 4); // every streamed write notifies
    EXPECT_EQ(cal->WeekCalendar()->Days(wdMonday)->WorkTime()->From1(), T(8)); // not yet loaded
    form.EndLoad();
    for (int d = wdMonday; d <= wdFriday; ++d) {
        const TGtWorkTime* wt = cal->WeekCalendar()->Days(static_cast<TGtWeekDay>(d))->WorkTime();
        EXPECT_EQ(wt->From1(), T(7)) << d;
        EXPECT_EQ(wt->To1(), T(11)) << d;
    }
    // The weekend rests, so the copy passes it by and it keeps the original 8:00-12:00.
    for (TGtWeekDay d : {wdSaturday, wdSunday}) {
        const TGtWorkTime* wt = cal->WeekCalendar()->Days(d)->WorkTime();
        EXPECT_EQ(wt->From1(), T(8));
        EXPECT_EQ(wt->To1(), T(12));
    }
    // From then on the two change independently.
    dwt->SetFrom1(T(6));
    EXPECT_EQ(cal->WeekCalendar()->Days(wdMonday)->WorkTime()->From1(), T(7));
}

TEST_F(CalendarTest, SettingTheDefaultWorkTimeNotifiesOnceAndLeavesTheWeekdays) {
    // 8:00 is already the value, so this shows that a write notifies even if nothing changes.
    Cal.DefaultWorkTime()->SetFrom1(T(8));
    EXPECT_EQ(Heard.Calls, 1);
    EXPECT_EQ(Heard.Senders.back(), &Cal);

    TGtDefaultWorkTime other;
    other.SetFrom1(T(7));
    other.SetTo1(T(11));
    other.SetWorktimePerWeek(35);
    Heard.Calls = 0;
    // The values are copied from the argument and announced once, however many of them differ. The
    // weekdays are not touched, as the check on Monday shows.
    Cal.SetDefaultWorkTime(&other);
    EXPECT_EQ(Heard.Calls, 1);
    EXPECT_EQ(Cal.DefaultWorkTime()->From1(), T(7));
    EXPECT_EQ(Cal.DefaultWorkTime()->WorktimePerWeek(), 35);
    EXPECT_EQ(Cal.WeekCalendar()->Days(wdMonday)->WorkTime()->From1(), T(8));

    Cal.SetDefaultWorkTime(Cal.DefaultWorkTime()); // the owned object itself: still notifies
    EXPECT_EQ(Heard.Calls, 2);
    // Null is refused before anything changes: the start time is still 7:00 afterwards.
    EXPECT_THROW(Cal.SetDefaultWorkTime(nullptr), EAssignError);
    EXPECT_EQ(Cal.DefaultWorkTime()->From1(), T(7));
}

TEST_F(CalendarTest, ApplyDefaultWorkTimeSkipsRestDays) {
    // dkHoliday on a weekday blocks the copy just as dkRestDay does on Sunday; only dkWorkDay
    // receives the default time.
    Cal.WeekCalendar()->Days(wdWesday)->SetDayKind(dkHoliday);
    Cal.DefaultWorkTime()->SetFrom1(T(6));
    Cal.ApplyDefaultWorkTime();
    EXPECT_EQ(Cal.WeekCalendar()->Days(wdTuesday)->WorkTime()->From1(), T(6));
    EXPECT_EQ(Cal.WeekCalendar()->Days(wdWesday)->WorkTime()->From1(), T(8));
    EXPECT_EQ(Cal.WeekCalendar()->Days(wdSunday)->WorkTime()->From1(), T(8));
}

TEST_F(CalendarTest, QuestionsForAnIteratorUnit) {
    TGtTimeIterate hour(vzDayHour, DT(2007, 1, 1, 12));
    // An hour unit is judged by its middle. The next unit, from 13:00, is judged at 13:30 and so
    // is working time.
    EXPECT_TRUE(Cal.IsRestTimeUnit(hour)); // judges 12:30
    hour.Next();
    EXPECT_FALSE(Cal.IsRestTimeUnit(hour));
    TGtTimeIterate day(vzMonthDay, DT(2007, 1, 7, 10));
    EXPECT_TRUE(Cal.IsRestDayUnit(day));
    day.Next();
    EXPECT_FALSE(Cal.IsRestDayUnit(day));
    TGtTimeIterate week(vzYearWeek, DT(2007, 1, 7)); // the unit starts on Monday 1 January
    // A week unit is judged by its first day. The iterator was made for a Sunday, a rest day, but
    // its week starts on a working Monday; making that Monday a holiday turns the answer round.
    EXPECT_FALSE(Cal.IsRestDayUnit(week));
    Cal.Holidays()->Add()->SetDate(DT(2007, 1, 1));
    EXPECT_TRUE(Cal.IsRestDayUnit(week));
}

TEST_F(CalendarTest, AssignCopiesEveryPart) {
    Cal.Holidays()->Add()->SetDate(DT(2007, 12, 25));
    TGtCalendarDay* special = Cal.SpecialDays()->Add();
    special->SetDate(DT(2007, 1, 1));
    special->WorkTime()->SetFrom1(T(18));
    special->WorkTime()->SetTo1(T(20));
    Cal.DefaultWorkTime()->SetFrom1(T(7));
    Cal.WeekCalendar()->Days(wdSaturday)->SetDayKind(dkWorkDay);

    TGtCalendar copy;
    // The destination gets an entry of its own first, to show that Assign replaces the lists and
    // does not add to them.
    copy.Holidays()->Add()->SetDate(DT(2007, 5, 1));
    EXPECT_NO_THROW(copy.Assign(&Cal));
    ASSERT_EQ(copy.Holidays()->Count(), 1);
    EXPECT_EQ(copy.Holidays()->Items(0)->Date(), DT(2007, 12, 25));
    EXPECT_EQ(copy.Holidays()->Items(0)->WeekDay(), wdTuesday);
    ASSERT_EQ(copy.SpecialDays()->Count(), 1);
    EXPECT_EQ(copy.SpecialDays()->Items(0)->WorkTime()->From1(), T(18));
    EXPECT_EQ(copy.DefaultWorkTime()->From1(), T(7));
    // The five default working days and the Saturday set above.
    EXPECT_EQ(copy.WeekCalendar()->WorkDayCount(), 6);
    EXPECT_FALSE(copy.IsRestTime(DT(2007, 1, 1, 19)));
    EXPECT_TRUE(copy.IsRestDay(DT(2007, 12, 25, 10)));
    EXPECT_FALSE(copy.IsRestDay(DT(2007, 5, 1, 10)));
    // The copies are the destination's own objects.
    EXPECT_NE(copy.Holidays()->Items(0), Cal.Holidays()->Items(0));

    TGtColorVisible unrelated;
    EXPECT_THROW(unrelated.Assign(&Cal), EAssignError);
}

TEST(CalendarDays, AddDeleteRemoveAndLookup) {
    TGtCalendarDays list;
    TCounter heard;
    list.AddNotifier(heard.Listener());
    TGtCalendarDay* a = list.Add();
    TGtCalendarDay* b = list.Add();
    EXPECT_EQ(heard.Calls, 2);
    EXPECT_EQ(a->Date(), 0.0);
    EXPECT_EQ(a->DayKind(), dkWorkDay);
    EXPECT_EQ(a->WeekDay(), wdMonday);
    EXPECT_EQ(list.IndexOf(b), 1);
    a->SetDate(DT(2007, 1, 1));
    b->SetDate(DT(2007, 1, 2));
    EXPECT_EQ(list.FindDay(DT(2007, 1, 2, 12)), b);
    EXPECT_EQ(list.FindDay(DT(2007, 1, 3)), nullptr);
    EXPECT_FALSE(list.ContainsDate(DT(2006, 12, 31, 23)));

    heard.Calls = 0;
    // Deleting by a bad index and removing an unknown or null day do nothing and notify nobody.
    // Reading by a bad index is stricter and throws EListError.
    list.Delete(-1);
    list.Delete(2);
    TGtCalendarDay stranger;
    list.Remove(&stranger);
    list.Remove(nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(heard.Calls, 0);
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Items(-1), EListError);

    list.Remove(a);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), b);
    EXPECT_EQ(heard.Calls, 1);
    list.Add();
    heard.Calls = 0;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear notifies once per removed item, not once for the call: the list held b and the day
    // added just before.
    EXPECT_EQ(heard.Calls, 2);
}

TEST(CalendarDays, AssignAnnouncesEveryRemovalAndAddition) {
    TGtCalendarDays src;
    src.Add()->SetDate(DT(2007, 1, 1));
    src.Add()->SetDate(DT(2007, 1, 2));
    src.Add()->SetDate(DT(2007, 1, 3));
    TGtCalendarDays dst;
    dst.Add()->SetDate(DT(2008, 5, 5));
    TCounter heard;
    std::vector<int> countsSeen;
    // The count is read inside the callback, so the vector shows the state of the list at the
    // moment of each notification and not only how many there were.
    dst.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { countsSeen.push_back(dst.Count()); }));
    dst.Assign(&src);
    // One removal, then three additions, each heard before its data are copied.
    EXPECT_EQ(countsSeen, (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(dst.Count(), 3);
    EXPECT_EQ(dst.Items(2)->Date(), DT(2007, 1, 3));
    EXPECT_EQ(dst.Items(2)->WeekDay(), wdWesday);

    // A date list assigned to anything else is ignored without an error.
    TGtColorVisible unrelated;
    EXPECT_NO_THROW(unrelated.Assign(&src));
}

TEST(CalendarDays, AssignToItselfKeepsTheItems) {
    TGtCalendarDays list;
    list.Add()->SetDate(DT(2007, 12, 25));
    // Assign empties the destination before it copies, so assigning a list to itself would lose
    // the items without special handling. The calendar below passes the same case on to its lists.
    list.Assign(&list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Date(), DT(2007, 12, 25));

    TGtCalendar cal;
    cal.Holidays()->Add()->SetDate(DT(2007, 12, 25));
    cal.Assign(&cal);
    EXPECT_EQ(cal.Holidays()->Count(), 1);
}

TEST(CalendarDays, ItemSectionChangeReachesTheCalendar) {
    TGtCalendar cal;
    TCounter heard;
    cal.AddNotifier(heard.Listener());
    TGtCalendarDay* day = cal.SpecialDays()->Add();
    EXPECT_EQ(heard.Calls, 1);
    // A change deep inside an item climbs through the day and its list to the calendar, and each
    // of the three changes here is heard once.
    day->WorkTime()->SetTo1(T(20));
    EXPECT_EQ(heard.Calls, 2);
    day->SetDayKind(dkHoliday);
    EXPECT_EQ(heard.Calls, 3);
}

TEST(Calendar, DestructionDoesNotCallListeners) {
    // Declared outside the block so that it can still be read after the calendar is gone. The days
    // are added before the listener is attached, so any call counted would come from destruction.
    TCounter heard;
    {
        TGtCalendar cal;
        cal.Holidays()->Add()->SetDate(DT(2007, 12, 25));
        cal.SpecialDays()->Add();
        cal.AddNotifier(heard.Listener());
        TCounter list;
        cal.Holidays()->AddNotifier(list.Listener());
    }
    EXPECT_EQ(heard.Calls, 0);
}

TEST(Calendar, OwnerDestroysTheCalendarAndNotifiesLinks) {
    // Remembers the component whose removal is announced. The inherited handler runs first so that
    // the base class can do its own part.
    struct TWatcher : TComponent {
        TComponent* Seen = nullptr;
        void Notification(TComponent* AComponent, TOperation Operation) override {
            TComponent::Notification(AComponent, Operation);
            if (Operation == opRemove)
                Seen = AComponent;
        }
    };
    // Must outlive the form, since the message arrives while the form destroys the calendar it
    // owns.
    TWatcher watcher;
    TComponent* gone = nullptr;
    {
        TComponent form;
        auto* cal = new TGtCalendar(&form);
        cal->SetName("GtCalendar1");
        EXPECT_EQ(form.FindComponent("GtCalendar1"), cal);
        // Links two components that do not own each other; the link is what brings the removal
        // message to the watcher.
        watcher.FreeNotification(cal);
        gone = cal;
    }
    // The calendar no longer exists here, so the pointers are only compared and must not be
    // dereferenced.
    EXPECT_EQ(watcher.Seen, gone);
}

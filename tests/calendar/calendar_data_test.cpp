// A calendar as a value: its checks, and how it reaches the calendar component.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "calendar/GtCalendar.h"

namespace {

// Text that does not parse is reported as a failure together with the text itself, but the test
// runs on, because EXPECT_TRUE does not leave the function.
TDateTime Day(const char* Text) {
    TDateTime d = 0;
    EXPECT_TRUE(ParseCalendarDate(Text, d)) << Text;
    return d;
}

} // namespace

// Breaks a fresh workbench calendar in one place per case and compares the whole message, so a
// change of wording, section times or quoting in CalendarDataError shows up here.
TEST(CalendarData, FaultsAreNamed) {
    const struct {
        const char* Expected;
        std::function<void(TGtCalendarData&)> Break;
    } cases[] = {
        {"Monday: section 13:00-12:00 ends before it starts.",
         [](TGtCalendarData& d) { d.WeekDays[0].Sections[1] = {13 * 60, 12 * 60}; }},
        {"Tuesday: section 10:00-12:00 overlaps or precedes the section before it.",
         [](TGtCalendarData& d) { d.WeekDays[1].Sections[1] = {10 * 60, 12 * 60}; }},
        {"Wednesday: more than three sections.",
         [](TGtCalendarData& d) {
             // Four sections in ascending order without overlap (01:00-02:00, 03:00-04:00,
             // 05:00-06:00, 07:00-08:00), so their number is the only thing wrong with the day.
             d.WeekDays[2].Sections = {{60, 120}, {180, 240}, {300, 360}, {420, 480}};
         }},
        {"Thursday: no working time (add a section).", [](TGtCalendarData& d) { d.WeekDays[3].Sections.clear(); }},
        {"Friday: section 23:00-24:00 lies outside 00:00-23:59.",
         [](TGtCalendarData& d) { d.WeekDays[4].Sections = {{23 * 60, 24 * 60}}; }},
        {"The week has no working time: make at least one weekday a working day.",
         [](TGtCalendarData& d) {
             // The sections stay in place and only the Working flags go, so the message has to be
             // about the week and not about one weekday.
             for (auto& w : d.WeekDays)
                 w.Working = false;
         }},
        {"Holiday \"Odd\": not a date between 0001-01-01 and 9999-12-31.",
         [](TGtCalendarData& d) { d.Holidays.push_back({Day("2007-01-01") + 0.5, "Odd"}); }},
        {"Special day 2007-01-06: no working time (add a section).",
         [](TGtCalendarData& d) { d.SpecialDays.push_back({Day("2007-01-06"), {}}); }},
    };
    for (const auto& c : cases) {
        // Built anew for each case; with a shared copy, an earlier fault would still be there and
        // could be reported in place of the one expected.
        TGtCalendarData data = TGtCalendarData::Workbench();
        c.Break(data);
        EXPECT_EQ(CalendarDataError(data), c.Expected);
    }
    // An empty message is the answer for data without a fault.
    EXPECT_EQ(CalendarDataError(TGtCalendarData::Workbench()), "");
    TGtCalendarData rest = TGtCalendarData::Workbench();
    rest.WeekDays[5].Sections.clear(); // a rest day needs none
    EXPECT_EQ(CalendarDataError(rest), "");
}

TEST(CalendarData, ReachesTheCalendarInOneNotificationOrNotAtAll) {
    TGtCalendar cal;
    int heard = 0;
    cal.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { ++heard; }));
    TGtCalendarData data = TGtCalendarData::Workbench();
    // Index 0 is Monday, so 5 turns Saturday into a working day with a single section.
    data.WeekDays[5] = {true, {{9 * 60, 13 * 60}}};
    data.Holidays = {{Day("2007-01-01"), "New Year"}, {Day("2007-12-25"), "Christmas"}};
    data.SpecialDays = {{Day("2007-01-07"), {{10 * 60, 12 * 60}}}};
    SetCalendarData(cal, data);
    // Weekdays, holidays and special days all change in that one call, yet the listener hears it
    // once and not once per list or date.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(GetCalendarData(cal), data);
    EXPECT_EQ(cal.Holidays()->Items(1)->Name(), "Christmas");
    // 0.4 of a day is 09:36, an hour inside Monday's usual work time. The holiday covers its whole
    // day, so the fraction must not keep it from being found.
    EXPECT_TRUE(cal.IsRestDay(Day("2007-01-01") + 0.4));
    // 2007-01-07 is a Sunday. 11:00 lies within the special day's 10:00-12:00, which takes
    // precedence over the weekday being a rest day.
    EXPECT_FALSE(cal.IsRestTime(Day("2007-01-07") + 11 / 24.0));

    SetCalendarData(cal, data); // the same again: nothing to tell
    EXPECT_EQ(heard, 1);

    TGtCalendarData bad = data;
    // Monday's first section now runs from 11:00 to 07:00. The unchanged count and the unchanged
    // data below show that the refusal comes before anything is stored or announced.
    bad.WeekDays[0].Sections[0] = {11 * 60, 7 * 60};
    EXPECT_THROW(SetCalendarData(cal, bad), ECalendarError);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(GetCalendarData(cal), data);
}

TEST(CalendarData, RestDaysAndTheScheduleTheFileCarries) {
    TGtCalendarData a = TGtCalendarData::Workbench(), b = a;
    b.WeekDays[6].Sections = {{60, 120}};
    EXPECT_TRUE(a.SameScheduleAs(b)); // a rest day's sections are not written
    // Monday is a working day, so ending its first section at 10:00 does change the schedule.
    b.WeekDays[0].Sections[0].To = 10 * 60;
    EXPECT_FALSE(a.SameScheduleAs(b));
    // Starts again from a, so that the holiday added next is the only difference.
    b = a;
    b.Holidays.push_back({Day("2007-01-01"), ""});
    EXPECT_FALSE(a.SameScheduleAs(b));

    // A rest day written without sections keeps the work time's defaults in memory.
    TGtCalendar cal;
    a.WeekDays[6].Sections.clear();
    SetCalendarData(cal, a);
    // What is read back therefore differs from what was set: Sunday went in with no sections and
    // comes out with 08:00-12:00 and 13:00-17:00.
    EXPECT_EQ(GetCalendarData(cal).WeekDays[6].Sections, (TGtWorkSections{{8 * 60, 12 * 60}, {13 * 60, 17 * 60}}));
}

// The comparisons made in place answer as the comparisons of the calendar's value do.
TEST(CalendarData, ComparedInPlaceAsItsValue) {
    TGtCalendarData base = TGtCalendarData::Workbench();
    base.Holidays = {{Day("2007-01-01"), "New Year"}};
    base.SpecialDays = {{Day("2007-01-06"), {{9 * 60, 12 * 60}, {13 * 60, 15 * 60}}}};
    // The first change does nothing, which gives the comparisons a case that should be equal; the
    // others each alter one aspect of the week or of the dates.
    const std::function<void(TGtCalendarData&)> changes[] = {
        [](TGtCalendarData&) {},
        [](TGtCalendarData& d) { d.WeekDays[6].Sections = {{60, 120}}; }, // a rest day's sections
        [](TGtCalendarData& d) { d.WeekDays[0].Sections[1].To = 16 * 60; },
        [](TGtCalendarData& d) { d.WeekDays[2].Sections.push_back({18 * 60, 19 * 60}); },
        [](TGtCalendarData& d) { d.WeekDays[5].Working = true; },
        [](TGtCalendarData& d) { d.Holidays[0].Name = "Neujahr"; },
        [](TGtCalendarData& d) { d.Holidays[0].Date += 1; },
        [](TGtCalendarData& d) { d.Holidays.push_back({Day("2007-12-25"), "Christmas"}); },
        [](TGtCalendarData& d) { d.SpecialDays[0].Sections.pop_back(); },
        [](TGtCalendarData& d) { d.SpecialDays.clear(); },
        [](TGtCalendarData& d) {
            d.Holidays.clear();
            d.SpecialDays.clear();
        },
    };
    // The second pass holds a calendar without dates. There the last change, which clears both
    // lists, is the one that makes the other side match, while the untouched base now differs.
    for (const bool dated : {true, false}) {
        TGtCalendar cal;
        TGtCalendarData held = base;
        if (!dated) {
            held.Holidays.clear();
            held.SpecialDays.clear();
        }
        SetCalendarData(cal, held);
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            TGtCalendarData other = base;
            changes[i](other);
            // Read back from the calendar and not taken from held, since storing can fill in
            // sections for a rest day, and the comparisons in place see what the calendar really
            // holds.
            const TGtCalendarData value = GetCalendarData(cal);
            EXPECT_EQ(CalendarEquals(cal, other), value == other) << "change " << i << (dated ? ", dated" : "");
            EXPECT_EQ(CalendarHasScheduleOf(cal, other), value.SameScheduleAs(other))
                << "change " << i << (dated ? ", dated" : "");
        }
    }
}

TEST(CalendarData, TextsOfClocksAndDates) {
    int m = 0;
    TDateTime d = 0;
    // The hour may have one digit, as "7:05" below shows, but the minutes need two and 24:00 is
    // already past the end.
    for (const char* bad : {"24:00", "7:60", "07-00", ":30", "123:00", "07:0"})
        EXPECT_FALSE(ParseClock(bad, m)) << bad;
    EXPECT_TRUE(ParseClock("7:05", m));
    EXPECT_EQ(ClockText(m), "07:05");
    // "2007-02-29" has the right form but names no day, whereas the leap year 2008 has one. Unlike
    // the hour of a clock text, month and day must have two digits.
    for (const char* bad : {"2007-02-29", "2007-13-01", "07-01-01", "2007-1-1", "2007/01/01", "abcd-ef-gh"})
        EXPECT_FALSE(ParseCalendarDate(bad, d)) << bad;
    EXPECT_TRUE(ParseCalendarDate("2008-02-29", d));
    EXPECT_EQ(CalendarDateText(d), "2008-02-29");
}

#pragma once
// A whole project calendar as a plain value: the week (working weekdays and their sections),
// the holidays and the special days. The project file, the calendar window, the command line
// and other planners' files all go through it, so that a calendar is checked in one place and
// reaches the calendar component in one step.
#include <array>
#include <compare>
#include <string>
#include <vector>

#include "calendar/GtCalendarDays.h"

// A work time section in minutes after midnight, From before To.
struct TGtWorkSection {
    int From = 0;
    int To = 0;
    friend auto operator<=>(const TGtWorkSection&, const TGtWorkSection&) = default;
};
using TGtWorkSections = std::vector<TGtWorkSection>;

struct TGtWeekDaySetting {
    bool Working = false;
    // One to three for a working day. A rest day needs none; in memory it keeps the sections
    // it has (the arithmetic's rest-day rules read them).
    TGtWorkSections Sections;
    friend bool operator==(const TGtWeekDaySetting&, const TGtWeekDaySetting&) = default;
};

struct TGtHolidaySetting {
    TDateTime Date = 0; // the date alone
    std::string Name;
    friend bool operator==(const TGtHolidaySetting&, const TGtHolidaySetting&) = default;
};

struct TGtSpecialDaySetting {
    TDateTime Date = 0;
    TGtWorkSections Sections; // that date's working time, one to three
    friend bool operator==(const TGtSpecialDaySetting&, const TGtSpecialDaySetting&) = default;
};

struct TGtCalendarData {
    std::array<TGtWeekDaySetting, 7> WeekDays; // Monday first
    std::vector<TGtHolidaySetting> Holidays;
    std::vector<TGtSpecialDaySetting> SpecialDays;
    friend bool operator==(const TGtCalendarData&, const TGtCalendarData&) = default;

    // The workbench's own: Monday to Friday 07:00-11:00 and 13:00-17:00; rest days keep the
    // work time's defaults, 08:00-12:00 and 13:00-17:00. Made once.
    static const TGtCalendarData& Workbench();
    // Same working weekdays with the same sections and no dates; rest days' sections do not
    // count (a file does not carry them).
    bool SameScheduleAs(const TGtCalendarData& Other) const;
};

class ECalendarError : public EGtError {
public:
    using EGtError::EGtError;
};

// The first fault of a calendar as a sentence ("Monday: section 13:00-12:00 ends before it
// starts."), or empty: more than three sections, a section ending before it starts or
// outside 00:00..23:59, sections out of order or overlapping, a working day or a special day
// without sections, a week without working time, a date outside 0001..9999.
std::string CalendarDataError(const TGtCalendarData& Data);
// Raises ECalendarError with that sentence.
void CheckCalendarData(const TGtCalendarData& Data);

TGtCalendarData GetCalendarData(const TGtCustomCalendar& Calendar);
// GetCalendarData(Calendar) == Data, and GetCalendarData(Calendar).SameScheduleAs(Data), without
// making the value: every open and save of a project asks.
bool CalendarEquals(const TGtCustomCalendar& Calendar, const TGtCalendarData& Data);
bool CalendarHasScheduleOf(const TGtCustomCalendar& Calendar, const TGtCalendarData& Data);
// Checks Data first (nothing changes on a fault), then replaces the calendar's week, holidays
// and special days; its listeners hear one notification, none when nothing differs.
void SetCalendarData(TGtCustomCalendar& Calendar, const TGtCalendarData& Data);

// "07:00"; "07:00-11:00"; "2007-01-01".
std::string ClockText(int Minutes);
std::string SectionText(const TGtWorkSection& Section);
std::string CalendarDateText(TDateTime Date);
// "HH:MM" or "H:MM", hour 0..23, minutes 0..59.
bool ParseClock(const std::string& Text, int& Minutes);
// "YYYY-MM-DD" naming a real date.
bool ParseCalendarDate(const std::string& Text, TDateTime& Date);
// "Monday" .. "Sunday" for 0 .. 6.
const char* WeekDayName(int Index);

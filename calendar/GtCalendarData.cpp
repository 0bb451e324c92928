#include "calendar/GtCalendarData.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kLastMinute = 23 * 60 + 59;

// The valid sections of a work time in minutes, in place.
struct TFixedSections {
    TGtWorkSection Items[3];
    std::size_t Count = 0;
    explicit TFixedSections(const TGtWorkTime& Wt) {
        const TTime from[3] = {Wt.From1(), Wt.From2(), Wt.From3()};
        const TTime to[3] = {Wt.To1(), Wt.To2(), Wt.To3()};
        for (int i = 0; i < 3; ++i)
            if (Wt.IsSectionValid(i + 1))
                Items[Count++] = {static_cast<int>(kwg::Round(from[i] * kwg::MinsPerDay)),
                                  static_cast<int>(kwg::Round(to[i] * kwg::MinsPerDay))};
    }
    bool operator==(const TGtWorkSections& Other) const {
        return std::equal(Items, Items + Count, Other.begin(), Other.end());
    }
};

TGtWorkSections SectionsOf(const TGtWorkTime& Wt) {
    const TFixedSections fixed(Wt);
    return TGtWorkSections(fixed.Items, fixed.Items + fixed.Count);
}

TTime TimeOf(int Minutes) {
    // Every calendar write encodes its bounds: the minutes of a day are encoded once.
    constexpr int kMinutesPerDay = 24 * 60;
    static const std::array<TTime, kMinutesPerDay> Times = [] {
        std::array<TTime, kMinutesPerDay> t{};
        for (int m = 0; m < kMinutesPerDay; ++m)
            t[static_cast<size_t>(m)] = kwg::EncodeTime(m / 60, m % 60, 0, 0);
        return t;
    }();
    if (Minutes >= 0 && Minutes < kMinutesPerDay)
        return Times[static_cast<size_t>(Minutes)];
    return kwg::EncodeTime(Minutes / 60, Minutes % 60, 0, 0); // raises as ever
}

// Sections 1.. from the list, the rest emptied; an empty list keeps a new work time's defaults.
// Silent, as an assignment.
void SetSections(TGtWorkTime& Wt, const TGtWorkSections& Sections) {
    if (Sections.empty()) {
        TGtWorkTime defaults;
        Wt.Assign(&defaults);
        return;
    }
    std::array<TTime, 3> from{}, to{};
    for (size_t i = 0; i < 3 && i < Sections.size(); ++i) {
        from[i] = TimeOf(Sections[i].From);
        to[i] = TimeOf(Sections[i].To);
    }
    // Bounds that are already so, to the bit, need no new counts.
    const auto same = [](TTime A, TTime B) {
        return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
    };
    if (same(Wt.From1(), from[0]) && same(Wt.From2(), from[1]) && same(Wt.From3(), from[2]) &&
        same(Wt.To1(), to[0]) && same(Wt.To2(), to[1]) && same(Wt.To3(), to[2]))
        return;
    Wt.AssignSections(from, to);
}

std::string SectionsError(const std::string& Where, const TGtWorkSections& Sections, bool Required) {
    if (Sections.size() > 3)
        return Where + ": more than three sections.";
    if (Required && Sections.empty())
        return Where + ": no working time (add a section).";
    int lastEnd = -1;
    for (const TGtWorkSection& s : Sections) {
        if (s.From < 0 || s.To < 0 || s.From > kLastMinute || s.To > kLastMinute)
            return Where + ": section " + SectionText(s) + " lies outside 00:00-23:59.";
        if (s.To <= s.From)
            return Where + ": section " + SectionText(s) + " ends before it starts.";
        if (s.From < lastEnd)
            return Where + ": section " + SectionText(s) + " overlaps or precedes the section before it.";
        lastEnd = s.To;
    }
    return {};
}

bool ValidDate(TDateTime Date) {
    return std::isfinite(Date) && Date == std::trunc(Date) && kwg::IsValidDateTimeValue(Date);
}

} // namespace

const TGtCalendarData& TGtCalendarData::Workbench() {
    static const TGtCalendarData Data = [] {
        TGtCalendarData data;
        for (int d = 0; d < 7; ++d) {
            data.WeekDays[static_cast<size_t>(d)].Working = d < 5;
            data.WeekDays[static_cast<size_t>(d)].Sections =
                d < 5 ? TGtWorkSections{{7 * 60, 11 * 60}, {13 * 60, 17 * 60}} : TGtWorkSections{{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};
        }
        return data;
    }();
    return Data;
}

bool TGtCalendarData::SameScheduleAs(const TGtCalendarData& Other) const {
    if (!Holidays.empty() || !SpecialDays.empty() || !Other.Holidays.empty() || !Other.SpecialDays.empty())
        return false;
    for (size_t d = 0; d < 7; ++d) {
        const TGtWeekDaySetting &a = WeekDays[d], &b = Other.WeekDays[d];
        if (a.Working != b.Working || (a.Working && a.Sections != b.Sections))
            return false;
    }
    return true;
}

std::string CalendarDataError(const TGtCalendarData& Data) {
    for (int d = 0; d < 7; ++d) {
        const TGtWeekDaySetting& day = Data.WeekDays[static_cast<size_t>(d)];
        if (std::string e = SectionsError(WeekDayName(d), day.Sections, day.Working); !e.empty())
            return e;
    }
    bool anyWork = false;
    for (const TGtWeekDaySetting& day : Data.WeekDays)
        anyWork = anyWork || (day.Working && !day.Sections.empty());
    if (!anyWork)
        return "The week has no working time: make at least one weekday a working day.";
    for (const TGtHolidaySetting& h : Data.Holidays)
        if (!ValidDate(h.Date))
            return "Holiday \"" + h.Name + "\": not a date between 0001-01-01 and 9999-12-31.";
    for (const TGtSpecialDaySetting& s : Data.SpecialDays) {
        if (!ValidDate(s.Date))
            return "Special day: not a date between 0001-01-01 and 9999-12-31.";
        if (std::string e = SectionsError("Special day " + CalendarDateText(s.Date), s.Sections, true); !e.empty())
            return e;
    }
    return {};
}

void CheckCalendarData(const TGtCalendarData& Data) {
    if (std::string e = CalendarDataError(Data); !e.empty())
        throw ECalendarError(e);
}

TGtCalendarData GetCalendarData(const TGtCustomCalendar& Calendar) {
    TGtCalendarData data;
    for (int d = 0; d < 7; ++d) {
        const TGtWeekCalendarDay* day = Calendar.WeekCalendar()->Days(static_cast<TGtWeekDay>(d));
        data.WeekDays[static_cast<size_t>(d)] = {day->DayKind() == dkWorkDay, SectionsOf(*day->WorkTime())};
    }
    for (int i = 0; i < Calendar.Holidays()->Count(); ++i) {
        const TGtCalendarDay* h = Calendar.Holidays()->Items(i);
        data.Holidays.push_back({std::trunc(h->Date()), h->Name()});
    }
    for (int i = 0; i < Calendar.SpecialDays()->Count(); ++i) {
        const TGtCalendarDay* s = Calendar.SpecialDays()->Items(i);
        data.SpecialDays.push_back({std::trunc(s->Date()), SectionsOf(*s->WorkTime())});
    }
    return data;
}

namespace {
// The week of Calendar against Data's: the working flags, and the sections of every weekday
// (AllDays) or of the working ones.
bool SameWeek(const TGtCustomCalendar& Calendar, const TGtCalendarData& Data, bool AllDays) {
    for (int d = 0; d < 7; ++d) {
        const TGtWeekCalendarDay* day = Calendar.WeekCalendar()->Days(static_cast<TGtWeekDay>(d));
        const TGtWeekDaySetting& setting = Data.WeekDays[static_cast<size_t>(d)];
        if ((day->DayKind() == dkWorkDay) != setting.Working)
            return false;
        if ((AllDays || setting.Working) && !(TFixedSections(*day->WorkTime()) == setting.Sections))
            return false;
    }
    return true;
}
} // namespace

bool CalendarEquals(const TGtCustomCalendar& Calendar, const TGtCalendarData& Data) {
    const TGtCalendarDays* holidays = Calendar.Holidays();
    const TGtCalendarDays* special = Calendar.SpecialDays();
    if (holidays->Count() != static_cast<int>(Data.Holidays.size()) ||
        special->Count() != static_cast<int>(Data.SpecialDays.size()) || !SameWeek(Calendar, Data, true))
        return false;
    for (int i = 0; i < holidays->Count(); ++i) {
        const TGtCalendarDay* h = holidays->Items(i);
        const TGtHolidaySetting& setting = Data.Holidays[static_cast<size_t>(i)];
        if (std::trunc(h->Date()) != setting.Date || h->Name() != setting.Name)
            return false;
    }
    for (int i = 0; i < special->Count(); ++i) {
        const TGtCalendarDay* s = special->Items(i);
        const TGtSpecialDaySetting& setting = Data.SpecialDays[static_cast<size_t>(i)];
        if (std::trunc(s->Date()) != setting.Date || !(TFixedSections(*s->WorkTime()) == setting.Sections))
            return false;
    }
    return true;
}

bool CalendarHasScheduleOf(const TGtCustomCalendar& Calendar, const TGtCalendarData& Data) {
    return Calendar.Holidays()->Count() == 0 && Calendar.SpecialDays()->Count() == 0 && Data.Holidays.empty() &&
           Data.SpecialDays.empty() && SameWeek(Calendar, Data, false);
}

void SetCalendarData(TGtCustomCalendar& Calendar, const TGtCalendarData& Data) {
    // The workbench's calendar is valid as made; every session starts with it.
    if (&Data != &TGtCalendarData::Workbench())
        CheckCalendarData(Data);
    if (CalendarEquals(Calendar, Data))
        return;
    Calendar.BeginUpdate();
    struct TEnd {
        TGtCustomCalendar& C;
        ~TEnd() { C.EndUpdate(); }
    } end{Calendar};
    TGtWeekCalendar* week = Calendar.WeekCalendar();
    for (int d = 0; d < 7; ++d) {
        TGtWeekCalendarDay* day = week->Days(static_cast<TGtWeekDay>(d));
        const TGtWeekDaySetting& setting = Data.WeekDays[static_cast<size_t>(d)];
        SetSections(*day->WorkTime(), setting.Sections);
        day->SetDayKind(setting.Working ? dkWorkDay : dkRestDay);
    }
    Calendar.Holidays()->Clear();
    for (const TGtHolidaySetting& h : Data.Holidays) {
        TGtCalendarDay* day = Calendar.Holidays()->Add();
        day->SetName(h.Name);
        day->SetDate(h.Date);
    }
    Calendar.SpecialDays()->Clear();
    for (const TGtSpecialDaySetting& s : Data.SpecialDays) {
        TGtCalendarDay* day = Calendar.SpecialDays()->Add();
        day->SetDate(s.Date);
        SetSections(*day->WorkTime(), s.Sections);
    }
    // The weekdays were written silently: the listeners learn of the week here.
    Calendar.Changed();
}

std::string ClockText(int Minutes) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", Minutes / 60, Minutes % 60);
    return buf;
}

std::string SectionText(const TGtWorkSection& Section) {
    return ClockText(Section.From) + "-" + ClockText(Section.To);
}

std::string CalendarDateText(TDateTime Date) {
    int y = 0, m = 0, d = 0;
    kwg::DecodeDate(Date, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

bool ParseClock(const std::string& Text, int& Minutes) {
    const auto colon = Text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || Text.size() != colon + 3)
        return false;
    int h = 0, m = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (i == colon)
            continue;
        if (Text[i] < '0' || Text[i] > '9')
            return false;
        (i < colon ? h : m) = (i < colon ? h : m) * 10 + (Text[i] - '0');
    }
    if (h > 23 || m > 59)
        return false;
    Minutes = h * 60 + m;
    return true;
}

bool ParseCalendarDate(const std::string& Text, TDateTime& Date) {
    if (Text.size() != 10 || Text[4] != '-' || Text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const size_t from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (size_t i = from[p]; i < from[p] + len[p]; ++i) {
            if (Text[i] < '0' || Text[i] > '9')
                return false;
            parts[p] = parts[p] * 10 + (Text[i] - '0');
        }
    return kwg::TryEncodeDate(parts[0], parts[1], parts[2], Date);
}

const char* WeekDayName(int Index) {
    static const char* const names[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return Index >= 0 && Index < 7 ? names[Index] : "?";
}

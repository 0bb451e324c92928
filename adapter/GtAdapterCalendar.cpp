// The project calendar element of a project file.
#include <cmath>

#include "adapter/GtAdapter.h"

namespace {

// Shared by weekdays and special days; the element names match what ReadSections looks for, and an
// empty list writes nothing.
void SectionRecords(TkwxmlBuilder& B, const TGtWorkSections& ASections) {
    for (const TGtWorkSection& S : ASections) {
        B.Open("Section");
        B.Leaf("From", ClockText(S.From));
        B.Leaf("To", ClockText(S.To));
        B.Close();
    }
}

// Never returns, so callers go on without an else: what follows a Fail can rely on the tested
// condition.
[[noreturn]] void Fail(const std::string& AMessage) {
    throw ECalendarError(AMessage);
}

// A missing element fails here, while one that is present but empty passes through and is left to
// the caller's check of the text.
const std::string& Required(TkwxmlNode* AParent, const char* AName, const std::string& AWhere) {
    TkwxmlNode* N = AParent->FindChild(AName);
    if (!N)
        Fail(AWhere + ": " + AName + " is missing.");
    return N->Value();
}

TDateTime ReadDate(TkwxmlNode* AParent, const std::string& AWhere) {
    const std::string& Text = Required(AParent, "Date", AWhere);
    TDateTime D = 0;
    if (!ParseCalendarDate(Text, D))
        Fail(AWhere + ": '" + Text + "' is not a date (YYYY-MM-DD).");
    return D;
}

// AParent also holds Day, Working or Date, so children with other names are skipped. Sections keep
// the file's order; their order and overlap are not judged here, and none at all gives an empty
// list.
TGtWorkSections ReadSections(TkwxmlNode* AParent, const std::string& AWhere) {
    TGtWorkSections Sections;
    for (int i = 0, n = AParent->ChildCount(); i < n; ++i) {
        TkwxmlNode* N = AParent->Child(i);
        if (N->Name() != "Section")
            continue;
        TGtWorkSection S;
        // Pairs each element name with the field it fills, so both bounds share one parse and one
        // message.
        for (auto [Name, Field] : {std::pair{"From", &S.From}, std::pair{"To", &S.To}}) {
            const std::string& Text = Required(N, Name, AWhere);
            if (!ParseClock(Text, *Field))
                Fail(AWhere + ": section " + Name + " '" + Text + "' is not a time of day (HH:MM).");
        }
        Sections.push_back(S);
    }
    return Sections;
}

// Takes exactly "1" or "0"; a word such as "true" fails instead of counting as a rest day.
bool ReadWorking(TkwxmlNode* AParent, const std::string& AWhere) {
    const std::string& Text = Required(AParent, "Working", AWhere);
    if (Text != "0" && Text != "1")
        Fail(AWhere + ": Working must be 1 or 0, not '" + Text + "'.");
    return Text == "1";
}

// The element as a value, its form checked, its content not yet (see CheckCalendarData).
TGtCalendarData ReadProjectCalendar(TkwxmlNode* ACalendar) {
    TGtCalendarData Data;
    // Both the count of weekdays read so far and the index of the next one.
    int Days = 0;
    for (int i = 0, n = ACalendar->ChildCount(); i < n; ++i) {
        TkwxmlNode* N = ACalendar->Child(i);
        if (N->Name() == "WeekDay") {
            const std::string& Day = Required(N, "Day", "WeekDay");
            // With Monday and Tuesday read, Days is 2 and the next Day must be "3"; a repeated "2"
            // or a skipped-to "4" fails. Testing Days >= 7 here keeps an eighth element from
            // indexing past the array below.
            if (Days >= 7 || Day != std::to_string(Days + 1))
                Fail("WeekDay '" + Day + "': the seven weekdays go in order, 1 (Monday) to 7 (Sunday).");
            TGtWeekDaySetting& W = Data.WeekDays[static_cast<size_t>(Days)];
            // W is bound before Days moves on, so the settings and the name belong to the same
            // day.
            const std::string Where = WeekDayName(Days++);
            W.Working = ReadWorking(N, Where);
            // A rest day's sections are not the file's business: it keeps the work time's own.
            if (W.Working)
                W.Sections = ReadSections(N, Where);
        } else if (N->Name() == "Holiday") {
            TGtHolidaySetting H;
            H.Date = ReadDate(N, "Holiday");
            if (TkwxmlNode* Name = N->FindChild("Name"))
                H.Name = Name->Value();
            Data.Holidays.push_back(H);
        } else if (N->Name() == "SpecialDay") {
            TGtSpecialDaySetting S;
            S.Date = ReadDate(N, "Special day");
            // The date goes into the prefix so that a faulty section can be traced to its day.
            S.Sections = ReadSections(N, "Special day " + CalendarDateText(S.Date));
            Data.SpecialDays.push_back(S);
        }
    }
    // An eighth weekday has already failed in the loop, so this catches too few, including an
    // element with none.
    if (Days != 7)
        Fail("the calendar needs all seven weekdays, 1 (Monday) to 7 (Sunday).");
    return Data;
}

} // namespace

TGtCalendarData ParseProjectCalendar(TkwxmlNode* ACalendar, const std::function<void(TGtCalendarData&)>& OnRead) {
    TGtCalendarData Data = ReadProjectCalendar(ACalendar);
    // Runs after the form check: a malformed week in the file still fails, even when OnRead would
    // replace it.
    if (OnRead)
        OnRead(Data);
    CheckCalendarData(Data);
    return Data;
}

void TGtAdapter::WriteCalendar(TkwxmlNode* AProject) {
    TkwxmlBuilder B(AProject);
    CalendarRecords(B);
    B.Finish();
}

// Adds to a builder the caller owns and must finish. Without a model or calendar, or with the
// workbench's schedule, nothing is opened.
void TGtAdapter::CalendarRecords(TkwxmlBuilder& B) const {
    TGtCustomCalendar* Calendar = FModel ? FModel->DefaultCalendar() : nullptr;
    if (!Calendar)
        return;
    if (CalendarHasScheduleOf(*Calendar, TGtCalendarData::Workbench()))
        return;
    const TGtCalendarData Data = GetCalendarData(*Calendar);
    B.Open("Calendar");
    // Rest days are written too, since ReadProjectCalendar demands all seven in order; index 0
    // becomes Day "1", Monday.
    for (int d = 0; d < 7; ++d) {
        const TGtWeekDaySetting& W = Data.WeekDays[static_cast<size_t>(d)];
        B.Open("WeekDay");
        B.Leaf("Day", std::to_string(d + 1));
        B.Leaf("Working", W.Working ? "1" : "0");
        if (W.Working)
            SectionRecords(B, W.Sections);
        B.Close();
    }
    for (const TGtHolidaySetting& H : Data.Holidays) {
        B.Open("Holiday");
        B.Leaf("Date", CalendarDateText(H.Date));
        B.Leaf("Name", H.Name);
        B.Close();
    }
    for (const TGtSpecialDaySetting& S : Data.SpecialDays) {
        B.Open("SpecialDay");
        B.Leaf("Date", CalendarDateText(S.Date));
        SectionRecords(B, S.Sections);
        B.Close();
    }
    B.Close();
}

void TGtAdapter::ReadCalendar(TkwxmlNode* ACalendar) {
    TGtCustomCalendar* Calendar = FModel ? FModel->DefaultCalendar() : nullptr;
    // With no calendar to fill, the element is not even parsed, so its faults go unreported.
    if (!Calendar)
        return;
    // A copy in either case: what OnCalendarRead changes does not reach the adapter's base
    // calendar, which later loads use again.
    TGtCalendarData Data = ACalendar ? ReadProjectCalendar(ACalendar) : BaseCalendar();
    if (OnCalendarRead)
        OnCalendarRead(Data);
    // Checked here, once, as it will be used: a week given in place of the file's is what counts.
    SetCalendarData(*Calendar, Data);
}

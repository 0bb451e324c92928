// Writing a model and its calendar in the planners' XML interchange format, elements in the
// order of that format's schema.
#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

#include "calendar/GtCalendarData.h"
#include "formats/GtMspdi.h"
#include "formats/GtTaskWalk.h"
#include "rtl/SysUtils.h"

namespace {

// Builds the document as a pugixml tree and saves it to a string. WriteMspdi takes the project's
// start and finish from the top-level rows, writes the header and the calendar, then the tasks
// with their links and baselines. The task loop also gathers the split tasks, whose parts follow
// as assignments. The order of the Add calls is the order in the file. Units and type numbers
// mirror those ReadMspdi decodes, so a change to either side needs the same change in the other.
std::string XmlDate(TDateTime Value) {
    const kwg::TDateParts P = kwg::DecodeDateTime(Value);
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d", P.Year, P.Month, P.Day, P.Hour, P.Minute, P.Second);
    return Buf;
}

// Takes minutes after midnight: 510 gives 510 / 60 = 8 and 510 % 60 = 30, so "08:30:00".
std::string XmlTime(int Minutes) {
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%02d:%02d:00", std::clamp(Minutes / 60, 0, 23), std::clamp(Minutes % 60, 0, 59));
    return Buf;
}

// The whole amount goes into the H part, 40 giving "PT40H0M0S". A D part would mean 24 hours to
// ParseXmlDuration, not a working day.
std::string XmlHours(std::int64_t Hours) { return "PT" + kwg::IntToStr(Hours) + "H0M0S"; }

// The node is a handle, so passing it by value still adds to the same tree. pugixml copies the
// text and escapes markup characters when it saves.
pugi::xml_node Add(pugi::xml_node Parent, const char* Name, const std::string& Value) {
    pugi::xml_node N = Parent.append_child(Name);
    N.append_child(pugi::node_pcdata).set_value(Value.c_str());
    return N;
}
// Literals such as 0 and 1 choose this overload, because an integer conversion ranks above
// building a std::string.
pugi::xml_node Add(pugi::xml_node Parent, const char* Name, std::int64_t Value) {
    return Add(Parent, Name, kwg::IntToStr(Value));
}

void AddWorkingTimes(pugi::xml_node Parent, const TGtWorkSections& Sections) {
    pugi::xml_node Times = Parent.append_child("WorkingTimes");
    for (const TGtWorkSection& S : Sections) {
        pugi::xml_node W = Times.append_child("WorkingTime");
        Add(W, "FromTime", XmlTime(S.From));
        Add(W, "ToTime", XmlTime(S.To));
    }
}

// Without Sections the day is a holiday; with them it is a special working day.
void AddException(pugi::xml_node Parent, TDateTime Date, const std::string& Name, const TGtWorkSections* Sections) {
    pugi::xml_node E = Parent.append_child("Exception");
    Add(E, "EnteredByOccurrences", 0);
    pugi::xml_node P = E.append_child("TimePeriod");
    Add(P, "FromDate", XmlDate(kwg::DateOf(Date)));
    // 1439 / 1440 of a day is 23:59, so the period ends within its own date. On reading, both ends
    // truncate to the same day and give one entry.
    Add(P, "ToDate", XmlDate(kwg::DateOf(Date) + 1439.0 / 1440));
    Add(E, "Occurrences", 1);
    Add(E, "Name", Name);
    Add(E, "Type", 1);
    Add(E, "DayWorking", Sections ? 1 : 0);
    if (Sections)
        AddWorkingTimes(E, *Sections);
}

void AddCalendar(pugi::xml_node Calendars, TGtCustomCalendar* Calendar) {
    const TGtCalendarData Data = GetCalendarData(*Calendar);
    pugi::xml_node C = Calendars.append_child("Calendar");
    // WriteMspdi names this UID in CalendarUID, so the two must agree. The base UID of -1 refers
    // to no calendar here, and all seven weekdays are written out so that nothing depends on a
    // base.
    Add(C, "UID", 1);
    Add(C, "Name", "Standard");
    Add(C, "IsBaseCalendar", 1);
    Add(C, "BaseCalendarUID", -1);
    pugi::xml_node Days = C.append_child("WeekDays");
    for (int Type = 1; Type <= 7; ++Type) {
        const auto& Day = Data.WeekDays[static_cast<std::size_t>(Type == 1 ? 6 : Type - 2)]; // 1 Sunday .. 7 Saturday
        // A working day without sections is written as a rest day, so that DayWorking 1 does not
        // go out with an empty list of times.
        const bool Working = Day.Working && !Day.Sections.empty();
        pugi::xml_node W = Days.append_child("WeekDay");
        Add(W, "DayType", Type);
        Add(W, "DayWorking", Working ? 1 : 0);
        if (Working)
            AddWorkingTimes(W, Day.Sections);
    }
    // Without dated days the Exceptions element is left out altogether.
    if (Data.Holidays.empty() && Data.SpecialDays.empty())
        return;
    pugi::xml_node Exceptions = C.append_child("Exceptions");
    for (const TGtHolidaySetting& H : Data.Holidays)
        AddException(Exceptions, H.Date, H.Name.empty() ? "Holiday" : H.Name, nullptr);
    for (const TGtSpecialDaySetting& S : Data.SpecialDays)
        AddException(Exceptions, S.Date, "Working day", &S.Sections);
}

// The working minutes of the first working weekday, which the planners take as a day.
int MinutesPerDay(TGtWeekCalendar* Week) {
    // A first working day of 08:00 to 12:00 and 13:00 to 17:00 gives 240 + 240 = 480 minutes. The
    // same figure, eight hours, stands in when no weekday has any work.
    for (int d = 0; d < 7; ++d) {
        const TGtWeekCalendarDay* Day = Week->Days(static_cast<TGtWeekDay>(d));
        if (Day->DayKind() == dkWorkDay && Day->WorkTime()->WorkMinutesPerDay() > 0)
            return Day->WorkTime()->WorkMinutesPerDay();
    }
    return 480;
}

// pugixml hands over the document in pieces, so each call appends to Text.
class TStringWriter : public pugi::xml_writer {
public:
    std::string Text;
    void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
};

} // namespace

std::string WriteMspdi(TGtCustomModel* Model, TGtCustomCalendar* Calendar, const TGtPlanHeader& Header) {
    const std::vector<TGtTaskRow> Rows = GtTaskRows(Model);
    TDateTime Start = 0, Finish = 0;
    // Only rows of level 1 set the project's span. A Start of 0 means that none has been found
    // yet, so the first such row sets it.
    for (const TGtTaskRow& R : Rows) {
        if (R.Level != 1)
            continue;
        if (Start == 0 || R.Task->StartTime() < Start)
            Start = R.Task->StartTime();
        Finish = std::max(Finish, R.Task->FinishTime());
    }
    if (Rows.empty())
        Start = Finish = Header.StartDate.value_or(0);

    pugi::xml_document Doc;
    // pugixml adds a declaration of its own only to a document that has none; this one also states
    // the encoding.
    pugi::xml_node Decl = Doc.append_child(pugi::node_declaration);
    Decl.append_attribute("version") = "1.0";
    Decl.append_attribute("encoding") = "UTF-8";
    Decl.append_attribute("standalone") = "yes";
    pugi::xml_node P = Doc.append_child("Project");
    P.append_attribute("xmlns") = MspdiNamespace;
    Add(P, "SaveVersion", 14);
    Add(P, "Name", Header.Name);
    if (!Header.Company.empty())
        Add(P, "Company", Header.Company);
    if (!Header.Author.empty())
        Add(P, "Author", Header.Author);
    if (Header.CreationDate)
        Add(P, "CreationDate", XmlDate(*Header.CreationDate));
    if (Header.LastSaved)
        Add(P, "LastSaved", XmlDate(*Header.LastSaved));
    Add(P, "ScheduleFromStart", 1);
    Add(P, "StartDate", XmlDate(Start));
    Add(P, "FinishDate", XmlDate(Finish));
    Add(P, "CalendarUID", 1);
    TGtWeekCalendar* Week = Calendar->WeekCalendar();
    const int DayMinutes = MinutesPerDay(Week);
    Add(P, "MinutesPerDay", DayMinutes);
    Add(P, "MinutesPerWeek", Week->WeekWorkMinutes());
    AddCalendar(P.append_child("Calendars"), Calendar);

    pugi::xml_node Tasks = P.append_child("Tasks");
    {
        // The row with UID 0 and level 0 stands for the project as a whole, above the tasks of
        // level 1. ReadMspdi skips it, so it does not come back as a task.
        pugi::xml_node T = Tasks.append_child("Task");
        Add(T, "UID", 0);
        Add(T, "ID", 0);
        Add(T, "Name", Header.Name);
        Add(T, "OutlineNumber", "0");
        Add(T, "OutlineLevel", 0);
        Add(T, "Start", XmlDate(Start));
        Add(T, "Finish", XmlDate(Finish));
        Add(T, "Duration", XmlHours(Rows.empty() ? 0 : Week->WorkHoursBetween(Start, Finish)));
        Add(T, "DurationFormat", 7);
        Add(T, "Milestone", 0);
        Add(T, "Summary", 1);
        Add(T, "PercentComplete", 0);
    }
    // Holds pointers into Rows, which is const and so keeps its elements in place until the
    // assignments are written.
    std::vector<const TGtTaskRow*> Split;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        const TGtTaskRow& R = Rows[i];
        TGtTask* Task = R.Task;
        const bool Summary = Task->HasChildren();
        pugi::xml_node T = Tasks.append_child("Task");
        Add(T, "UID", Task->ID());
        // Numbers start at 1 because the project row has 0, and they follow row order, which
        // ReadMspdi restores by sorting on them. The UID is the task's own ID, so links and
        // assignments can refer to it.
        Add(T, "ID", static_cast<std::int64_t>(i + 1));
        Add(T, "Name", Task->Text());
        Add(T, "OutlineNumber", R.OutlineNumber);
        Add(T, "OutlineLevel", R.Level);
        Add(T, "Start", XmlDate(Task->StartTime()));
        Add(T, "Finish", XmlDate(Task->FinishTime()));
        Add(T, "Duration", XmlHours(Task->TotalHours()));
        Add(T, "DurationFormat", 7);
        Add(T, "Milestone", Task->Milestone() ? 1 : 0);
        Add(T, "Summary", Summary ? 1 : 0);
        Add(T, "PercentComplete", Task->CompleteRate());
        if (!Summary) {
            // Start no earlier than: the other planners schedule from links and constraints,
            // and this keeps each task where it stands here.
            Add(T, "ConstraintType", 4);
            Add(T, "ConstraintDate", XmlDate(Task->StartTime()));
        }
        for (TGtRelationShip* L : Model->GetRelationshipsTo(Task)) {
            static const int Types[4] = {3, 2, 1, 0}; // ndSS, ndSF, ndFS, ndFF
            pugi::xml_node Link = T.append_child("PredecessorLink");
            Add(Link, "PredecessorUID", L->Predecessor()->ID());
            // The reverse of KindOf in the reader; a kind outside the four is written as 1, finish
            // to start.
            Add(Link, "Type", L->DependType() < 4 ? Types[L->DependType()] : 1);
            Add(Link, "CrossProject", 0);
            // Hours become tenths of a minute: 3 gives 1800, which the reader divides by 600
            // again. The cast comes before the multiplication so that a large interval does not
            // overflow int. A negative interval is written as 0.
            Add(Link, "LinkLag", static_cast<std::int64_t>(std::max(0, L->Interval())) * 600);
            // The reader counts this format as neither elapsed nor percent, so the lag comes back
            // as working hours.
            Add(Link, "LagFormat", 5);
        }
        if (const TGtBaseline* B = Task->Baseline()) {
            pugi::xml_node Base = T.append_child("Baseline");
            Add(Base, "Number", 0);
            Add(Base, "Start", XmlDate(B->Start));
            Add(Base, "Finish", XmlDate(B->Finish));
            Add(Base, "Duration", XmlHours(B->Hours));
        }
        // A task in one stretch is fully described by its dates and duration; only a task without
        // children and with several stretches needs an assignment.
        if (!Summary && Task->Durations()->Count() > 1)
            Split.push_back(&R);
    }
    if (!Split.empty()) {
        // A split is the work of the task's assignment with gaps of no work between its parts.
        pugi::xml_node Assignments = P.append_child("Assignments");
        int UID = 0;
        for (const TGtTaskRow* R : Split) {
            TGtTask* Task = R->Task;
            pugi::xml_node A = Assignments.append_child("Assignment");
            Add(A, "UID", ++UID);
            Add(A, "TaskUID", Task->ID());
            Add(A, "ResourceUID", -65535);
            Add(A, "Finish", XmlDate(Task->FinishTime()));
            Add(A, "Start", XmlDate(Task->StartTime()));
            Add(A, "Units", 1);
            Add(A, "Work", XmlHours(Task->TotalHours()));
            // The work of one stretch of the assignment, from Start to Finish.
            auto timephased = [&](TDateTime Start, TDateTime Finish, int Hours) {
                pugi::xml_node W = A.append_child("TimephasedData");
                Add(W, "Type", 1);
                Add(W, "UID", UID);
                Add(W, "Start", XmlDate(Start));
                Add(W, "Finish", XmlDate(Finish));
                Add(W, "Unit", 2);
                Add(W, "Value", XmlHours(Hours));
            };
            TGtDurations* List = Task->Durations();
            // Each stretch after the first is preceded by a period of zero hours from the previous
            // finish to its own start. Two stretches of 4 hours give three periods of 4, 0 and 4
            // hours, and ReadWork files the middle one as a gap.
            for (int s = 0; s < List->Count(); ++s) {
                const TGtDuration* D = List->Items(s);
                if (s > 0)
                    timephased(List->Items(s - 1)->FinishTime(), D->StartTime(), 0);
                timephased(D->StartTime(), D->FinishTime(), D->Hours());
            }
        }
    }
    TStringWriter Out;
    Doc.save(Out, "  ", pugi::format_indent, pugi::encoding_utf8);
    // Text is a member of a local object, so without std::move the return would copy the whole
    // document.
    return std::move(Out.Text);
}

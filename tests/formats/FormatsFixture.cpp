/*
 * Builds MSPDI documents from text fragments, hands out temporary files and turns a loaded project
 * back into text. StandardCalendar, MspdiTask and MspdiLink return pieces that MspdiDoc wraps into
 * one document; a test writes it through TTempFiles, loads it and compares the result of Snapshot
 * or CalendarSnapshot with a literal. The fragments are joined without escaping, so callers pass
 * valid XML, or deliberately broken XML.
 */
#include "FormatsFixture.h"

#include <fstream>
#include <unistd.h>

#include "calendar/GtCalendarData.h"
#include "formats/GtTaskWalk.h"

namespace formatstest {

// Exceptions is raw XML for the inside of the Exceptions element, which is left out when the text
// is empty.
std::string StandardCalendar(const std::string& Exceptions) {
    std::string Days;
    for (int Type = 1; Type <= 7; ++Type) {
        // MSPDI counts days from Sunday as 1, so 2 to 6 are Monday to Friday.
        const bool Working = Type >= 2 && Type <= 6;
        Days += "<WeekDay><DayType>" + std::to_string(Type) + "</DayType><DayWorking>" + (Working ? "1" : "0") +
                "</DayWorking>";
        if (Working)
            Days += "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
                    "<WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes>";
        Days += "</WeekDay>";
    }
    return "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>" + Days +
           "</WeekDays>" + (Exceptions.empty() ? "" : "<Exceptions>" + Exceptions + "</Exceptions>") + "</Calendar>";
}

// The project names calendar UID 1, so a caller's own Calendars should include one with that UID.
// The summary row with UID 0 precedes Tasks, which makes the caller's first task the second Task
// element.
std::string MspdiDoc(const std::string& Tasks, const std::string& Calendars, const std::string& Assignments) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\"><SaveVersion>14</SaveVersion>"
           "<Name>Fixture</Name><StartDate>2027-03-01T08:00:00</StartDate><CalendarUID>1</CalendarUID><Calendars>" +
           (Calendars.empty() ? StandardCalendar() : Calendars) +
           "</Calendars><Tasks><Task><UID>0</UID><ID>0</ID><Name>Fixture</Name><OutlineLevel>0</OutlineLevel>"
           "<Summary>1</Summary></Task>" +
           Tasks + "</Tasks>" + (Assignments.empty() ? "" : "<Assignments>" + Assignments + "</Assignments>") +
           "</Project>\n";
}

// Name goes in as it stands, so a caller writes "&amp;" for an ampersand. Extra lands after
// Duration, just before the closing tag.
std::string MspdiTask(int UID, int ID, int Level, const std::string& Name, const std::string& Start,
                      const std::string& Finish, const std::string& Duration, const std::string& Extra) {
    return "<Task><UID>" + std::to_string(UID) + "</UID><ID>" + std::to_string(ID) + "</ID><Name>" + Name +
           "</Name><OutlineLevel>" + std::to_string(Level) + "</OutlineLevel><Start>" + Start + "</Start><Finish>" +
           Finish + "</Finish><Duration>" + Duration + "</Duration>" + Extra + "</Task>";
}

// LinkLag counts tenths of a minute for time lags: 1200 is 120 minutes, or 2 hours.
std::string MspdiLink(int PredecessorUID, int Type, long Lag, int LagFormat) {
    return "<PredecessorLink><PredecessorUID>" + std::to_string(PredecessorUID) + "</PredecessorUID><Type>" +
           std::to_string(Type) + "</Type><LinkLag>" + std::to_string(Lag) + "</LinkLag><LagFormat>" +
           std::to_string(LagFormat) + "</LagFormat></PredecessorLink>";
}

// Removing a path that was handed out but not written fails, and the result is ignored.
TTempFiles::~TTempFiles() {
    for (const std::string& F : FFiles)
        std::remove(F.c_str());
}

// The process ID keeps parallel runs apart. Within one process the same Name gives the same path,
// so a second Write replaces the first file.
std::string TTempFiles::Path(const std::string& Name) {
    const char* Dir = std::getenv("TMPDIR");
    std::string P = std::string(Dir && *Dir ? Dir : "/tmp") + "/kwg_formats_" + std::to_string(::getpid()) + "_" + Name;
    FFiles.push_back(P);
    return P;
}

std::string TTempFiles::Write(const std::string& Name, const std::string& Text) {
    std::string P = Path(Name);
    // Binary mode keeps line ends and byte order marks as given. The temporary stream closes at
    // the end of this statement, so the file is complete before its path is returned.
    std::ofstream(P, std::ios::binary) << Text;
    return P;
}

// Writes one line per task in the order of GtTaskRows, with one bracket per segment, so a split
// task shows two. A top-level task shows parent -1.
std::string Snapshot(TGtCustomModel* Model) {
    std::string S;
    for (const TGtTaskRow& R : GtTaskRows(Model)) {
        TGtTask* T = R.Task;
        S += std::to_string(T->ID()) + " '" + T->Text() + "' parent " + std::to_string(T->ParentID());
        for (int i = 0; i < T->Durations()->Count(); ++i) {
            const TGtDuration* D = T->Durations()->Items(i);
            S += " [" + kwg::DateTimeToStr(D->StartTime()) + " - " + kwg::DateTimeToStr(D->FinishTime()) + " " +
                 std::to_string(D->Hours()) + "h]";
        }
        if (T->Milestone())
            S += " milestone";
        S += " " + std::to_string(T->CompleteRate()) + "%\n";
    }
    TGtRelationships* Set = Model->Relationships();
    // Links keep the order of the model's list, so expected texts depend on that order as well.
    // The kind is the number behind the enum value.
    for (int i = 0; i < Set->Count(); ++i) {
        TGtRelationShip* L = Set->Items(i);
        S += "link " + std::to_string(L->Predecessor()->ID()) + " -> " + std::to_string(L->Successor()->ID()) +
             " kind " + std::to_string(L->DependType()) + " lag " + std::to_string(L->Interval()) + "\n";
    }
    return S;
}

std::string CalendarSnapshot(TGtCustomCalendar* Calendar) {
    const TGtCalendarData Data = GetCalendarData(*Calendar);
    auto Sections = [](const TGtWorkSections& List) {
        std::string S;
        for (const TGtWorkSection& W : List)
            S += " " + SectionText(W);
        return S;
    };
    std::string S;
    // Index 0 is Monday, so the printed numbers run from 1 for Monday to 7 for Sunday, unlike the
    // DayType numbers in StandardCalendar.
    for (int d = 0; d < 7; ++d) {
        const auto& Day = Data.WeekDays[static_cast<std::size_t>(d)];
        S += std::to_string(d + 1) + (Day.Working ? " work" + Sections(Day.Sections) : std::string(" rest")) + "\n";
    }
    for (const auto& H : Data.Holidays)
        S += "holiday " + CalendarDateText(H.Date) + " " + H.Name + "\n";
    for (const auto& D : Data.SpecialDays)
        S += "special " + CalendarDateText(D.Date) + Sections(D.Sections) + "\n";
    return S;
}

} // namespace formatstest

// Reading the planners' XML interchange format into a plan.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "formats/GtMspdi.h"
#include "rtl/SysUtils.h"

namespace {

using kwg::IntToStr;

// Turns the bytes of an interchange document into a TGtPlan. ReadMspdi parses the XML, checks the
// root, then fills the header, the calendar, the tasks and the links in that order. Small helpers
// find child elements by local name and convert their text, raising EGtFormatError with the place
// at fault. TCalendarReader resolves a calendar through its bases; ReadTask and ReadWork collect
// task rows and split work separately, and ReadMspdi joins the two by task UID. Rows must be
// sorted by ID before parents are worked out, and links wait until it is known which tasks stay.
const char* LocalName(const char* Name) {
    const char* Colon = std::strchr(Name, ':');
    return Colon ? Colon + 1 : Name;
}

// The prefix is ignored, so "p:Task" and "Task" both match "Task"; a document may bind the
// namespace to a prefix instead of making it the default.
bool Is(const pugi::xml_node& N, const char* Name) { return std::strcmp(LocalName(N.name()), Name) == 0; }

// A missing element comes back as a null node, which pugixml lets callers query like an empty one.
// Child calls can therefore be chained, and TextOf of a missing element is an empty string. If an
// element is repeated, the first one counts.
pugi::xml_node Child(const pugi::xml_node& N, const char* Name) {
    for (pugi::xml_node C = N.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_element && Is(C, Name))
            return C;
    return {};
}

// One element's text may arrive as several plain and CDATA nodes, so the parts are joined before
// trimming. Text inside nested elements is not included.
std::string TextOf(const pugi::xml_node& N) {
    std::string S;
    for (pugi::xml_node C = N.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_pcdata || C.type() == pugi::node_cdata)
            S += C.value();
    return kwg::Trim(S);
}

// Because this does not return, BoolOf can end with it and needs no value after it.
[[noreturn]] void Fail(const std::string& Where, const std::string& What) {
    throw EGtFormatError("MSPDI: " + Where + ": " + What);
}

int IntOf(const pugi::xml_node& N, const std::string& Where) {
    const std::string T = TextOf(N);
    int V = 0;
    if (!kwg::TryStrToInt(T, V))
        Fail(Where, std::string(LocalName(N.name())) + " '" + T + "' is not a whole number");
    return V;
}

double NumberOf(const pugi::xml_node& N, const std::string& Where) {
    const std::string T = TextOf(N);
    char* End = nullptr;
    double V = T.empty() ? 0 : std::strtod(T.c_str(), &End);
    // The empty test must come first: End is still null for an empty text, and *End would then be
    // read through it. For "12x" strtod stops at the x, so the text is refused; infinities and NaN
    // fail the last test.
    if (T.empty() || *End != '\0' || !std::isfinite(V))
        Fail(Where, std::string(LocalName(N.name())) + " '" + T + "' is not a number");
    return V;
}

bool BoolOf(const pugi::xml_node& N, const std::string& Where) {
    const std::string T = TextOf(N);
    if (T == "1" || kwg::SameText(T, "true"))
        return true;
    // Empty text is false, so a flag element that is absent reads as 0. The calendar code relies
    // on this when it passes the result of Child for DayWorking without checking it.
    if (T == "0" || kwg::SameText(T, "false") || T.empty())
        return false;
    Fail(Where, std::string(LocalName(N.name())) + " '" + T + "' is not 0 or 1");
}

TDateTime DateOfText(const std::string& Text, const std::string& Where, const char* What) {
    // Fractions of a second and a time-zone suffix are dropped: the plan is in local time.
    std::string T = Text;
    // "2024-03-04T08:00:00.000+01:00" is cut to "2024-03-04T08:00:00": the clock time stays as
    // written and is not shifted by the zone. The message below still quotes the full text.
    if (T.size() > 19 && T[10] == 'T')
        T.resize(19);
    TDateTime V = 0;
    if (!kwg::TryStrToDateTime(T, V))
        Fail(Where, std::string(What) + " '" + Text + "' is not a valid date");
    return V;
}

TDateTime DateOf(const pugi::xml_node& N, const std::string& Where) {
    return DateOfText(TextOf(N), Where, LocalName(N.name()));
}

// "08:00:00" as minutes after midnight; the seconds do not count.
int MinutesOf(const pugi::xml_node& N, const std::string& Where) {
    const std::string T = TextOf(N);
    int H = 0, M = 0, S = 0;
    // Two fields are enough, so "08:30" is accepted and gives 8 * 60 + 30 = 510. "24:00:00" is
    // refused because the hour ends at 23.
    if (std::sscanf(T.c_str(), "%2d:%2d:%2d", &H, &M, &S) < 2 || H < 0 || H > 23 || M < 0 || M > 59 || S < 0 ||
        S > 59)
        Fail(Where, std::string(LocalName(N.name())) + " '" + T + "' is not a time of day");
    return H * 60 + M;
}

// Duration and lag formats that count elapsed (calendar) time, and those that are percent.
bool ElapsedFormat(int F) {
    switch (F) {
    case 4: case 6: case 8: case 10: case 12: case 36: case 38: case 40: case 42: case 44:
        return true;
    }
    return false;
}
bool PercentFormat(int F) { return F == 19 || F == 20 || F == 51 || F == 52; }

// ---- calendars --------------------------------------------------------------------------

class TCalendarReader {
public:
    // Indexes the calendars by UID so that Read can follow base calendars wherever they stand in
    // the document. One without a UID cannot be found later and is left out; for a repeated UID
    // emplace keeps the first. The nodes are handles into the document and the warnings are held
    // by reference, so both must outlive the reader.
    TCalendarReader(const pugi::xml_node& Calendars, TGtWarnings& Warnings) : FWarnings(Warnings) {
        for (pugi::xml_node C = Calendars.first_child(); C; C = C.next_sibling())
            if (C.type() == pugi::node_element && Is(C, "Calendar"))
                if (pugi::xml_node U = Child(C, "UID"))
                    FByUID.emplace(IntOf(U, "calendar"), C);
    }

    pugi::xml_node Find(int UID) const {
        auto It = FByUID.find(UID);
        return It == FByUID.end() ? pugi::xml_node() : It->second;
    }

    // Builds a calendar in layers: the base calendar's data or a standard week, then this
    // calendar's own weekdays, then its dated days. A weekday it does not mention keeps what the
    // layer below gave it.
    TGtCalendarData Read(const pugi::xml_node& Cal, int Depth = 0) {
        const std::string Name = TextOf(Child(Cal, "Name"));
        const std::string Where = "calendar '" + Name + "'";
        TGtCalendarData Out;
        pugi::xml_node Base;
        if (pugi::xml_node B = Child(Cal, "BaseCalendarUID"))
            Base = Find(IntOf(B, Where));
        // A calendar may name itself as its base, or several may form a loop; the comparison and
        // the depth limit end the recursion, and the innermost call falls back to the standard
        // week. A base UID that matches no calendar takes the same path. Indexes 5 and 6, the
        // weekend, keep their TGtCalendarData defaults there.
        if (Base && Base != Cal && Depth < 16) {
            Out = Read(Base, Depth + 1);
        } else {
            // A weekday the calendar leaves out works the planners' standard day.
            for (int d = 0; d < 5; ++d)
                Out.WeekDays[static_cast<std::size_t>(d)] = {true, StandardDay()};
        }
        // Inherited and own dated days meet in one map keyed by whole day number. A date thus has
        // a single entry, and the lists rebuilt from the map below come out in date order.
        std::map<std::int64_t, TDay> Dated;
        for (const auto& H : Out.Holidays)
            Dated[kwg::Trunc(H.Date)] = {false, {}, H.Name};
        for (const auto& S : Out.SpecialDays)
            Dated[kwg::Trunc(S.Date)] = {true, S.Sections, {}};
        if (pugi::xml_node WeekDays = Child(Cal, "WeekDays")) {
            for (pugi::xml_node W = WeekDays.first_child(); W; W = W.next_sibling()) {
                if (W.type() != pugi::node_element || !Is(W, "WeekDay"))
                    continue;
                const int Type = IntOf(Child(W, "DayType"), Where);
                if (Type == 0) {
                    // A dated entry: a holiday or a special day over its time period.
                    ReadDated(W, Where, 1, Dated);
                    continue;
                }
                if (Type < 1 || Type > 7)
                    Fail(Where, "DayType " + IntToStr(Type) + " is no weekday");
                // The plan's week starts on Monday: type 1 (Sunday) gives 6, type 2 (Monday) gives
                // 0 and type 7 (Saturday) gives 5.
                const int Index = Type == 1 ? 6 : Type - 2; // 1 Sunday .. 7 Saturday
                auto& Day = Out.WeekDays[static_cast<std::size_t>(Index)];
                Day.Working = BoolOf(Child(W, "DayWorking"), Where);
                Day.Sections = Day.Working ? Sections(W, Where + ", " + WeekDayName(Index)) : TGtWorkSections{};
            }
        }
        if (pugi::xml_node Exceptions = Child(Cal, "Exceptions"))
            for (pugi::xml_node E = Exceptions.first_child(); E; E = E.next_sibling())
                if (E.type() == pugi::node_element && Is(E, "Exception"))
                    ReadException(E, Where, Dated);
        if (Child(Cal, "WorkWeeks"))
            FWarnings.push_back(Where + ": its alternative work weeks are not imported");
        // The inherited entries are already in Dated, so the lists are emptied first; otherwise
        // those days would appear twice. Names are carried over for holidays but not for special
        // days.
        Out.Holidays.clear();
        Out.SpecialDays.clear();
        for (const auto& [Day, D] : Dated) {
            if (D.Working)
                Out.SpecialDays.push_back({static_cast<TDateTime>(Day), D.Sections});
            else
                Out.Holidays.push_back({static_cast<TDateTime>(Day), D.Name});
        }
        // Rest days keep the sections of the first working day, as the default work time.
        const TGtWorkSections* Rest = nullptr;
        for (const auto& D : Out.WeekDays)
            if (D.Working && !D.Sections.empty() && !Rest)
                Rest = &D.Sections;
        for (auto& D : Out.WeekDays)
            if (!D.Working && Rest)
                D.Sections = *Rest;
        // Checked last, on the finished calendar with its rest days filled in. A base calendar has
        // passed the same check in its own Read call, so its errors are reported under its own
        // name.
        if (std::string Error = CalendarDataError(Out); !Error.empty())
            Fail(Where, Error);
        return Out;
    }

private:
    struct TDay {
        bool Working = false;
        TGtWorkSections Sections;
        std::string Name;
    };

    static TGtWorkSections StandardDay() { return {{8 * 60, 12 * 60}, {13 * 60, 17 * 60}}; }

    // The working times of a day, in order, touching ones merged down to the three a day has.
    TGtWorkSections Sections(const pugi::xml_node& Day, const std::string& Where) {
        pugi::xml_node Times = Child(Day, "WorkingTimes");
        // A working day that lists no times at all gets 08:00 to 12:00 and 13:00 to 17:00.
        if (!Times)
            return StandardDay();
        TGtWorkSections S;
        for (pugi::xml_node T = Times.first_child(); T; T = T.next_sibling()) {
            if (T.type() != pugi::node_element || !Is(T, "WorkingTime"))
                continue;
            pugi::xml_node From = Child(T, "FromTime"), To = Child(T, "ToTime");
            if (!From || !To)
                continue;
            const int F = MinutesOf(From, Where), E = MinutesOf(To, Where);
            // Tested ahead of the next check, which would also catch an end of 00:00 but would
            // call it an end before the start.
            if (E == 0)
                Fail(Where, "working time until midnight is not supported (a day's work ends by 23:59)");
            if (E <= F)
                Fail(Where, "a working time ends before it starts");
            S.push_back({F, E});
        }
        // In order of start, each time needs comparing only with the last one kept to find an
        // overlap or a touch.
        std::sort(S.begin(), S.end());
        TGtWorkSections Merged;
        for (const auto& P : S) {
            if (!Merged.empty() && P.From < Merged.back().To)
                Fail(Where, "working times overlap");
            // Merging starts only when there are more than three times. 08-10, 10-12, 13-15 and
            // 15-17 become 08-12 and 13-17, while 08-10 and 10-12 alone stay two sections.
            if (!Merged.empty() && P.From == Merged.back().To && S.size() > 3)
                Merged.back().To = P.To;
            else
                Merged.push_back(P);
        }
        if (Merged.size() > 3)
            Fail(Where, "more than three working times a day that do not touch");
        return Merged;
    }

    void AddDates(TDateTime From, TDateTime To, int Step, int Count, const TDay& Day, const std::string& Where,
                  std::map<std::int64_t, TDay>& Dated) {
        // Trunc drops the time of day and the last day is included, so a period from 1 May 00:00
        // to 1 May 23:59 is one day.
        std::int64_t First = kwg::Trunc(From), Last = kwg::Trunc(To);
        if (Step < 1)
            Step = 1;
        // A count of occurrences takes the place of the end date. From day 100 with Step 2 and
        // Count 3, Last is 100 + 2 * 2 = 104, giving days 100, 102 and 104.
        if (Count > 0)
            Last = First + static_cast<std::int64_t>(Count - 1) * Step;
        if (Last < First)
            Fail(Where, "its time period ends before it starts");
        // The dates come from the file, so this bounds the loop and the size of the map. The limit
        // is on steps, not on days: a longer Step may span a longer time.
        if ((Last - First) / Step > 36600)
            Fail(Where, "it covers more than a hundred years of days");
        for (std::int64_t D = First; D <= Last; D += Step) {
            auto It = Dated.find(D);
            // A holiday wins over a special day on the same date.
            if (It == Dated.end() || !Day.Working)
                Dated[D] = Day;
        }
    }

    // Serves both forms of dated day: a WeekDay of type 0, with a step of one day, and an
    // Exception with its own Period. An entry without a TimePeriod adds nothing.
    void ReadDated(const pugi::xml_node& W, const std::string& Where, int Step, std::map<std::int64_t, TDay>& Dated) {
        pugi::xml_node Period = Child(W, "TimePeriod");
        if (!Period)
            return;
        TDay Day;
        Day.Working = BoolOf(Child(W, "DayWorking"), Where);
        Day.Name = TextOf(Child(W, "Name"));
        const std::string Here = Where + (Day.Name.empty() ? std::string(", dated day") : ", '" + Day.Name + "'");
        if (Day.Working)
            Day.Sections = Sections(W, Here);
        int Count = 0;
        // Occurrences matters only when EnteredByOccurrences is true; otherwise Count stays 0 and
        // AddDates goes by the end date. ToDate is converted in both cases, so a bad one fails
        // even when the count decides.
        if (pugi::xml_node By = Child(W, "EnteredByOccurrences"); By && BoolOf(By, Here))
            if (pugi::xml_node O = Child(W, "Occurrences"))
                Count = IntOf(O, Here);
        AddDates(DateOf(Child(Period, "FromDate"), Here), DateOf(Child(Period, "ToDate"), Here), Step, Count, Day,
                 Here, Dated);
    }

    void ReadException(const pugi::xml_node& E, const std::string& Where, std::map<std::int64_t, TDay>& Dated) {
        // An exception without a Type is taken as daily. Other types leave a warning and the rest
        // of the calendar is still read.
        const int Type = Child(E, "Type") ? IntOf(Child(E, "Type"), Where) : 1;
        if (Type != 1) {
            FWarnings.push_back(Where + ": the recurring exception '" + TextOf(Child(E, "Name")) +
                                "' is not imported (only exceptions that repeat daily are)");
            return;
        }
        int Step = 1;
        if (pugi::xml_node P = Child(E, "Period"))
            Step = IntOf(P, Where);
        ReadDated(E, Where, Step, Dated);
    }

    std::unordered_map<int, pugi::xml_node> FByUID;
    TGtWarnings& FWarnings;
};

// ---- tasks ------------------------------------------------------------------------------

struct TRawLink {
    int PredecessorUID = 0;
    int Type = 1;
    double Lag = 0; // tenths of a minute, or tenths of a percent
    int LagFormat = 7;
};

// The defaults decide how sparse rows behave: without an ID a row sorts to the end, and without an
// OutlineLevel it is a top-level task. Name is kept beside Task because ReadMspdi moves Task into
// the plan before it words the link warnings.
struct TRow {
    int UID = -1;
    int ID = INT_MAX;
    int Level = 1;
    bool IsNull = false;
    std::string Name;
    TGtPlanTask Task;
    std::vector<TRawLink> Links;
};

// Baseline number 0 (the first, and the one a baseline without a number is) with its dates;
// other numbers are later re-plans that have no place here.
void ReadBaseline(const pugi::xml_node& B, const std::string& Where, TGtPlanTask& Task) {
    pugi::xml_node Number = Child(B, "Number");
    if (Number && IntOf(Number, Where) != 0)
        return;
    pugi::xml_node Start = Child(B, "Start"), Finish = Child(B, "Finish");
    // A baseline that lacks either date is ignored, not treated as an error.
    if (!Start || !Finish)
        return;
    TGtBaseline Value{DateOf(Start, Where), DateOf(Finish, Where), 0};
    if (Value.Finish < Value.Start)
        Fail(Where, "its baseline finishes before it starts");
    if (pugi::xml_node D = Child(B, "Duration")) {
        double Hours = 0;
        const std::string T = TextOf(D);
        if (!ParseXmlDuration(T, Hours) || Hours < 0)
            Fail(Where, "baseline Duration '" + T + "' is not a duration");
        // Baselines hold whole hours: "PT7H30M0S" is 7.5 and is rounded to 8. The upper bound
        // keeps a huge duration within the range of int.
        Value.Hours = static_cast<int>(std::lround(std::min(Hours, 2147483647.0)));
    }
    Task.Baseline = Value;
}

TRow ReadTask(const pugi::xml_node& N, std::size_t Number) {
    TRow R;
    std::string Where = "task number " + IntToStr(static_cast<std::int64_t>(Number));
    // The UID is looked up before the other elements so that their error messages can name the
    // task by it; until then the running number has to do.
    if (pugi::xml_node U = Child(N, "UID")) {
        R.UID = IntOf(U, Where);
        Where = "task UID " + IntToStr(R.UID);
        if (R.UID < 0)
            Fail(Where, "a UID is never negative");
    } else {
        Fail(Where, "it has no UID");
    }
    // Held back until the loop ends: whether the hours are elapsed depends on DurationFormat,
    // which may come before or after Duration.
    pugi::xml_node Duration;
    int DurationFormat = 7;
    for (pugi::xml_node C = N.first_child(); C; C = C.next_sibling()) {
        if (C.type() != pugi::node_element)
            continue;
        const char* Name = LocalName(C.name());
        if (!std::strcmp(Name, "ID"))
            R.ID = IntOf(C, Where);
        else if (!std::strcmp(Name, "Name"))
            R.Task.Name = TextOf(C);
        else if (!std::strcmp(Name, "IsNull"))
            R.IsNull = BoolOf(C, Where);
        else if (!std::strcmp(Name, "OutlineLevel"))
            R.Level = IntOf(C, Where);
        else if (!std::strcmp(Name, "Start"))
            R.Task.Start = DateOf(C, Where);
        else if (!std::strcmp(Name, "Finish"))
            R.Task.Finish = DateOf(C, Where);
        else if (!std::strcmp(Name, "Duration"))
            Duration = C;
        else if (!std::strcmp(Name, "DurationFormat"))
            DurationFormat = IntOf(C, Where);
        else if (!std::strcmp(Name, "Milestone"))
            R.Task.Milestone = BoolOf(C, Where);
        else if (!std::strcmp(Name, "PercentComplete"))
            R.Task.Complete = std::clamp(IntOf(C, Where), 0, 100);
        else if (!std::strcmp(Name, "Baseline"))
            ReadBaseline(C, Where, R.Task);
        else if (!std::strcmp(Name, "PredecessorLink")) {
            TRawLink L;
            pugi::xml_node P = Child(C, "PredecessorUID");
            if (!P)
                Fail(Where, "a PredecessorLink without PredecessorUID");
            L.PredecessorUID = IntOf(P, Where);
            if (pugi::xml_node T = Child(C, "Type"))
                L.Type = IntOf(T, Where);
            if (pugi::xml_node G = Child(C, "LinkLag"))
                L.Lag = NumberOf(G, Where);
            if (pugi::xml_node F = Child(C, "LagFormat"))
                L.LagFormat = IntOf(F, Where);
            R.Links.push_back(L);
        }
    }
    if (Duration) {
        double Hours = 0;
        const std::string T = TextOf(Duration);
        if (!ParseXmlDuration(T, Hours))
            Fail(Where, "Duration '" + T + "' is not a duration");
        R.Task.Hours = Hours;
        R.Task.Elapsed = ElapsedFormat(DurationFormat);
    }
    // The UID identifies the task in the plan, since links and assignments refer to it. The
    // document's ID serves only to order the rows.
    R.Task.ID = R.UID;
    R.Name = R.Task.Name;
    return R;
}

// The work of each task's assignments as periods: a split shows as gaps between them.
struct TWork {
    std::vector<TGtPlanSegment> Periods, Gaps;
};

// Keyed by task UID. Several assignments of one task add to the same lists, in document order and
// without sorting.
std::unordered_map<int, TWork> ReadWork(const pugi::xml_node& Assignments) {
    std::unordered_map<int, TWork> Work;
    for (pugi::xml_node A = Assignments.first_child(); A; A = A.next_sibling()) {
        if (A.type() != pugi::node_element || !Is(A, "Assignment"))
            continue;
        pugi::xml_node T = Child(A, "TaskUID");
        if (!T)
            continue;
        const int Task = IntOf(T, "assignment");
        const std::string Where = "assignment of task UID " + IntToStr(Task);
        for (pugi::xml_node D = A.first_child(); D; D = D.next_sibling()) {
            if (D.type() != pugi::node_element || !Is(D, "TimephasedData"))
                continue;
            pugi::xml_node Type = Child(D, "Type");
            const int Kind = Type ? IntOf(Type, Where) : 1;
            if (Kind != 1 && Kind != 2) // remaining and actual work
                continue;
            double Hours = 0;
            const std::string V = TextOf(Child(D, "Value"));
            if (!ParseXmlDuration(V, Hours))
                Fail(Where, "timephased Value '" + V + "' is not a duration");
            // The value decides the list: "PT4H0M0S" is a working period, "PT0H0M0S" a gap.
            TGtPlanSegment Period{DateOf(Child(D, "Start"), Where), DateOf(Child(D, "Finish"), Where), Hours};
            (Hours > 0 ? Work[Task].Periods : Work[Task].Gaps).push_back(Period);
        }
    }
    return Work;
}

// A type outside 0 to 3 falls back to ndFS, as does type 1, the default of a link without a Type.
TGtTaskDependency KindOf(int Type) {
    switch (Type) {
    case 0: return ndFF;
    case 2: return ndSF;
    case 3: return ndSS;
    default: return ndFS;
    }
}

} // namespace

// Reads one number and unit at a time and adds them up as hours: "PT8H30M0S" is 8 + 30 / 60 + 0 =
// 8.5, and "P1DT2H" is 24 + 2 = 26. Hours is set only on success, so a caller's value survives a
// refused text.
bool ParseXmlDuration(std::string_view Text, double& Hours) {
    std::size_t i = 0;
    bool Negative = false;
    if (i < Text.size() && Text[i] == '-') {
        Negative = true;
        ++i;
    }
    if (i >= Text.size() || Text[i++] != 'P')
        return false;
    double Total = 0;
    bool InTime = false, Any = false;
    while (i < Text.size()) {
        if (Text[i] == 'T') {
            if (InTime)
                return false;
            InTime = true;
            ++i;
            continue;
        }
        std::size_t Start = i;
        while (i < Text.size() && (std::isdigit(static_cast<unsigned char>(Text[i])) || Text[i] == '.'))
            ++i;
        if (i == Start || i >= Text.size())
            return false;
        const std::string Number(Text.substr(Start, i - Start));
        char* End = nullptr;
        const double V = std::strtod(Number.c_str(), &End);
        // The scan above accepts any run of digits and dots; strtod stops early in "1.2.3", and
        // the leftover refuses it.
        if (*End != '\0')
            return false;
        const char Unit = Text[i++];
        // The T changes what a letter means: M after it is minutes, M before it would be months
        // and is refused. A day here is 24 hours, not a working day.
        if (!InTime && Unit == 'D')
            Total += V * 24;
        else if (InTime && Unit == 'H')
            Total += V;
        else if (InTime && Unit == 'M')
            Total += V / 60;
        else if (InTime && Unit == 'S')
            Total += V / 3600;
        else
            return false; // years, months and weeks have no fixed length
        Any = true;
    }
    // "P" and "PT" pass the loop without naming an amount and are refused here.
    if (!Any || !std::isfinite(Total))
        return false;
    Hours = Negative ? -Total : Total;
    return true;
}

bool LooksLikeMspdi(std::string_view Head) {
    // UTF-16 and UTF-32 documents start with a byte-order mark; the project file never does.
    if (Head.size() >= 2 && ((Head[0] == '\xFF' && Head[1] == '\xFE') || (Head[0] == '\xFE' && Head[1] == '\xFF')))
        return true;
    // A plain byte search works for UTF-8 and similar text. In UTF-16 each letter of the namespace
    // takes two bytes and would not match, so the byte-order mark decides above; ReadMspdi checks
    // the root element afterwards.
    return Head.find(MspdiNamespace) != std::string_view::npos;
}

// Bytes is taken by value because the in-place parser rewrites the buffer and the nodes may point
// into it. The buffer must stay unchanged for as long as Doc is used; the parameter outlives Doc.
TGtPlan ReadMspdi(std::string Bytes) {
    pugi::xml_document Doc;
    pugi::xml_parse_result Parsed =
        Doc.load_buffer_inplace(Bytes.data(), Bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!Parsed) {
        std::string Where = "at byte " + IntToStr(static_cast<std::int64_t>(Parsed.offset) + 1);
        throw EGtFormatError("MSPDI: the document is not well-formed XML " + Where + ": " + Parsed.description());
    }
    pugi::xml_node Root = Doc.document_element();
    bool Namespaced = false;
    // The namespace may be the default or bound to a prefix, so any attribute starting with xmlns
    // counts. It has to be declared on the root itself.
    for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute())
        if (std::strncmp(A.name(), "xmlns", 5) == 0 && std::strcmp(A.value(), MspdiNamespace) == 0)
            Namespaced = true;
    if (!Root || !Is(Root, "Project") || !Namespaced)
        throw EGtFormatError(std::string("MSPDI: the root element is not Project in the namespace ") + MspdiNamespace);

    TGtPlan Plan;
    TGtPlanHeader& H = Plan.Header;
    H.Name = TextOf(Child(Root, "Title"));
    if (H.Name.empty())
        H.Name = TextOf(Child(Root, "Name"));
    H.Author = TextOf(Child(Root, "Author"));
    H.Company = TextOf(Child(Root, "Company"));
    // A date that is absent or empty leaves its field as it was; one with unreadable text stops
    // the import.
    for (auto [Name, Field] : {std::pair{"CreationDate", &H.CreationDate}, std::pair{"LastSaved", &H.LastSaved},
                               std::pair{"StartDate", &H.StartDate}, std::pair{"FinishDate", &H.FinishDate}})
        if (pugi::xml_node N = Child(Root, Name); N && !TextOf(N).empty())
            *Field = DateOf(N, "project");

    TCalendarReader Calendars(Child(Root, "Calendars"), Plan.Warnings);
    pugi::xml_node Cal;
    if (pugi::xml_node U = Child(Root, "CalendarUID"))
        Cal = Calendars.Find(IntOf(U, "project"));
    // Without a usable CalendarUID the first calendar marked as a base calendar is taken. If there
    // is none either, Plan.Calendar is not assigned.
    if (!Cal)
        for (pugi::xml_node C = Child(Root, "Calendars").first_child(); C && !Cal; C = C.next_sibling())
            if (C.type() == pugi::node_element && Is(C, "Calendar") && Child(C, "IsBaseCalendar") &&
                BoolOf(Child(C, "IsBaseCalendar"), "calendar"))
                Cal = C;
    if (Cal)
        Plan.Calendar = Calendars.Read(Cal);

    std::vector<TRow> Rows;
    std::size_t Number = 0;
    for (pugi::xml_node T = Child(Root, "Tasks").first_child(); T; T = T.next_sibling())
        if (T.type() == pugi::node_element && Is(T, "Task"))
            Rows.push_back(ReadTask(T, ++Number));
    // The outline is rebuilt from row order, so a parent must come before its children even if the
    // document lists them otherwise. The sort is stable, so rows with equal or missing IDs keep
    // their document order.
    std::stable_sort(Rows.begin(), Rows.end(), [](const TRow& A, const TRow& B) { return A.ID < B.ID; });

    auto Work = ReadWork(Child(Root, "Assignments"));
    std::unordered_set<int> UIDs;
    std::vector<std::pair<int, std::size_t>> Open; // outline level and plan index of the ancestors
    Plan.Tasks.reserve(Rows.size());
    const TDateTime ProjectStart = H.StartDate.value_or(0);
    for (TRow& R : Rows) {
        // Tested before any row is skipped, so the UIDs of null rows count as well. Unique UIDs
        // also mean that each entry in Work is moved out at most once below.
        if (!UIDs.insert(R.UID).second)
            throw EGtFormatError("MSPDI: task UID " + IntToStr(R.UID) + " appears twice");
        if (R.UID == 0 || R.IsNull)
            continue;
        // Open is the chain of ancestors. For levels 1, 2, 3, 2 the fourth row removes the entries
        // of level 3 and 2, and its parent is the first row. A jump from 1 to 3 simply makes the
        // level 1 row the parent.
        while (!Open.empty() && Open.back().first >= R.Level)
            Open.pop_back();
        R.Task.Parent = Open.empty() ? -1 : static_cast<int>(Open.back().second);
        if (!R.Task.Start)
            R.Task.Start = ProjectStart;
        if (auto It = Work.find(R.UID); It != Work.end()) {
            R.Task.Segments = std::move(It->second.Periods);
            R.Task.Gaps = std::move(It->second.Gaps);
        }
        // The size before push_back is the index this task is about to get.
        Open.emplace_back(R.Level, Plan.Tasks.size());
        Plan.Tasks.push_back(std::move(R.Task));
    }
    // Links only between the tasks kept: not the project summary, not null rows.
    std::unordered_set<int> Kept;
    for (const TGtPlanTask& T : Plan.Tasks)
        Kept.insert(T.ID);
    for (const TRow& R : Rows) {
        // A skipped row's own links go without a warning; a kept task whose predecessor was
        // skipped or is missing gets one.
        if (!Kept.count(R.UID))
            continue;
        for (const TRawLink& L : R.Links) {
            if (!Kept.count(L.PredecessorUID)) {
                Plan.Warnings.push_back("task " + IntToStr(R.UID) + " '" + R.Name + "': its link from task UID " +
                                        IntToStr(L.PredecessorUID) + " names no task and is skipped");
                continue;
            }
            TGtPlanLink Link;
            Link.Predecessor = L.PredecessorUID;
            Link.Successor = R.UID;
            Link.Kind = KindOf(L.Type);
            // A lag of 500 in a percent format is 50 percent. Otherwise tenths of a minute become
            // hours: 4800 / 600 = 8.
            if (PercentFormat(L.LagFormat)) {
                Link.LagKind = TGtPlanLink::lgPercent;
                Link.Lag = L.Lag / 10;
            } else {
                Link.LagKind = ElapsedFormat(L.LagFormat) ? TGtPlanLink::lgElapsed : TGtPlanLink::lgWorking;
                Link.Lag = L.Lag / 600;
            }
            Plan.Links.push_back(Link);
        }
    }
    // A cycle can be seen only once the list of links is complete, so this comes last.
    CheckLinkCycles(Plan, "MSPDI");
    return Plan;
}

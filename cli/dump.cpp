// kwgantt dump FILE [--workdays ...] [--sections ...]
// Opens a project (or an MSPDI or CSV file) as the workbench does and prints it as one JSON
// object.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/JsonWriter.h"
#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"
#include "chart/GtViewFields.h"
#include "model/GtSlack.h"
#include "rtl/Parallel.h"
#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

const char* const DumpUsage =
    "usage: kwgantt dump FILE [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n"
    "FILE is a project file (.xmlprj), an MSPDI document (.xml) or a CSV task list (.csv).\n"
    "The dates use the file's own calendar; --workdays and --sections replace its week\n"
    "  (its holidays and special days stay)\n";

void Moment(TJsonWriter& J, const char* Name, TDateTime Value) { J.Field(Name, DateTimeToISO(Value)); }

void ColorVisible(TJsonWriter& J, const char* Name, TGtColorVisible* Value) {
    J.Key(Name);
    J.BeginObject();
    J.Field("color", Value->Color());
    J.Field("visible", Value->Visible());
    J.EndObject();
}

void Task(TJsonWriter& J, TGtTask* T, const TGtSlackAnalysis& Slack) {
    J.BeginObject();
    J.Field("id", T->ID());
    J.Field("name", T->Text());
    J.Field("parent", T->ParentID());
    J.Field("expanded", T->Expanded());
    J.Field("milestone", T->Milestone());
    J.Field("completeRate", T->CompleteRate());
    Moment(J, "start", T->StartTime());
    Moment(J, "finish", T->FinishTime());
    J.Field("hours", T->TotalHours());
    J.Key("segments");
    J.BeginArray();
    TGtDurations* List = T->Durations();
    for (int i = 0, n = List->Count(); i < n; ++i) {
        TGtDuration* D = List->Items(i);
        J.BeginObject();
        Moment(J, "start", D->StartTime());
        Moment(J, "finish", D->FinishTime());
        J.Field("hours", D->Hours());
        J.EndObject();
    }
    J.EndArray();
    if (const TGtBaseline* B = T->Baseline()) {
        J.Key("baseline");
        J.BeginObject();
        Moment(J, "start", B->Start);
        Moment(J, "finish", B->Finish);
        J.Field("hours", B->Hours);
        J.EndObject();
    }
    const TGtTaskSlack* S = Slack.Of(T);
    J.Field("totalSlack", S ? S->Total : 0);
    J.Field("freeSlack", S ? S->Free : 0);
    J.Field("critical", S ? S->Critical() : false);
    J.EndObject();
}

// The tasks as runs of array elements ("{...},{...}"), in pre-order. A large project is
// written by several threads, each a run of the list into a text of its own: the model is
// only read, and nothing changes it meanwhile.
std::vector<std::string> TaskRuns(const std::vector<TGtTask*>& List, const TGtSlackAnalysis& Slack) {
    const std::size_t Threads = PartsFor(List.size(), 10000);
    std::vector<std::string> Runs(Threads);
    auto Write = [&](std::size_t Run) {
        const std::size_t From = List.size() * Run / Threads, To = List.size() * (Run + 1) / Threads;
        std::string& Text = Runs[Run];
        Text.reserve((To - From) * 400);
        TJsonWriter W(Text);
        W.BeginArray();
        for (std::size_t i = From; i < To; ++i)
            Task(W, List[i], Slack);
        W.EndArray();
        // The brackets go; the runs are joined by commas when written.
        Text.pop_back();
        Text.erase(0, 1);
    };
    RunParts(Threads, Write);
    return Runs;
}

void Relationships(TJsonWriter& J, TGtCustomModel* M) {
    TGtRelationships* Set = M->Relationships();
    J.BeginArray();
    for (int i = 0, n = Set->Count(); i < n; ++i) {
        TGtRelationShip* R = Set->Items(i);
        J.BeginObject();
        J.Field("predecessor", R->Predecessor()->ID());
        J.Field("successor", R->Successor()->ID());
        J.Field("kind", static_cast<int>(R->DependType()));
        J.Field("interval", R->Interval());
        J.EndObject();
    }
    J.EndArray();
}

void Sections(TJsonWriter& J, const TGtWorkSections& List) {
    J.Key("sections");
    J.BeginArray();
    for (const TGtWorkSection& S : List) {
        J.BeginArray();
        J.String(ClockText(S.From));
        J.String(ClockText(S.To));
        J.EndArray();
    }
    J.EndArray();
}

// The calendar the dates were computed on; a rest day shows no sections, as a file has none.
void Calendar(TJsonWriter& J, const TGtCalendarData& C) {
    J.BeginObject();
    J.Key("weekDays");
    J.BeginArray();
    for (int d = 0; d < 7; ++d) {
        const TGtWeekDaySetting& W = C.WeekDays[static_cast<size_t>(d)];
        J.BeginObject();
        J.Field("day", d + 1);
        J.Field("working", W.Working);
        Sections(J, W.Working ? W.Sections : TGtWorkSections{});
        J.EndObject();
    }
    J.EndArray();
    J.Key("holidays");
    J.BeginArray();
    for (const TGtHolidaySetting& H : C.Holidays) {
        J.BeginObject();
        J.Field("date", CalendarDateText(H.Date));
        J.Field("name", H.Name);
        J.EndObject();
    }
    J.EndArray();
    J.Key("specialDays");
    J.BeginArray();
    for (const TGtSpecialDaySetting& S : C.SpecialDays) {
        J.BeginObject();
        J.Field("date", CalendarDateText(S.Date));
        Sections(J, S.Sections);
        J.EndObject();
    }
    J.EndArray();
    J.EndObject();
}

void View(TJsonWriter& J, TGtChartView* G) {
    J.BeginObject();
    for (const TGtViewField& f : GtViewFields()) {
        switch (f.Kind) {
        case vfInteger:
        case vfTaskID:
            J.Field(f.JsonName, f.GetInteger(*G));
            break;
        case vfColorVisible:
            ColorVisible(J, f.JsonName, f.Object(*G));
            break;
        case vfDateTime:
            Moment(J, f.JsonName, f.GetDate(*G));
            break;
        }
    }
    J.EndObject();
}

int DumpBody(TProjectArgs& Args, TGtProjectSession& Session) {
    OpenAnyProject(Session, ProjectFile(Args));
    // The file's text and tree are not needed once the project is read: the output of a large
    // project would otherwise be formatted beside them.
    Session.Document()->Clear();

    TGtCustomModel* M = Session.Model();
    const TGtSlackAnalysis& Slack = M->SlackAnalysis();
    const std::vector<std::string> Runs = TaskRuns(GtTasksInPreOrder(M), Slack);
    // Everything but the tasks, which are written into the gap left in the array.
    std::string Out;
    Out.reserve(static_cast<std::size_t>(M->Relationships()->Count()) * 80 + 4096);
    TJsonWriter J(Out);
    TGtProject* P = Session.Adapter()->Project();
    J.BeginObject();
    J.Key("project");
    J.BeginObject();
    J.Field("name", P->ProjectName());
    J.Field("author", P->Author());
    J.Field("company", P->Company());
    Moment(J, "creationDate", P->CreationDate());
    Moment(J, "lastSaved", P->LastSaved());
    Moment(J, "startDate", P->StartDate());
    Moment(J, "finishDate", P->FinishDate());
    J.EndObject();
    J.Field("nextId", M->PeekNextID());
    J.Key("tasks");
    J.BeginArray();
    const std::size_t Gap = Out.size();
    J.EndArray();
    J.Key("relationships");
    Relationships(J, M);
    J.Key("view");
    View(J, Session.Gantt());
    J.Key("calendar");
    Calendar(J, GetCalendarData(*Session.Calendar()));
    J.EndObject();
    Out += '\n';
    bool Written = WriteStdout(std::string_view(Out).substr(0, Gap));
    bool First = true;
    for (const std::string& Run : Runs) {
        if (Run.empty())
            continue;
        Written = Written && (First || WriteStdout(",")) && WriteStdout(Run);
        First = false;
    }
    if (!Written || !WriteStdout(std::string_view(Out).substr(Gap)))
        throw EInOutError("Cannot write the output.");
    return 0;
}

} // namespace

int DumpCommand(int argc, char** argv) { RunProjectCommand(argc, argv, DumpUsage, {}, DumpBody); }

} // namespace kwg::cli

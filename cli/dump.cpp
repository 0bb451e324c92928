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

void Moment(TJsonWriter& J, const char* Name, TDateTime Value) {
    J.Key(Name);
    J.DateTime(Value);
}

// Writes a nested object rather than a bare value, so color and visibility stay together under the
// one key Name.
void ColorVisible(TJsonWriter& J, const char* Name, TGtColorVisible* Value) {
    J.Key(Name);
    J.BeginObject();
    J.Field("color", Value->Color());
    J.Field("visible", Value->Visible());
    J.EndObject();
}

// Writes one task as a complete object, so the caller only has to have an array open. S may be
// null; the slack fields are written all the same.
void Task(TJsonWriter& J, TGtTask* T, const TGtTaskSlack* S) {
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
    // A task's work is a list of stretches, each with its own start, finish and hours; a task
    // without durations gets an empty array, not a missing key.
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
    // The key is left out altogether when the task has no baseline, so a reader of the JSON has to
    // test for its presence.
    if (const TGtBaseline* B = T->Baseline()) {
        J.Key("baseline");
        J.BeginObject();
        Moment(J, "start", B->Start);
        Moment(J, "finish", B->Finish);
        J.Field("hours", B->Hours);
        J.EndObject();
    }
    // Without a slack entry the task shows 0, 0 and false, which keeps the set of keys the same
    // for tasks with and without one.
    J.Field("totalSlack", S ? S->Total : 0);
    J.Field("freeSlack", S ? S->Free : 0);
    J.Field("critical", S ? S->Critical() : false);
    J.EndObject();
}

// Both ends are given by task id, matching the "id" of the tasks array. The kind goes out as the
// enumerator's number, so renumbering that enum would change the output format.
void Relationship(TJsonWriter& J, const TGtRelationShip* R) {
    J.BeginObject();
    J.Field("predecessor", R->Predecessor()->ID());
    J.Field("successor", R->Successor()->ID());
    J.Field("kind", static_cast<int>(R->DependType()));
    J.Field("interval", R->Interval());
    J.EndObject();
}

// Writes the key as well as the value, so it must be called inside an open object. Each section
// becomes a two-element array, start then end; an empty list gives an empty array.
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
        // The array index counts from 0 but the output counts from 1: WeekDays[0] is day 1 and
        // WeekDays[6] is day 7.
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

// The table from GtViewFields decides the names and their order, and Kind picks the accessor to
// call. A field whose kind has no case here is skipped without an error, so a new kind needs a
// case of its own.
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

// Elements of the two long arrays per piece of output: a piece is formatted on a thread of its
// own and written as soon as the pieces before it are.
constexpr std::size_t kTasksPerPiece = 2048;
constexpr std::size_t kLinksPerPiece = 8192;

// Division rounded up: with 2048 per piece, 2048 elements give 1 piece, 2049 give 2, and 0 give
// none.
std::size_t PiecesOf(std::size_t Count, std::size_t PerPiece) { return (Count + PerPiece - 1) / PerPiece; }

// Builds the whole document with its two long arrays empty, cuts it at those arrays, and then has
// the elements formatted in pieces that are written between the cuts.
int DumpBody(TProjectArgs& Args, TGtProjectSession& Session) {
    OpenAnyProject(Session, ProjectFile(Args));
    // The file's tree is not needed once the project is read: the output of a large project
    // would otherwise be formatted beside it.
    Session.Document()->Clear();

    TGtCustomModel* M = Session.Model();
    const TGtSlackAnalysis& Slack = M->SlackAnalysis();
    // The analysis walked the tasks in pre-order, the order they are written in.
    const std::vector<TGtTask*>& Tasks = Slack.Tasks();
    TGtRelationships* Set = M->Relationships();
    const std::size_t LinkCount = static_cast<std::size_t>(Set->Count());

    // Everything but the elements of the two long arrays, cut where those go.
    std::string Out;
    // The gap offsets below are read from Out.size() while J is still in use, so they hold only as
    // long as J puts its text straight into Out.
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
    // Taken between BeginArray and EndArray, so the task pieces land inside the brackets. With no
    // tasks nothing is inserted and the array simply stays empty.
    const std::size_t TasksGap = Out.size();
    J.EndArray();
    J.Key("relationships");
    J.BeginArray();
    const std::size_t LinksGap = Out.size();
    J.EndArray();
    J.Key("view");
    View(J, Session.Gantt());
    J.Key("calendar");
    Calendar(J, GetCalendarData(*Session.Calendar()));
    J.EndObject();
    // Added before the cut, so the final line break travels with Fixed[2].
    Out += '\n';
    const std::string Fixed[3] = {Out.substr(0, TasksGap), Out.substr(TasksGap, LinksGap - TasksGap),
                                  Out.substr(LinksGap)};

    // Pieces: Fixed[0], the tasks, Fixed[1], the relationships, Fixed[2]. The model is only
    // read meanwhile, and nothing changes it.
    const std::size_t TaskPieces = PiecesOf(Tasks.size(), kTasksPerPiece);
    const std::size_t LinkPieces = PiecesOf(LinkCount, kLinksPerPiece);
    // Turns a piece number into its text. With 5000 tasks and 10000 relationships there are 3 task
    // and 2 link pieces: 0 is Fixed[0], 1 to 3 are tasks, 4 is Fixed[1], 5 and 6 are
    // relationships, 7 is Fixed[2]. Calls run on several threads at once, so it may change nothing
    // but Text.
    auto Format = [&](std::size_t i, std::string& Text) {
        if (i == 0 || i == TaskPieces + 1 || i == TaskPieces + LinkPieces + 2) {
            Text = Fixed[i == 0 ? 0 : i == TaskPieces + 1 ? 1 : 2];
            return;
        }
        TJsonWriter W(Text);
        if (i <= TaskPieces) {
            const std::size_t From = (i - 1) * kTasksPerPiece, To = std::min(Tasks.size(), From + kTasksPerPiece);
            // Each piece has a fresh writer that knows nothing of the elements before it; the
            // argument tells it whether its first element follows another one.
            W.ContinueArray(From > 0);
            for (std::size_t t = From; t < To; ++t)
                Task(W, Tasks[t], Slack.At(t));
            return;
        }
        // Skips the task pieces and the first two fixed ones. In the example above, piece 5 starts
        // at 0 and piece 6 covers 8192 up to 10000, where min cuts off the short last piece.
        const std::size_t From = (i - TaskPieces - 2) * kLinksPerPiece, To = std::min(LinkCount, From + kLinksPerPiece);
        W.ContinueArray(From > 0);
        for (std::size_t r = From; r < To; ++r)
            Relationship(W, Set->Items(static_cast<int>(r)));
    };
    const std::size_t Pieces = TaskPieces + LinkPieces + 3;
    // Capped at the number of pieces, since a further thread would have nothing to format.
    const std::size_t Threads = std::min<std::size_t>(PartsFor(Tasks.size() + LinkCount, 20000), Pieces);
    if (!FormatInOrder(Pieces, Threads, Format, [](const std::string& Text) { return WriteStdout(Text); }))
        throw EInOutError("Cannot write the output.");
    return 0;
}

} // namespace

// No return statement is needed: RunProjectCommand never returns and ends the process with the
// status DumpBody gives.
int DumpCommand(int argc, char** argv) { RunProjectCommand(argc, argv, DumpUsage, {}, DumpBody); }

} // namespace kwg::cli

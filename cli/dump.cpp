// kwgantt dump FILE.xmlprj [--workdays ...] [--sections ...]
// Opens a project as the workbench does and prints it as one JSON object.
#include <vector>

#include "cli/JsonWriter.h"
#include "cli/ProjectCommand.h"
#include "cli/ProjectCommands.h"
#include "rtl/SysUtils.h"

namespace kwg::cli {

namespace {

const char* const DumpUsage =
    "usage: kwgantt dump FILE.xmlprj [--workdays mon,tue,...] [--sections HH:MM-HH:MM[,...]]\n";

// DateTimeToISO's text, without a formatted print per moment: a large project has a million.
void Moment(TJsonWriter& J, const char* Name, TDateTime Value) {
    const TDateParts P = DecodeDateTime(Value);
    if (P.Year < 0 || P.Year > 9999) {
        J.Field(Name, DateTimeToISO(Value));
        return;
    }
    char B[23];
    auto Put = [&](int At, int Digits, int V) {
        for (int i = At + Digits - 1; i >= At; --i, V /= 10)
            B[i] = static_cast<char>('0' + V % 10);
    };
    Put(0, 4, P.Year);
    B[4] = '-';
    Put(5, 2, P.Month);
    B[7] = '-';
    Put(8, 2, P.Day);
    B[10] = 'T';
    Put(11, 2, P.Hour);
    B[13] = ':';
    Put(14, 2, P.Minute);
    B[16] = ':';
    Put(17, 2, P.Second);
    B[19] = '.';
    Put(20, 3, P.MilliSecond);
    J.Field(Name, std::string_view(B, sizeof B));
}

void ColorVisible(TJsonWriter& J, const char* Name, TGtColorVisible* Value) {
    J.Key(Name);
    J.BeginObject();
    J.Field("color", Value->Color());
    J.Field("visible", Value->Visible());
    J.EndObject();
}

void Task(TJsonWriter& J, TGtTask* T) {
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
    J.EndObject();
}

// Pre-order with an explicit stack: the tree may be as deep as it has tasks.
void Tasks(TJsonWriter& J, TGtCustomModel* M) {
    struct TFrame {
        TGtTask* Parent;
        int Next;
    };
    std::vector<TFrame> Stack;
    J.BeginArray();
    for (int i = 0, n = M->Count(); i < n; ++i) {
        TGtTask* Top = M->Tasks(i);
        Task(J, Top);
        Stack.push_back({Top, 0});
        while (!Stack.empty()) {
            TFrame& F = Stack.back();
            if (F.Next >= F.Parent->ChildCount()) {
                Stack.pop_back();
                continue;
            }
            TGtTask* Child = F.Parent->Child(F.Next++);
            Task(J, Child);
            Stack.push_back({Child, 0});
        }
    }
    J.EndArray();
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

void View(TJsonWriter& J, TCustomGantt* G) {
    TGtOptions* O = G->Options();
    TGtTimeline* L = G->Timeline();
    J.BeginObject();
    J.Field("viewType", static_cast<int>(G->ViewZoom()));
    J.Field("workAreaColor", O->Background());
    ColorVisible(J, "timeout", L->Timeout());
    ColorVisible(J, "boundary", L->BoundaryLine());
    ColorVisible(J, "todayline", L->TodayLine());
    ColorVisible(J, "projectLine", O->ProjectDateLine());
    J.Field("unitWidth", L->UnitWidth());
    J.Field("style", static_cast<int>(O->TaskPaintStyle()));
    J.Field("defaultColor", O->TaskDefaultColor());
    J.Field("startColor", O->TaskStartColor());
    J.Field("endColor", O->TaskEndColor());
    J.Field("textAlign", static_cast<int>(O->TaskTextAlign()));
    J.Field("taskHeight", O->TaskBarHeight());
    Moment(J, "startDate", L->StartDate());
    J.Field("selected", G->Selected() ? G->Selected()->ID() : -1);
    J.Field("taskDependency", static_cast<int>(G->TaskDependency()));
    J.EndObject();
}

int DumpBody(TProjectArgs& Args, TGtProjectSession& Session) {
    if (Args.Files.size() != 1)
        throw EUsage(Args.Files.empty() ? "missing project file" : "more than one project file");
    Session.Open(Args.Files[0]);

    std::string Out;
    TJsonWriter J(Out);
    TGtProject* P = Session.Adapter()->Project();
    TGtCustomModel* M = Session.Model();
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
    // NextID hands the identifier out; give it back at once.
    int NextID = M->NextID();
    M->SetNextID(NextID);
    J.Field("nextId", NextID);
    J.Key("tasks");
    Tasks(J, M);
    J.Key("relationships");
    Relationships(J, M);
    J.Key("view");
    View(J, Session.Gantt());
    J.EndObject();
    Out += '\n';
    if (!WriteStdout(Out))
        throw EInOutError("Cannot write the output.");
    return 0;
}

} // namespace

int DumpCommand(int argc, char** argv) { RunProjectCommand(argc, argv, DumpUsage, {}, DumpBody); }

} // namespace kwg::cli

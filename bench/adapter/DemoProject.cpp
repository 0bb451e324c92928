/*
 * Fills a session with a small fixed project, an office move in March 2027. TDemoBuilder wraps the
 * model calls that make summaries, tasks, milestones and links, and GenerateDemoProject runs them
 * in order: parents before children, tasks before the links between them. The view and the project
 * header are set after the update has closed, because the header takes its dates from the finished
 * tasks. No clock and no random number is used, so the input is the same on each run.
 */
#include <initializer_list>
#include <utility>

#include "bench/adapter/GenProject.h"

namespace {

struct TDemoBuilder {
    TGtCustomModel* Model;

    static TDateTime At(int Month, int Day, int Hour) { return kwg::EncodeDateTime(2027, Month, Day, Hour, 0, 0, 0); }

    // A null parent makes a top-level summary. The single hour gives it a place until its children
    // set its span.
    TGtTask* Summary(TGtTask* Parent, const char* Name, TDateTime Start) {
        TGtTask* T = Parent ? Model->AddChildTask(Parent) : Model->AddTask();
        T->SetText(Name);
        T->Durations()->First()->SetStartAndHours(1, Start);
        return T;
    }

    // Segments as (start, working hours); the first one replaces the task's initial segment.
    TGtTask* Task(TGtTask* Parent, const char* Name, std::initializer_list<std::pair<TDateTime, int>> Segments,
                  int CompleteRate) {
        TGtTask* T = Model->AddChildTask(Parent);
        T->SetText(Name);
        bool First = true;
        // The first entry reuses the segment a new task already has, and later ones are added.
        // "Floor plan" gets 16 hours from 4 March in the first and 8 hours from 10 March in a
        // second. An empty list would leave the initial segment as it was.
        for (auto [Start, Hours] : Segments) {
            (First ? T->Durations()->First() : T->Durations()->Add())->SetStartAndHours(Hours, Start);
            First = false;
        }
        T->SetCompleteRate(CompleteRate);
        return T;
    }

    TGtTask* Milestone(TGtTask* Parent, const char* Name, TDateTime At) {
        TGtTask* T = Model->AddChildTask(Parent);
        T->SetText(Name);
        T->SetMilestone(true);
        // Zero hours make it a moment, not a span. At is the parameter here and hides the function
        // of that name.
        T->Durations()->First()->SetStartAndHours(0, At);
        return T;
    }

    void Link(TGtTask* P, TGtTask* S, TGtTaskDependency Kind, int Lag = 0) {
        bool Joined = false;
        TGtRelationShip* R = Model->JoinRelationship(P, S, Joined, Kind);
        // The lag is set just on a link this call has joined, so a refused one is left alone, and
        // a lag of 0 keeps the link's own default.
        if (R && Joined && Lag > 0)
            R->SetInterval(Lag);
    }
};

} // namespace

void GenerateDemoProject(TGtProjectSession& Session) {
    TDemoBuilder B{Session.Model()};
    TGtCustomModel* M = Session.Model();
    M->BeginUpdate();

    TGtTask* Planning = B.Summary(nullptr, "Planning", B.At(3, 1, 7));
    TGtTask* Kickoff = B.Milestone(Planning, "Kick-off", B.At(3, 1, 7));
    TGtTask* Requirements = B.Task(Planning, "Requirements & space needs", {{B.At(3, 1, 7), 24}}, 100);
    TGtTask* Budget = B.Milestone(Planning, "Budget approved", B.At(3, 4, 7));

    TGtTask* Design = B.Summary(nullptr, "Design", B.At(3, 4, 7));
    TGtTask* FloorPlan = B.Task(Design, "Floor plan", {{B.At(3, 4, 7), 16}, {B.At(3, 10, 7), 8}}, 60);
    TGtTask* Network = B.Task(Design, "Network layout", {{B.At(3, 5, 7), 24}}, 30);

    TGtTask* Build = B.Summary(nullptr, "Build-out", B.At(3, 15, 7));
    TGtTask* Technical = B.Summary(Build, "Technical rooms", B.At(3, 15, 7));
    TGtTask* Electrical =
        B.Task(Technical, "Electrical work", {{B.At(3, 15, 7), 16}, {B.At(3, 18, 7), 8}, {B.At(3, 23, 13), 12}}, 20);
    TGtTask* Cabling = B.Task(Technical, "Network cabling", {{B.At(3, 16, 7), 32}}, 0);
    TGtTask* Furniture = B.Task(Build, "Furniture delivery", {{B.At(3, 24, 7), 8}}, 0);

    TGtTask* Move = B.Summary(nullptr, "Move", B.At(3, 29, 7));
    // The angle brackets here, like the ampersands in other texts, have to be escaped in an XML
    // file.
    TGtTask* Pack = B.Task(Move, "Pack <and> label", {{B.At(3, 29, 7), 16}}, 0);
    TGtTask* MovingDay = B.Task(Move, "Moving day", {{B.At(3, 31, 7), 8}}, 0);
    TGtTask* GoLive = B.Milestone(Move, "Go-live", B.At(4, 1, 7));

    // The links use ndSS, ndFS, ndFF and ndSF, and three of them carry a lag, so both fields of a
    // dependency are exercised.
    B.Link(Kickoff, Requirements, ndSS);
    B.Link(Requirements, Budget, ndFS);
    B.Link(Budget, FloorPlan, ndFS);
    B.Link(FloorPlan, Network, ndSS, 4);
    B.Link(FloorPlan, Electrical, ndFS, 8);
    B.Link(Network, Cabling, ndFS);
    B.Link(Electrical, Cabling, ndSS, 8);
    B.Link(Cabling, Furniture, ndFF);
    B.Link(Furniture, Pack, ndSF);
    B.Link(Pack, MovingDay, ndFS);
    B.Link(MovingDay, GoLive, ndFS);

    M->EndUpdate();

    TGtChartView* G = Session.Gantt();
    G->SetViewZoom(vzWeekDay);
    G->Timeline()->SetUnitWidth(28);
    // Three days before the kick-off on 1 March, which leaves some room to the left of the first
    // bar.
    G->SetStartDay(B.At(2, 26, 0));
    G->Options()->SetTaskPaintStyle(tsGradient);
    G->Options()->ProjectDateLine()->SetVisible(true);
    G->SelectTaskByID(FloorPlan->ID());

    TGtProject* P = Session.Adapter()->Project();
    P->SetProjectName("demo");
    P->SetAuthor("kwgantt");
    P->SetCompany("Example Works & Co.");
    // Fixed stamps in place of the clock keep the header the same from run to run.
    P->SetCreationDate(kwg::EncodeDateTime(2027, 2, 22, 9, 15, 0, 0));
    P->SetLastSaved(kwg::EncodeDateTime(2027, 2, 26, 16, 40, 0, 0));
    // Read from the tasks and not repeated as constants, since links and children can move the
    // times given above.
    P->SetStartDate(Planning->StartTime());
    P->SetFinishDate(Move->FinishTime());
}

/*
 * Turns a plan read from another planner's file into tasks, durations and links in the model.
 * CheckLinkCycles works on the plan alone and throws on a cycle. BuildPlan clears the model, makes
 * the tasks in plan order and then joins the links, because some lags are worked out from the
 * built tasks. The helpers convert moments to whole working hours on the week calendar, comparing
 * moments after Norm and within Eps; where a file's hours contradict its finish, the finish wins.
 * Rounded working hours, dropped leads and skipped links are reported through Warnings.
 */
#include "formats/GtPlan.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <cmath>
#include <unordered_map>

#include "rtl/SysUtils.h"

namespace {

// Moments closer than this are the same (dates read from text carry rounding noise).
constexpr double Eps = 0.5 / 1440;

std::string TaskRef(const TGtPlanTask& T) { return "task " + kwg::IntToStr(T.ID) + " '" + T.Name + "'"; }

std::string HoursText(double Hours) {
    char Buf[32];
    std::snprintf(Buf, sizeof Buf, "%.2f", Hours);
    std::string S = Buf;
    // The decimal point stops the loop, so zeros of the whole part stay: "100.00" ends as "100"
    // and "1.50" as "1.5".
    while (S.back() == '0')
        S.pop_back();
    if (S.back() == '.')
        S.pop_back();
    return S;
}

// A finish at the end of a working day is the same moment as the next working day's start.
TDateTime Norm(const TGtWeekCalendar* Week, TDateTime Moment) { return Week->ToWorkTime(Moment); }

// The whole working hours from Start that reach Finish without passing it. The between-count
// of the arithmetic may be off where a span ends on its start's weekday; the finish it gives
// is what counts, so the count is corrected against AddWorkHours.
int HoursToReach(const TGtWeekCalendar* Week, TDateTime Start, TDateTime Finish) {
    if (Finish <= Start)
        return 0;
    const TDateTime Goal = Norm(Week, Finish) + Eps;
    int H = Week->WorkHoursBetween(Start, Finish);
    // Moves the count one hour at a time until H fits and H + 1 does not. If 5 hours reach the
    // goal and the first count is 7, it steps to 6, then 5, and stops. The limit of 400 steps ends
    // the search even if the calendar never settles.
    for (int Step = 0; Step < 400; ++Step) {
        if (H > 0 && Norm(Week, Week->AddWorkHours(H, Start)) > Goal)
            --H;
        else if (Norm(Week, Week->AddWorkHours(H + 1, Start)) <= Goal)
            ++H;
        else
            break;
    }
    return H;
}

int RoundHours(double Hours) {
    // Casting a double beyond the range of int is undefined, so large counts are capped first.
    if (Hours > 1e9)
        return 1000000000;
    return static_cast<int>(kwg::Round(Hours));
}

// Whether D working hours from Start end at Finish; a fractional D agrees with any finish
// between its two neighbouring hours. Several counts may reach the same finish (a span of
// whole weeks does), so the file's own count is kept where it agrees.
bool Agrees(double D, TDateTime Start, TDateTime Finish, const TGtWeekCalendar* Week) {
    // A D of 2.5 accepts any finish from 2 to 3 working hours after Start; a whole D gives the
    // same moment twice. D must already fit an int, which both callers see to.
    const TDateTime Lo = Norm(Week, Week->AddWorkHours(static_cast<int>(std::floor(D)), Start));
    const TDateTime Hi = Norm(Week, Week->AddWorkHours(static_cast<int>(std::ceil(D)), Start));
    const TDateTime F = Norm(Week, Finish);
    return F >= Lo - Eps && F <= Hi + Eps;
}

int SegmentHours(const TGtPlanSegment& P, TDateTime Start, const TGtWeekCalendar* Week) {
    // Start is the normalised start, which may differ from P.Start. Negative hours mean the file
    // gave none, and then the finish decides.
    if (P.Hours >= 0 && P.Hours <= 1e9 && Agrees(P.Hours, Start, P.Finish, Week))
        return RoundHours(P.Hours);
    return HoursToReach(Week, Start, P.Finish);
}

int TaskHours(const TGtPlanTask& T, const TGtWeekCalendar* Week, TDateTime Start, TGtWarnings& Warnings) {
    if (T.Hours && !T.Elapsed) {
        double D = std::min(1e9, std::max(0.0, *T.Hours));
        int H = RoundHours(D);
        // Without a finish there is nothing to contradict the hours, so they stand. The rounding
        // warning belongs to this path only, since the other paths do not use D.
        if (!T.Finish || Agrees(D, Start, *T.Finish, Week)) {
            if (std::fabs(D - H) > 1e-6)
                Warnings.push_back(TaskRef(T) + ": " + HoursText(D) + " working hours rounded to " + kwg::IntToStr(H));
            return H;
        }
    }
    if (T.Finish)
        return HoursToReach(Week, Start, *T.Finish);
    // Only elapsed hours without a finish get here. 48 of them put the finish two calendar days
    // after Start, and the working hours inside that span are counted.
    if (T.Hours)
        return HoursToReach(Week, Start, Start + std::max(0.0, *T.Hours) / 24);
    return 8;
}

// Work periods that only non-working time separates are one segment, unless the file marks
// the time between them as a gap.
std::vector<TGtPlanSegment> MergeWorkPeriods(std::vector<TGtPlanSegment> Periods, const std::vector<TGtPlanSegment>& Gaps,
                                             const TGtWeekCalendar* Week) {
    // With the periods in order of start, each one needs comparing only with the last merged one.
    std::sort(Periods.begin(), Periods.end(), [](const auto& A, const auto& B) { return A.Start < B.Start; });
    std::vector<TGtPlanSegment> Out;
    auto MarkedGap = [&](TDateTime From, TDateTime To) {
        // A gap counts only if it has a length and lies wholly between the two periods, give or
        // take Eps.
        for (const TGtPlanSegment& G : Gaps)
            if (G.Start >= From - Eps && G.Finish <= To + Eps && G.Finish > G.Start)
                return true;
        return false;
    };
    for (const TGtPlanSegment& P : Periods) {
        // Periods that touch or overlap merge even if a gap is marked. With free weekends, one
        // ending at Friday's close and one starting on Monday morning merge too, unless a gap is
        // marked between them.
        if (!Out.empty() && (P.Start <= Out.back().Finish + Eps ||
                             (Week->WorkHoursBetween(Out.back().Finish, P.Start) == 0 && !MarkedGap(Out.back().Finish, P.Start)))) {
            // A period may lie inside the one before it, so the later finish is kept.
            Out.back().Finish = std::max(Out.back().Finish, P.Finish);
            // The sum is known only if both parts are: 4 and 3 give 7, but 4 and none give -1,
            // which makes SegmentHours count up to the finish.
            Out.back().Hours = Out.back().Hours >= 0 && P.Hours >= 0 ? Out.back().Hours + P.Hours : -1;
        } else
            Out.push_back(P);
    }
    return Out;
}

// Keeps the model's update bracket balanced whatever happens inside it.
struct TBracket {
    TGtCustomModel* Model;
    explicit TBracket(TGtCustomModel* M) : Model(M) { Model->BeginUpdate(); }
    ~TBracket() {
        if (Model) {
            try {
                // An exception leaving a destructor would end the program, so it is dropped here.
                Model->EndUpdate();
            } catch (...) {
            }
        }
    }
    // On the normal path an error from EndUpdate reaches the caller. Model is nulled before the
    // call, so the destructor does not call EndUpdate a second time.
    void Close() { std::exchange(Model, nullptr)->EndUpdate(); }
};

} // namespace

void CheckLinkCycles(const TGtPlan& Plan, const std::string& What) {
    std::unordered_map<int, std::size_t> Index;
    for (std::size_t i = 0; i < Plan.Tasks.size(); ++i)
        Index.emplace(Plan.Tasks[i].ID, i);
    const std::size_t N = Plan.Tasks.size();
    std::vector<std::vector<std::size_t>> Next(N);
    std::vector<int> In(N, 0);
    for (const TGtPlanLink& L : Plan.Links) {
        auto P = Index.find(L.Predecessor), S = Index.find(L.Successor);
        // Links to unknown tasks cannot close a cycle; BuildPlan skips them with a warning.
        if (P == Index.end() || S == Index.end())
            continue;
        Next[P->second].push_back(S->second);
        // A repeated link is counted here and listed in Next as often as it occurs, so the counts
        // still come down to zero.
        ++In[S->second];
    }
    std::vector<std::size_t> Ready;
    for (std::size_t i = 0; i < N; ++i)
        if (In[i] == 0)
            Ready.push_back(i);
    std::size_t Done = 0;
    // Takes away tasks with no open predecessor until none is left. With links 1 to 2, 2 to 3 and
    // 3 to 2, only task 1 goes, so Done is 1 of 3.
    while (!Ready.empty()) {
        std::size_t T = Ready.back();
        Ready.pop_back();
        ++Done;
        for (std::size_t S : Next[T])
            if (--In[S] == 0)
                Ready.push_back(S);
    }
    if (Done == N)
        return;
    // Every task left has a predecessor left: walking back from one ends on the cycle.
    std::size_t T = 0;
    while (In[T] == 0)
        ++T;
    std::vector<char> Seen(N, 0);
    // Only links between remaining tasks are kept. The walk goes backwards because a remaining
    // task may merely follow the cycle and have no successor.
    std::vector<std::vector<std::size_t>> Prior(N);
    for (std::size_t P = 0; P < N; ++P)
        if (In[P] > 0)
            for (std::size_t S : Next[P])
                if (In[S] > 0)
                    Prior[S].push_back(P);
    while (!Seen[T]) {
        Seen[T] = 1;
        T = Prior[T].front();
    }
    throw EGtFormatError(What + ": the links form a cycle through " + TaskRef(Plan.Tasks[T]));
}

void BuildPlan(const TGtPlan& Plan, TGtCustomModel* Model, TGtWarnings& Warnings) {
    const TGtWeekCalendar* Week = Model->WeekCalendar();
    // Checked before Clear, so a model without a calendar keeps its contents.
    if (!Week)
        throw EGtError("The model has no calendar.");
    Model->Clear();
    TBracket Bracket(Model);
    const std::size_t N = Plan.Tasks.size();
    Model->ReserveTasks(N);
    // Found in advance, because a task is filled before its children are reached.
    std::vector<char> HasChildren(N, 0);
    for (const TGtPlanTask& T : Plan.Tasks)
        if (T.Parent >= 0)
            HasChildren[static_cast<std::size_t>(T.Parent)] = 1;
    std::vector<TGtTask*> Made(N, nullptr);
    int MaxID = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const TGtPlanTask& T = Plan.Tasks[i];
        // Made is filled in plan order, so a parent must stand earlier in the plan than its
        // children.
        TGtTask* Task = T.Parent >= 0 ? Model->AddChildTask(Made[static_cast<std::size_t>(T.Parent)]) : Model->AddTask();
        Made[i] = Task;
        Task->SetID(T.ID);
        MaxID = std::max(MaxID, T.ID);
        if (!T.Name.empty())
            Task->SetText(T.Name);
        TGtDurations* List = Task->Durations();
        std::vector<TGtPlanSegment> Periods;
        if (!HasChildren[i] && T.Segments.size() >= 2)
            Periods = MergeWorkPeriods(T.Segments, T.Gaps, Week);
        // If merging leaves a single period, the task is built from its own start, hours and
        // finish instead.
        if (Periods.size() >= 2) {
            for (std::size_t s = 0; s < Periods.size(); ++s) {
                TDateTime S = Norm(Week, Periods[s].Start);
                (s == 0 ? List->First() : List->Add())->SetStartAndHours(SegmentHours(Periods[s], S, Week), S);
            }
        } else {
            const TDateTime Start = Norm(Week, T.Start.value_or(0));
            const bool Milestone = T.Milestone && !HasChildren[i];
            List->First()->SetStartAndHours(Milestone ? 0 : TaskHours(T, Week, Start, Warnings), Start);
            if (Milestone)
                Task->SetMilestone(true);
        }
        if (T.Complete != 0)
            Task->SetCompleteRate(std::clamp(T.Complete, 0, 100));
        if (T.Baseline)
            Task->SetBaseline(&*T.Baseline);
    }
    // Adding 1 to the largest int would overflow.
    Model->SetNextID(MaxID == 0x7fffffff ? MaxID : MaxID + 1);

    TGtRelationships* Set = Model->Relationships();
    Set->Reserve(Plan.Links.size());
    for (const TGtPlanLink& L : Plan.Links) {
        TGtTask* P = Model->FindTaskByID(L.Predecessor);
        TGtTask* S = Model->FindTaskByID(L.Successor);
        const std::string Ref = "link from task " + kwg::IntToStr(L.Predecessor) + " to task " + kwg::IntToStr(L.Successor);
        if (!P || !S) {
            Warnings.push_back(Ref + ": no such task, skipped");
            continue;
        }
        double Lag = L.Lag;
        if (L.LagKind == TGtPlanLink::lgPercent) {
            // 25 percent of a 16-hour predecessor is a lag of 4 hours, so the durations must be
            // set by now.
            Lag = P->TotalHours() * L.Lag / 100;
        } else if (L.LagKind == TGtPlanLink::lgElapsed && L.Lag > 0) {
            // The lag runs from the predecessor's end that the link kind refers to. With free
            // weekends, 48 elapsed hours from Friday's close end on Sunday and give 0 working
            // hours.
            const TDateTime Anchor = (L.Kind == ndFS || L.Kind == ndFF) ? P->FinishTime() : P->StartTime();
            Lag = HoursToReach(Week, Anchor, Anchor + L.Lag / 24);
        }
        int H = 0;
        if (Lag < -1e-6) {
            // H stays 0 and the link is still made. An elapsed lead also ends here, its hours
            // unconverted.
            Warnings.push_back(Ref + ": a lead of " + HoursText(-Lag) + (Lag == -1 ? " hour" : " hours") + " becomes no lag");
        } else {
            H = RoundHours(std::max(0.0, Lag));
            if (std::fabs(H - Lag) > 1e-6)
                Warnings.push_back(Ref + ": a lag of " + HoursText(Lag) + " working hours rounded to " + kwg::IntToStr(H));
        }
        bool Joined = false;
        TGtRelationShip* R = Model->JoinRelationship(P, S, Joined, L.Kind);
        if (!R || !Joined) {
            // The reason is worked out after the refusal; the last text is what remains when no
            // other test fits.
            const char* Why = P == S                                     ? "a task linked to itself"
                              : P->IsAncestorOf(S) || S->IsAncestorOf(P) ? "it links a task and its summary task"
                              : Set->FindRelationship(P, S)              ? "the two tasks are linked already"
                                                                         : "it would push the tasks without end";
            Warnings.push_back(Ref + " skipped: " + Why);
            continue;
        }
        if (H > 0)
            R->SetInterval(H);
    }
    Bracket.Close();
}

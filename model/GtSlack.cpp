#include "model/GtSlack.h"

#include <algorithm>
#include <limits>

#include "calendar/GtCalendar.h"
#include "model/GtTaskModel.h"
#include "rtl/Parallel.h"

namespace {

using Hours = std::int64_t;
constexpr Hours kNone = std::numeric_limits<Hours>::max() / 4;

// Whole working hours from A to B; none when B does not lie after A.
Hours Between(const TGtWeekCalendar& Cal, TDateTime A, TDateTime B) {
    return B <= A ? 0 : Cal.WorkHoursBetween(A, B);
}

struct TSpan {
    TDateTime Start, Finish;
};

// How far the predecessor T can move later before this link would push its successor S.
Hours Allowance(const TGtWeekCalendar& Cal, const TGtRelationShip& R, const TSpan& T, const TSpan& S) {
    const int L = std::max(R.Interval(), 0);
    switch (R.DependType()) {
    case ndFS:
        return Between(Cal, Cal.ToWorkTime(Cal.AddWorkHours(L, T.Finish)), S.Start);
    case ndSS:
        return Between(Cal, Cal.AddWorkHours(L, T.Start), S.Start);
    case ndSF:
        return Between(Cal, Cal.AddWorkHours(L, T.Start), S.Finish);
    case ndFF:
        return Between(Cal, Cal.AddWorkHours(L, T.Finish), S.Finish);
    }
    return kNone;
}

// Offsets of a compressed adjacency list built from (from, to) pairs.
struct TAdjacency {
    std::vector<std::uint32_t> Start; // Count + 1 offsets
    std::vector<std::uint32_t> To;
    std::vector<Hours> Weight;
};

} // namespace

bool TGtSlackAnalysis::Update(TGtCustomModel& AModel) {
    if (FModel == &AModel && FStructureStamp == AModel.StructureStamp() && FDatesStamp == AModel.DatesStamp())
        return false;
    Compute(AModel);
    return true;
}

void TGtSlackAnalysis::Compute(TGtCustomModel& AModel) {
    // Stamps first: a computation that fails half-way is not taken for a current one.
    FModel = nullptr;
    FIndex = {};
    FTasks.clear();
    FSlack.clear();
    FProjectFinish = 0;

    // Pre-order: every parent before its children, which the free-slack pass relies on.
    std::vector<TGtTask*> Tasks;
    std::vector<std::int64_t> Parent;
    std::vector<std::pair<TGtTask*, std::int64_t>> Pending;
    for (TGtTask* T = AModel.Last(); T; T = AModel.Prior(T))
        Pending.emplace_back(T, -1);
    while (!Pending.empty()) {
        auto [T, P] = Pending.back();
        Pending.pop_back();
        const std::int64_t Self = static_cast<std::int64_t>(Tasks.size());
        Tasks.push_back(T);
        Parent.push_back(P);
        const TGtTaskList& Kids = T->Children();
        for (std::size_t k = Kids.size(); k-- > 0;)
            Pending.emplace_back(Kids[k], Self);
    }
    const std::uint32_t N = static_cast<std::uint32_t>(Tasks.size());
    const TGtWeekCalendar* Cal = AModel.WeekCalendar();
    if (Cal) {
        FIndex.Build(Tasks);
        FSlack.assign(N, TGtTaskSlack{});
    }
    // Without working time there is no slack to measure: no task has any figures.
    if (!Cal || N == 0) {
        FTasks = std::move(Tasks);
        FModel = &AModel;
        FStructureStamp = AModel.StructureStamp();
        FDatesStamp = AModel.DatesStamp();
        return;
    }

    TAdjacency Children, Out;
    Children.Start.assign(N + 1, 0);
    for (std::uint32_t i = 0; i < N; ++i)
        if (Parent[i] >= 0)
            ++Children.Start[Parent[i] + 1];
    for (std::uint32_t i = 0; i < N; ++i)
        Children.Start[i + 1] += Children.Start[i];
    Children.To.resize(N);
    {
        std::vector<std::uint32_t> Fill(Children.Start.begin(), Children.Start.end() - 1);
        for (std::uint32_t i = 0; i < N; ++i)
            if (Parent[i] >= 0)
                Children.To[Fill[Parent[i]]++] = i;
    }

    // Each task's dates are read once: they sit two indirections away.
    std::vector<TSpan> Span(N);
    TDateTime PF = Tasks[0]->FinishTime();
    for (std::uint32_t i = 0; i < N; ++i) {
        Span[i] = {Tasks[i]->StartTime(), Tasks[i]->FinishTime()};
        PF = std::max(PF, Span[i].Finish);
    }
    FProjectFinish = PF;
    // The calendar work below only reads the model and the calendar: it is split over threads.
    std::vector<Hours> ToFinish(N);
    {
        const std::size_t Parts = kwg::PartsFor(N, 20000);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            for (std::size_t i = N * Part / Parts, e = N * (Part + 1) / Parts; i < e; ++i)
                ToFinish[i] = Between(*Cal, Span[i].Finish, PF);
        });
    }

    // Outgoing links of each task with their allowances; kinds the scheduler does not know
    // constrain nothing and are left out.
    struct TLink {
        std::uint32_t From = 0, To = 0;
        Hours A = kNone;
        bool Valid = false;
    };
    TGtRelationships* Set = AModel.Relationships();
    const std::size_t R = static_cast<std::size_t>(Set->Count());
    std::vector<const TGtRelationShip*> Items(R);
    for (std::size_t r = 0; r < R; ++r)
        Items[r] = Set->Items(static_cast<int>(r));
    std::vector<TLink> Links(R);
    {
        const std::size_t Parts = kwg::PartsFor(R, 20000);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            for (std::size_t r = R * Part / Parts, e = R * (Part + 1) / Parts; r < e; ++r) {
                const TGtRelationShip* L = Items[r];
                if (!IsKnownDependency(L->DependType()) || !L->Predecessor() || !L->Successor())
                    continue;
                const std::int64_t p = FIndex.Find(L->Predecessor()), s = FIndex.Find(L->Successor());
                if (p < 0 || s < 0)
                    continue;
                Links[r] = {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(s),
                            Allowance(*Cal, *L, Span[p], Span[s]), true};
            }
        });
    }
    std::erase_if(Links, [](const TLink& L) { return !L.Valid; });
    Out.Start.assign(N + 1, 0);
    for (const TLink& L : Links)
        ++Out.Start[L.From + 1];
    for (std::uint32_t i = 0; i < N; ++i)
        Out.Start[i + 1] += Out.Start[i];
    Out.To.resize(Links.size());
    Out.Weight.resize(Links.size());
    {
        std::vector<std::uint32_t> Fill(Out.Start.begin(), Out.Start.end() - 1);
        for (const TLink& L : Links) {
            const std::uint32_t k = Fill[L.From]++;
            Out.To[k] = L.To;
            Out.Weight[k] = L.A;
        }
    }

    // Two values per task, evaluated in dependency order: H(i), the least of a + TS(s) over
    // the links of i and its ancestors (node i), and TS(i) itself (node N + i). H(i) needs
    // H(parent) and the successors' TS; TS(i) needs H(i) and its children's TS. Strongly
    // connected parts (a cycle through a parent) come out together and get slack 0.
    const std::uint32_t V = 2 * N;
    std::vector<Hours> Value(V, kNone);
    std::vector<std::int64_t> Order(V, -1), Low(V, 0);
    std::vector<bool> OnStack(V, false);
    std::vector<std::uint32_t> Stack;
    struct TFrame {
        std::uint32_t Node;
        std::uint32_t Edge;
    };
    std::vector<TFrame> Calls;
    std::int64_t Counter = 0;

    auto EdgeCount = [&](std::uint32_t v) -> std::uint32_t {
        if (v < N)
            return (Parent[v] >= 0 ? 1 : 0) + (Out.Start[v + 1] - Out.Start[v]);
        const std::uint32_t i = v - N;
        return 1 + (Children.Start[i + 1] - Children.Start[i]);
    };
    auto EdgeTarget = [&](std::uint32_t v, std::uint32_t e) -> std::uint32_t {
        if (v < N) {
            if (Parent[v] >= 0) {
                if (e == 0)
                    return static_cast<std::uint32_t>(Parent[v]);
                --e;
            }
            return N + Out.To[Out.Start[v] + e];
        }
        const std::uint32_t i = v - N;
        return e == 0 ? i : N + Children.To[Children.Start[i] + e - 1];
    };
    auto Evaluate = [&](std::uint32_t v) {
        Hours Best = kNone;
        if (v < N) {
            if (Parent[v] >= 0)
                Best = Value[static_cast<std::size_t>(Parent[v])];
            for (std::uint32_t k = Out.Start[v]; k < Out.Start[v + 1]; ++k)
                Best = std::min(Best, Out.Weight[k] + Value[N + Out.To[k]]);
        } else {
            const std::uint32_t i = v - N;
            Best = std::min(ToFinish[i], Value[i]);
            for (std::uint32_t k = Children.Start[i]; k < Children.Start[i + 1]; ++k)
                Best = std::min(Best, Value[N + Children.To[k]]);
        }
        Value[v] = std::min(Best, kNone);
    };

    for (std::uint32_t Root = 0; Root < V; ++Root) {
        if (Order[Root] >= 0)
            continue;
        Calls.push_back({Root, 0});
        Order[Root] = Low[Root] = Counter++;
        Stack.push_back(Root);
        OnStack[Root] = true;
        while (!Calls.empty()) {
            TFrame& F = Calls.back();
            const std::uint32_t v = F.Node;
            if (F.Edge < EdgeCount(v)) {
                const std::uint32_t w = EdgeTarget(v, F.Edge++);
                if (Order[w] < 0) {
                    Order[w] = Low[w] = Counter++;
                    Stack.push_back(w);
                    OnStack[w] = true;
                    Calls.push_back({w, 0});
                } else if (OnStack[w]) {
                    Low[v] = std::min(Low[v], Order[w]);
                }
                continue;
            }
            Calls.pop_back();
            if (!Calls.empty())
                Low[Calls.back().Node] = std::min(Low[Calls.back().Node], Low[v]);
            if (Low[v] != Order[v])
                continue;
            if (Stack.back() == v) {
                Stack.pop_back();
                OnStack[v] = false;
                Evaluate(v);
                continue;
            }
            std::uint32_t w;
            do {
                w = Stack.back();
                Stack.pop_back();
                OnStack[w] = false;
                Value[w] = 0;
            } while (w != v);
        }
    }

    // Free slack: the least allowance over the links of the task and its ancestors, never
    // more than the total slack. Pre-order puts every parent before its children.
    std::vector<Hours> FreeOwn(N, kNone);
    for (std::uint32_t i = 0; i < N; ++i) {
        Hours Best = Parent[i] >= 0 ? FreeOwn[static_cast<std::size_t>(Parent[i])] : kNone;
        for (std::uint32_t k = Out.Start[i]; k < Out.Start[i + 1]; ++k)
            Best = std::min(Best, Out.Weight[k]);
        FreeOwn[i] = Best;
    }
    FTasks = std::move(Tasks);
    FModel = &AModel;
    FStructureStamp = AModel.StructureStamp();
    FDatesStamp = AModel.DatesStamp();
    auto ToInt = [](Hours h) { return static_cast<int>(std::clamp<Hours>(h, 0, std::numeric_limits<int>::max())); };
    for (std::uint32_t i = 0; i < N; ++i) {
        const Hours Total = Value[N + i];
        FSlack[i].Total = ToInt(Total);
        FSlack[i].Free = ToInt(std::min(FreeOwn[i], Total));
    }
}

const TGtTaskSlack* TGtSlackAnalysis::Of(const TGtTask* ATask) const {
    const std::int64_t i = FIndex.Find(ATask);
    return i < 0 ? nullptr : &FSlack[static_cast<std::size_t>(i)];
}

namespace {
std::size_t Slot(const TGtTask* Task, std::size_t Mask) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(Task) >> 4) * 0x9E3779B97F4A7C15ull) & Mask;
}
} // namespace

void TGtSlackAnalysis::TIndex::Build(const std::vector<TGtTask*>& Tasks) {
    std::size_t Capacity = 16;
    while (Capacity < Tasks.size() * 2)
        Capacity *= 2;
    Mask = Capacity - 1;
    Keys.assign(Capacity, nullptr);
    Values.assign(Capacity, 0);
    for (std::size_t i = 0; i < Tasks.size(); ++i) {
        std::size_t k = Slot(Tasks[i], Mask);
        while (Keys[k] && Keys[k] != Tasks[i])
            k = (k + 1) & Mask;
        Keys[k] = Tasks[i];
        Values[k] = static_cast<std::uint32_t>(i);
    }
}

std::int64_t TGtSlackAnalysis::TIndex::Find(const TGtTask* Task) const {
    if (Keys.empty() || !Task)
        return -1;
    for (std::size_t k = Slot(Task, Mask);; k = (k + 1) & Mask) {
        if (Keys[k] == Task)
            return Values[k];
        if (!Keys[k])
            return -1;
    }
}

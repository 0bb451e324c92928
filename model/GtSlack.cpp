#include "model/GtSlack.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <span>
#include <thread>

#include "calendar/GtCalendar.h"
#include "model/GtTaskModel.h"
#include "rtl/Parallel.h"

namespace {

using Hours = std::int64_t;
constexpr Hours kNone = std::numeric_limits<Hours>::max() / 4;
// Calendar arithmetic costs about a microsecond an item: parts of a few thousand are worth a thread.
constexpr std::size_t kCalendarPerPart = 4000;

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

// Walks the subtree of ATask in pre-order (first child first), from position AAt on, with
// AParent the position of its parent; returns the position after it.
std::size_t Walk(TGtTask* ATask, std::int64_t AParent, std::size_t AAt, std::vector<TGtTask*>& Tasks,
                 std::int64_t* Parent, std::vector<std::pair<TGtTask*, std::int64_t>>& Pending) {
    Pending.assign(1, {ATask, AParent});
    while (!Pending.empty()) {
        auto [T, P] = Pending.back();
        Pending.pop_back();
        const std::int64_t Self = static_cast<std::int64_t>(AAt);
        Tasks[AAt] = T;
        Parent[AAt++] = P;
        const TGtTaskList& Kids = T->Children();
        for (std::size_t k = Kids.size(); k-- > 0;)
            Pending.emplace_back(Kids[k], Self);
    }
    return AAt;
}

std::size_t SubtreeSize(const TGtTask* ATask, std::vector<const TGtTask*>& Pending) {
    std::size_t Size = 0;
    Pending.assign(1, ATask);
    while (!Pending.empty()) {
        const TGtTask* T = Pending.back();
        Pending.pop_back();
        ++Size;
        for (const TGtTask* C : T->Children())
            Pending.push_back(C);
    }
    return Size;
}

// Every task in pre-order, with the position of its parent (-1 at the top). The tree is cut into
// pieces in pre-order — whole subtrees, and the tasks above them alone — that are measured and
// then walked on threads, each into its own stretch.
void PreOrder(TGtCustomModel& AModel, std::vector<TGtTask*>& Tasks, std::unique_ptr<std::int64_t[]>& Parent) {
    struct TPiece {
        TGtTask* Task;
        std::int64_t ParentPiece; // the piece of the task's parent (a task alone), or -1
        bool Whole;
    };
    std::vector<TPiece> Pieces;
    for (int i = 0, n = AModel.Count(); i < n; ++i)
        Pieces.push_back({AModel.Tasks(i), -1, true});
    // A few levels of the trees are opened until there are pieces enough for the threads.
    const std::size_t Enough = 64 * std::max(1u, kwg::HardwareThreads());
    for (int Level = 0; Level < 4 && Pieces.size() < Enough; ++Level) {
        std::vector<TPiece> Opened;
        std::vector<std::int64_t> Moved(Pieces.size());
        for (std::size_t u = 0; u < Pieces.size(); ++u) {
            const TPiece& U = Pieces[u];
            const std::int64_t Up = U.ParentPiece < 0 ? -1 : Moved[static_cast<std::size_t>(U.ParentPiece)];
            Moved[u] = static_cast<std::int64_t>(Opened.size());
            if (!U.Whole || U.Task->Children().empty()) {
                Opened.push_back({U.Task, Up, U.Whole});
                continue;
            }
            Opened.push_back({U.Task, Up, false});
            for (TGtTask* C : U.Task->Children())
                Opened.push_back({C, Moved[u], true});
        }
        Pieces = std::move(Opened);
    }
    const std::size_t Count = Pieces.size();
    std::vector<std::size_t> At(Count + 1);
    const std::size_t Measuring = kwg::PartsFor(Count, 64);
    kwg::RunParts(Measuring, [&](std::size_t Part) {
        std::vector<const TGtTask*> Pending;
        for (std::size_t u = Count * Part / Measuring, e = Count * (Part + 1) / Measuring; u < e; ++u)
            At[u + 1] = Pieces[u].Whole ? SubtreeSize(Pieces[u].Task, Pending) : 1;
    });
    for (std::size_t u = 0; u < Count; ++u)
        At[u + 1] += At[u];
    const std::size_t N = At[Count];
    Tasks.resize(N);
    Parent = std::make_unique_for_overwrite<std::int64_t[]>(N);
    // The threads take the pieces by where they start, so that each walks about as many tasks.
    const std::size_t Parts = kwg::PartsFor(N, 20000);
    kwg::RunParts(Parts, [&](std::size_t Part) {
        const auto First = [&](std::size_t P) {
            return static_cast<std::size_t>(std::lower_bound(At.begin(), At.begin() + Count, N * P / Parts) - At.begin());
        };
        std::vector<std::pair<TGtTask*, std::int64_t>> Pending;
        for (std::size_t u = First(Part), e = Part + 1 == Parts ? Count : First(Part + 1); u < e; ++u) {
            const TPiece& U = Pieces[u];
            const std::int64_t Up = U.ParentPiece < 0 ? -1 : static_cast<std::int64_t>(At[U.ParentPiece]);
            if (U.Whole) {
                Walk(U.Task, Up, At[u], Tasks, Parent.get(), Pending);
            } else {
                Tasks[At[u]] = U.Task;
                Parent[At[u]] = Up;
            }
        }
    });
}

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
    std::unique_ptr<std::int64_t[]> Parent;
    PreOrder(AModel, Tasks, Parent);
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
    const auto Span = std::make_unique_for_overwrite<TSpan[]>(N);
    TDateTime PF = Tasks[0]->FinishTime();
    {
        const std::size_t Parts = kwg::PartsFor(N, 20000);
        std::vector<TDateTime> Finish(Parts, PF);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            for (std::size_t i = N * Part / Parts, e = N * (Part + 1) / Parts; i < e; ++i) {
                Span[i] = {Tasks[i]->StartTime(), Tasks[i]->FinishTime()};
                Finish[Part] = std::max(Finish[Part], Span[i].Finish);
            }
        });
        for (TDateTime F : Finish)
            PF = std::max(PF, F);
    }
    FProjectFinish = PF;
    // The calendar work below only reads the model and the calendar: it is split over threads.
    // Large arrays every element of which is written before it is read are left unfilled:
    // their first touch costs more than the work on them and happens on the threads.
    const auto ToFinish = std::make_unique_for_overwrite<Hours[]>(N);
    {
        const std::size_t Parts = kwg::PartsFor(N, kCalendarPerPart);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            for (std::size_t i = N * Part / Parts, e = N * (Part + 1) / Parts; i < e; ++i)
                ToFinish[i] = Between(*Cal, Span[i].Finish, PF);
        });
    }

    // Outgoing links of each task with their allowances; kinds the scheduler does not know
    // constrain nothing and are left out.
    struct TLink {
        std::uint32_t From, To;
        Hours A;
    };
    TGtRelationships* Set = AModel.Relationships();
    const std::size_t R = static_cast<std::size_t>(Set->Count());
    // Reading the set by position closes its holes once, here; after that it only reads.
    if (R > 0)
        Set->Items(0);
    const auto Links = std::make_unique_for_overwrite<TLink[]>(R);
    const auto Valid = std::make_unique_for_overwrite<bool[]>(R);
    {
        const std::size_t Parts = kwg::PartsFor(R, kCalendarPerPart);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            for (std::size_t r = R * Part / Parts, e = R * (Part + 1) / Parts; r < e; ++r) {
                const TGtRelationShip* L = Set->Items(static_cast<int>(r));
                Valid[r] = false;
                if (!IsKnownDependency(L->DependType()) || !L->Predecessor() || !L->Successor())
                    continue;
                const std::int64_t p = FIndex.Find(L->Predecessor()), s = FIndex.Find(L->Successor());
                if (p < 0 || s < 0)
                    continue;
                Links[r] = {static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(s),
                            Allowance(*Cal, *L, Span[p], Span[s])};
                Valid[r] = true;
            }
        });
    }
    std::size_t LinkCount = 0;
    for (std::size_t r = 0; r < R; ++r)
        if (Valid[r])
            Links[LinkCount++] = Links[r];
    const std::span<const TLink> Kept(Links.get(), LinkCount);
    Out.Start.assign(N + 1, 0);
    for (const TLink& L : Kept)
        ++Out.Start[L.From + 1];
    for (std::uint32_t i = 0; i < N; ++i)
        Out.Start[i + 1] += Out.Start[i];
    Out.To.resize(LinkCount);
    Out.Weight.resize(LinkCount);
    {
        std::vector<std::uint32_t> Fill(Out.Start.begin(), Out.Start.end() - 1);
        for (const TLink& L : Kept) {
            const std::uint32_t k = Fill[L.From]++;
            Out.To[k] = L.To;
            Out.Weight[k] = L.A;
        }
    }

    // Two values per task, evaluated in dependency order: H(i), the least of a + TS(s) over
    // the links of i and its ancestors (node i), and TS(i) itself (node N + i). H(i) needs
    // H(parent) and the successors' TS; TS(i) needs H(i) and its children's TS.
    const std::size_t V = 2 * static_cast<std::size_t>(N);
    const auto Value = std::make_unique_for_overwrite<Hours[]>(V);
    {
        const std::size_t Parts = kwg::PartsFor(V, 100000);
        kwg::RunParts(Parts, [&](std::size_t Part) {
            std::fill(Value.get() + V * Part / Parts, Value.get() + V * (Part + 1) / Parts, kNone);
        });
    }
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

    // Where every link's successor comes after the whole subtree of its predecessor in
    // pre-order (a plan whose links run down the list), the order is known without a search:
    // going up the positions, H of the tasks whose subtree ends at the position (outermost
    // first), then TS of the position's task. (Proof: each value needs only values of later
    // steps or earlier ones of its own step.) The values are the ones the search gives.
    std::vector<std::uint32_t> Last(N);
    for (std::uint32_t i = 0; i < N; ++i)
        Last[i] = i;
    for (std::uint32_t i = N; i-- > 1;)
        if (Parent[i] >= 0)
            Last[Parent[i]] = std::max(Last[Parent[i]], Last[i]);
    const bool Forward = std::all_of(Kept.begin(), Kept.end(), [&](const TLink& L) { return L.To > Last[L.From]; });
    if (Forward) {
        std::vector<std::uint32_t> Chain;
        for (std::uint32_t k = N; k-- > 0;) {
            if (Last[k] == k) {
                Chain.clear();
                for (std::int64_t c = k; c >= 0 && Last[c] == k; c = Parent[c])
                    Chain.push_back(static_cast<std::uint32_t>(c));
                for (std::size_t j = Chain.size(); j-- > 0;)
                    Evaluate(Chain[j]);
            }
            Evaluate(N + k);
        }
    } else {
        // Otherwise a search for strongly connected parts orders them; the tasks of a part (a
        // cycle through a parent) come out together and get slack 0.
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
    Keys = std::make_unique_for_overwrite<const TGtTask*[]>(Capacity);
    Values = std::make_unique_for_overwrite<std::uint32_t[]>(Capacity);
    const std::size_t Parts = kwg::PartsFor(Tasks.size(), 50000);
    kwg::RunParts(Parts, [&](std::size_t Part) {
        std::fill(Keys.get() + Capacity * Part / Parts, Keys.get() + Capacity * (Part + 1) / Parts, nullptr);
    });
    // Each task takes the first free slot from its own on; which thread wins a slot does not
    // matter to Find (the tasks are distinct).
    kwg::RunParts(Parts, [&](std::size_t Part) {
        const std::size_t N = Tasks.size();
        for (std::size_t i = N * Part / Parts, e = N * (Part + 1) / Parts; i < e; ++i)
            for (std::size_t k = Slot(Tasks[i], Mask);; k = (k + 1) & Mask) {
                const TGtTask* Expected = nullptr;
                if (std::atomic_ref<const TGtTask*>(Keys[k]).compare_exchange_strong(Expected, Tasks[i],
                                                                                     std::memory_order_relaxed)) {
                    Values[k] = static_cast<std::uint32_t>(i);
                    break;
                }
                if (Expected == Tasks[i])
                    break;
            }
    });
}

std::int64_t TGtSlackAnalysis::TIndex::Find(const TGtTask* Task) const {
    if (!Keys || !Task)
        return -1;
    for (std::size_t k = Slot(Task, Mask);; k = (k + 1) & Mask) {
        if (Keys[k] == Task)
            return Values[k];
        if (!Keys[k])
            return -1;
    }
}

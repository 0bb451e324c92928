// Task model timings: adding tasks, joining dependencies, pushing long chains, finding tasks
// by identifier, deleting a wide parent or a task with many links, clearing and destroying a
// linked model, the memory of a large model, and the model's share of loading a large file
// (adding its tasks, joining its dependencies, freeing it again).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/GtModels.h"
#include "rtl/DateUtils.h"

namespace {

const TDateTime Monday = kwg::EncodeDate(2007, 1, 1) + 8.0 / 24; // Monday 1 January 2007, 8:00

struct Project {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    std::vector<TGtTask*> Tasks;

    explicit Project(int ACount, bool AChain = false) {
        Model.SetDefaultCalendar(&Calendar);
        Tasks.reserve(static_cast<size_t>(ACount));
        for (int i = 0; i < ACount; ++i) {
            TGtTask* t = Model.AddTask();
            t->Durations()->First()->SetStartAndHours(4, Monday);
            if (AChain && i > 0) {
                bool joined = false;
                Model.JoinRelationship(Tasks.back(), t, joined, ndFS);
            }
            Tasks.push_back(t);
        }
    }
};

// Resident set size in MiB, from the kernel's own account of this process.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_AddTask100k(benchmark::State& state) {
    for (auto _ : state) {
        TGtSimpleModel model;
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(model.AddTask());
        state.PauseTiming(); // freeing the model is not part of the measure
        model.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddTask100k)->Unit(benchmark::kMillisecond);

void BM_JoinRelationship(benchmark::State& state) {
    Project p(100000);
    size_t i = 0;
    for (auto _ : state) {
        bool joined = false;
        benchmark::DoNotOptimize(p.Model.JoinRelationship(p.Tasks[i], p.Tasks[i + 1], joined, ndFS));
        if (!joined)
            state.SkipWithError("join refused");
        ++i;
    }
}
BENCHMARK(BM_JoinRelationship)->Iterations(50000)->Unit(benchmark::kMicrosecond);

void BM_MoveChainHead(benchmark::State& state) {
    Project p(static_cast<int>(state.range(0)), true);
    TGtTask* head = p.Tasks.front();
    for (auto _ : state) {
        head->MoveTo(head->StartTime() + 7); // a week later: every successor follows
    }
    if (p.Tasks.back()->StartTime() < head->FinishTime())
        state.SkipWithError("chain not pushed");
}
BENCHMARK(BM_MoveChainHead)->Arg(10000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FindTaskByID(benchmark::State& state) {
    Project p(100000);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> id(1, 100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Model.FindTaskByID(id(random)));
}
BENCHMARK(BM_FindTaskByID)->Unit(benchmark::kNanosecond);

// One parent with many direct children, deleted as a whole; an observer is registered, as
// the chart is in the workbench.
void BM_DeleteWideParent(benchmark::State& state) {
    const int children = static_cast<int>(state.range(0));
    int notified = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto calendar = std::make_unique<TGtCalendar>();
        auto model = std::make_unique<TGtSimpleModel>();
        model->SetDefaultCalendar(calendar.get());
        TGtTask* parent = model->AddTask();
        parent->Durations()->First()->SetStartAndHours(4, Monday);
        for (int i = 0; i < children; ++i)
            model->AddChildTask(parent);
        model->AddNotifier(TNotifyEvent::FromCallable([&notified](TObject*) { ++notified; }));
        state.ResumeTiming();
        model->DeleteTask(parent);
        state.PauseTiming(); // freeing the model and calendar is not part of the measure
        if (model->Count() != 0)
            state.SkipWithError("parent not deleted");
        model.reset();
        calendar.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(notified);
}
BENCHMARK(BM_DeleteWideParent)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// 100,000 tasks linked by 100,000 dependencies: a chain through the tasks in a shuffled
// order, so that the set's order does not follow the tree's and the deletions of Clear take
// dependencies from all over the set, and one link that skips a task of the chain.
std::unique_ptr<Project> LinkedProject(int ACount) {
    auto p = std::make_unique<Project>(ACount);
    std::vector<TGtTask*> order = p->Tasks;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        bool joined = false;
        p->Model.JoinRelationship(order[i], order[i + 1], joined, ndFS);
    }
    bool joined = false;
    p->Model.JoinRelationship(order[0], order[2], joined, ndFS);
    if (p->Model.Relationships()->Count() != ACount)
        return nullptr;
    return p;
}

// As many tasks as dependencies; two sizes show how the time grows.
void BM_ClearLinked(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Project> p = LinkedProject(static_cast<int>(state.range(0)));
        if (!p) {
            state.SkipWithError("chain not joined");
            break;
        }
        state.ResumeTiming();
        p->Model.Clear();
        state.PauseTiming();
        if (p->Model.Relationships()->Count() != 0)
            state.SkipWithError("dependencies left");
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearLinked)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DestroyLinked(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Project> p = LinkedProject(static_cast<int>(state.range(0)));
        if (!p) {
            state.SkipWithError("chain not joined");
            break;
        }
        state.ResumeTiming();
        p.reset();
    }
}
BENCHMARK(BM_DestroyLinked)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// One task linked to many others, half as predecessor and half as successor, deleted.
void BM_DeleteHub(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>(links + 1);
        TGtTask* hub = p->Tasks[static_cast<size_t>(links / 2)];
        for (int i = 0; i <= links; ++i) {
            TGtTask* other = p->Tasks[static_cast<size_t>(i)];
            if (other == hub)
                continue;
            bool joined = false;
            if (i < links / 2)
                p->Model.JoinRelationship(other, hub, joined, ndFS);
            else
                p->Model.JoinRelationship(hub, other, joined, ndFS);
        }
        if (p->Model.Relationships()->Count() != links) {
            state.SkipWithError("links not joined");
            break;
        }
        p->Model.AddNotifier(TNotifyEvent::FromCallable([](TObject*) {}));
        state.ResumeTiming();
        p->Model.DeleteTask(hub);
        state.PauseTiming();
        if (p->Model.Relationships()->Count() != 0)
            state.SkipWithError("links left");
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteHub)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Memory of 100,000 tasks with one segment each. Earlier benchmarks leave freed memory in the
// allocator's pools, where the model would be placed without the resident size growing:
// that memory is handed back first. model_MiB is the growth of the resident size; heap_MiB
// counts the bytes the allocator hands out, whatever pages they land on.
void BM_Memory100k(benchmark::State& state) {
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ResidentMiB();
        const struct mallinfo2 heapBefore = mallinfo2();
        auto p = std::make_unique<Project>(100000);
        const struct mallinfo2 heapAfter = mallinfo2();
        const double after = ResidentMiB();
        state.counters["rss_MiB"] = after;
        state.counters["model_MiB"] = after - before;
        state.counters["heap_MiB"] =
            (static_cast<double>(heapAfter.uordblks + heapAfter.hblkhd) -
             static_cast<double>(heapBefore.uordblks + heapBefore.hblkhd)) /
            (1024.0 * 1024.0);
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Memory100k)->Iterations(1)->Unit(benchmark::kMillisecond);

// A chain of dependencies joined from its end backwards, as a file listing them by successor
// from the last may hold them: each join's test for a cycle must not walk the chain joined
// so far.
void BM_JoinChainBackwards(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        p->Model.BeginUpdate();
        for (size_t i = p->Tasks.size() - 1; i-- > 0;) {
            bool joined = false;
            p->Model.JoinRelationship(p->Tasks[i], p->Tasks[i + 1], joined, ndSS);
        }
        p->Model.EndUpdate();
        state.PauseTiming();
        if (p->Model.Relationships()->Count() != state.range(0) - 1)
            state.SkipWithError("chain not joined");
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinChainBackwards)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The work of reading a large file, without the file: tasks added with an identifier and a
// segment each, then dependencies joined by identifier as a file lists them (the predecessor
// ascending, the successor at most 2,000 tasks later, a quarter of them with a lag).
struct LoadLike {
    TGtCalendar Calendar;
    std::unique_ptr<TGtSimpleModel> Model = std::make_unique<TGtSimpleModel>();

    LoadLike() { Model->SetDefaultCalendar(&Calendar); }

    void AddTasks(int ACount) {
        Model->BeginUpdate();
        Model->ReserveTasks(static_cast<size_t>(ACount));
        for (int i = 0; i < ACount; ++i) {
            TGtTask* t = Model->AddTask();
            t->SetID(i + 1);
            t->Durations()->First()->SetStartAndHours(1 + i % 40, Monday + i % 700);
        }
        Model->EndUpdate();
    }

    // Returns how many were joined.
    int JoinLinks(int ACount) {
        std::mt19937 random(7);
        std::vector<std::pair<int, int>> pairs;
        pairs.reserve(static_cast<size_t>(ACount));
        for (int i = 0; i < ACount; ++i) {
            const int p = static_cast<int>(random() % static_cast<unsigned>(ACount - 1));
            const int room = std::min(2000, ACount - 1 - p);
            pairs.emplace_back(p + 1, p + 2 + static_cast<int>(random() % static_cast<unsigned>(room)));
        }
        std::sort(pairs.begin(), pairs.end());
        Model->BeginUpdate();
        Model->Relationships()->Reserve(pairs.size());
        int joined = 0;
        for (size_t i = 0; i < pairs.size(); ++i) {
            bool ok = false;
            TGtRelationShip* r = Model->JoinRelationshipByID(pairs[i].first, pairs[i].second, ok,
                                                             static_cast<TGtTaskDependency>(i % 4));
            if (r && ok) {
                ++joined;
                if (i % 4 == 0)
                    r->SetInterval(static_cast<int>(i % 16));
            }
        }
        Model->EndUpdate();
        return joined;
    }
};

void BM_LoadAddTasks(benchmark::State& state) {
    for (auto _ : state) {
        LoadLike p;
        p.AddTasks(static_cast<int>(state.range(0)));
        state.PauseTiming();
        p.Model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAddTasks)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadJoinLinks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        LoadLike p;
        p.AddTasks(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        const int joined = p.JoinLinks(static_cast<int>(state.range(0)));
        state.PauseTiming();
        state.counters["joined"] = joined;
        p.Model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadJoinLinks)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Freeing a loaded model, as replacing the open project does; heap_MiB is what it held.
void BM_LoadDestroy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const struct mallinfo2 before = mallinfo2();
        LoadLike p;
        p.AddTasks(static_cast<int>(state.range(0)));
        p.JoinLinks(static_cast<int>(state.range(0)));
        const struct mallinfo2 after = mallinfo2();
        state.counters["heap_MiB"] = (static_cast<double>(after.uordblks + after.hblkhd) -
                                      static_cast<double>(before.uordblks + before.hblkhd)) /
                                     (1024.0 * 1024.0);
        state.ResumeTiming();
        p.Model.reset();
    }
}
BENCHMARK(BM_LoadDestroy)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

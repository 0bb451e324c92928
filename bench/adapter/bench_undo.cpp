// Undo on the generated 100,000-task project with 100,000 dependencies: recording a step (the
// edit with its scheduling), undoing and redoing it, the memory of 1,000 steps, and a Clear
// All Tasks step.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/adapter/GenProject.h"
#include "bench/common/QtBenchmarkMain.h"

namespace {

struct Project {
    TGtProjectSession Session;
    TGtCustomModel& Model;
    std::vector<TGtTask*> Leaves;
    TGtUndoStack* Stack = nullptr;
    int TopCount = 0, LinkCount = 0;

    Project() : Model(*Session.Model()) {
        GenerateProject(Session, {100000, 100000, 7});
        std::vector<TGtTask*> pending;
        for (int i = 0; i < Model.Count(); ++i)
            pending.push_back(Model.Tasks(i));
        while (!pending.empty()) {
            TGtTask* t = pending.back();
            pending.pop_back();
            if (!t->HasChildren())
                Leaves.push_back(t);
            for (int i = 0; i < t->ChildCount(); ++i)
                pending.push_back(t->Child(i));
        }
        TopCount = Model.Count();
        LinkCount = Model.Relationships()->Count();
        Stack = Model.EnableUndo();
    }
};

Project& Shared() {
    static Project* p = new Project;
    return *p;
}

double HeapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// One move of a leaf by a day, with its pushes and parent growth, as one step.
void MoveStep(Project& P, std::mt19937& Random) {
    TGtTask* t = P.Leaves[Random() % P.Leaves.size()];
    TGtUndoStep step(&P.Model, GtStepName("Move", t));
    t->MoveTo(t->StartTime() + 1);
}

void BM_RecordMoveStep(benchmark::State& state) {
    Project& p = Shared();
    std::mt19937 random(11);
    for (auto _ : state)
        MoveStep(p, random);
    p.Stack->Clear();
}
BENCHMARK(BM_RecordMoveStep)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedoMoveStep(benchmark::State& state) {
    Project& p = Shared();
    std::mt19937 random(12);
    for (auto _ : state) {
        state.PauseTiming();
        MoveStep(p, random);
        state.ResumeTiming();
        p.Stack->Undo();
        p.Stack->Redo();
    }
    p.Stack->Clear();
}
BENCHMARK(BM_UndoAndRedoMoveStep)->Iterations(300)->Unit(benchmark::kMillisecond);

// 1,000 steps of moves, renames and single deletions: the heap the stack holds on top of the
// model (deleted tasks stay in their steps and count here).
void BM_Memory1000Steps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>();
        std::mt19937 random(13);
        malloc_trim(0);
        state.ResumeTiming();
        const double before = HeapMiB();
        for (int i = 0; i < 1000; ++i) {
            switch (i % 3) {
            case 0:
                MoveStep(*p, random);
                break;
            case 1: {
                TGtTask* t = p->Leaves[random() % p->Leaves.size()];
                TGtUndoStep step(&p->Model, GtStepName("Rename", t));
                t->SetText("Renamed task number " + std::to_string(i));
                break;
            }
            default: {
                const size_t at = random() % p->Leaves.size();
                TGtTask* t = p->Leaves[at];
                p->Leaves.erase(p->Leaves.begin() + static_cast<std::ptrdiff_t>(at));
                TGtUndoStep step(&p->Model, GtStepName("Delete", t));
                p->Model.DeleteTask(t);
                break;
            }
            }
        }
        state.counters["stack_MiB"] = HeapMiB() - before;
        state.counters["steps"] = static_cast<double>(p->Stack->Count());
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Memory1000Steps)->Iterations(1)->Unit(benchmark::kMillisecond);

// Clear All Tasks of the whole model as one step, and its undo; each timed on its own.
void BM_ClearAllStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        {
            TGtUndoStep step(&p->Model, "Clear All Tasks");
            p->Model.Clear();
        }
        const auto t1 = std::chrono::steady_clock::now();
        p->Stack->Undo();
        const auto t2 = std::chrono::steady_clock::now();
        state.counters["record_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        state.counters["undo_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        if (p->Model.Count() != p->TopCount || p->Model.Relationships()->Count() != p->LinkCount)
            state.SkipWithError("the model did not come back");
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearAllStep)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

KWG_QT_BENCHMARK_MAIN();

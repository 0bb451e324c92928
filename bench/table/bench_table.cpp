// The task table beside the chart on generated projects of 100,000 and 1,000,000 tasks (as many
// dependencies): what the table adds to opening a file, a scroll step of table and chart
// together, a one-cell edit with both repainted, and the name filter. Table 692 x 1000 and
// chart 1600 x 1000, as a large window shows them.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/adapter/GenProject.h"
#include "bench/common/QtBenchmarkMain.h"
#include "table/GtChartRows.h"
#include "table/GtTableEdit.h"
#include "table/GtTableFilter.h"
#include "table/GtTablePainter.h"

namespace {

constexpr int ChartWidth = 1600;
constexpr int Height = 1000;

// One opened project with its chart view, the table's rows and painter, and the two images.
struct TBench {
    TGtProjectSession Session;
    TGtChartTableRows Rows{Session.Gantt()};
    TGtTablePainter Table;
    QImage ChartImage{ChartWidth, Height, QImage::Format_RGB32};
    QImage TableImage;

    explicit TBench(int Tasks) {
        TGenOptions o;
        o.Tasks = Tasks;
        o.Dependencies = Tasks;
        o.Seed = 7;
        GenerateProject(Session, o);
        Session.Gantt()->SetViewSize(ChartWidth, Height);
        TableImage = QImage(Table.Columns.TotalWidth(), Height, QImage::Format_RGB32);
        PaintBoth();
        // Into the middle of the rows.
        Rows.SetVerticalOffset(Rows.RowCount() / 2 * Rows.RowHeight());
        PaintBoth();
    }
    void PaintChart() {
        QPainter p(&ChartImage);
        PaintGantt(*Session.Gantt(), p);
    }
    void PaintTable() {
        QPainter p(&TableImage);
        Table.Paint(p, TableImage.rect(), Rows, *Session.Model());
    }
    void PaintBoth() {
        PaintChart();
        PaintTable();
    }
    // The task of the row in the middle of the view.
    TGtTask* MiddleTask() {
        return Rows.RowTask((Rows.VerticalOffset() + Height / 2) / Rows.RowHeight());
    }
};

TBench& Bench(int Tasks) {
    static std::unique_ptr<TBench> made;
    static int size = 0;
    if (size != Tasks) {
        made.reset();
        made = std::make_unique<TBench>(Tasks);
        size = Tasks;
    }
    return *made;
}

// Opening a file and painting the window's first picture, without and with the table.
void OpenProject(benchmark::State& State, bool WithTable) {
    const std::string& file = GeneratedProjectFile(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TGtProjectSession session;
        session.Open(file);
        session.Gantt()->SetViewSize(ChartWidth, Height);
        QImage chart(ChartWidth, Height, QImage::Format_RGB32);
        {
            QPainter p(&chart);
            PaintGantt(*session.Gantt(), p);
        }
        if (WithTable) {
            TGtChartTableRows rows(session.Gantt());
            TGtTablePainter table;
            QImage image(table.Columns.TotalWidth(), Height, QImage::Format_RGB32);
            QPainter p(&image);
            table.Paint(p, image.rect(), rows, *session.Model());
        }
        State.PauseTiming();
        session.Model()->Clear(); // freeing is not part of opening
        State.ResumeTiming();
    }
}
void BM_OpenProject(benchmark::State& State) { OpenProject(State, false); }
void BM_OpenProjectWithTable(benchmark::State& State) { OpenProject(State, true); }
BENCHMARK(BM_OpenProject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenProjectWithTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the table alone adds to the first picture of an opened project.
void BM_TableFirstPaint(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        TGtTablePainter table;
        b.Table = table;
        b.PaintTable();
    }
}
BENCHMARK(BM_TableFirstPaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The table's picture again, its texts shaped already (an expose, or the step after a scroll).
void BM_TablePaint(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    for (auto _ : State)
        b.PaintTable();
}
BENCHMARK(BM_TablePaint)->Arg(100000)->Unit(benchmark::kMillisecond);

// One wheel step down and back: both sides repainted each time.
void BM_ScrollStepTableAndChart(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    const int h = b.Rows.RowHeight();
    int step = 3 * h;
    for (auto _ : State) {
        b.Rows.SetVerticalOffset(b.Rows.VerticalOffset() + step);
        b.PaintBoth();
        step = -step;
    }
}
BENCHMARK(BM_ScrollStepTableAndChart)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same step with the chart alone, for the table's share of it.
void BM_ScrollStepChartOnly(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    int step = 3 * b.Rows.RowHeight();
    for (auto _ : State) {
        b.Rows.SetVerticalOffset(b.Rows.VerticalOffset() + step);
        b.PaintChart();
        step = -step;
    }
}
BENCHMARK(BM_ScrollStepChartOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A name typed into a cell, then both sides repainted.
void BM_RenameCellAndRepaint(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    TGtTableEditor editor(b.Session.Model());
    TGtTask* task = b.MiddleTask();
    std::string error;
    int n = 0;
    for (auto _ : State) {
        editor.SetCellText(task, tlName, ++n % 2 ? "Renamed" : "Named again", error);
        b.PaintBoth();
    }
}
BENCHMARK(BM_RenameCellAndRepaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A start typed into a cell (the task moves a working day, its successors follow), then both
// sides repainted.
void BM_MoveCellAndRepaint(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    TGtTableEditor editor(b.Session.Model());
    TGtTask* task = b.MiddleTask();
    while (task && task->HasChildren())
        task = task->Child(0);
    const TDateTime start = task->StartTime();
    std::string error;
    int n = 0;
    for (auto _ : State) {
        editor.SetCellText(task, tlStart, GtFormatTableDate(start + (++n % 2 ? 1 : 0)), error);
        b.PaintBoth();
    }
}
BENCHMARK(BM_MoveCellAndRepaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The filter over every name, the chart's rows laid out for it, and both sides repainted.
void BM_FilterNames(benchmark::State& State) {
    TBench& b = Bench(static_cast<int>(State.range(0)));
    std::unordered_set<const TGtTask*> shown;
    for (auto _ : State) {
        shown = GtFilterTasks(*b.Session.Model(), "task 1");
        b.Session.Gantt()->SetRowFilter(&shown);
        b.Rows.SetVerticalOffset(0);
        b.PaintBoth();
        State.PauseTiming();
        b.Session.Gantt()->SetRowFilter(nullptr);
        b.PaintBoth();
        State.ResumeTiming();
    }
    State.counters["rows"] = static_cast<double>(shown.size());
}
BENCHMARK(BM_FilterNames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

KWG_QT_BENCHMARK_MAIN();

// The workbench on large generated projects: from constructing the main window with a file
// argument to its first painted chart, and the window's open command followed by the paint.
//   build-*/bin/bench_app [--benchmark_filter=...]
// The real process's start is measured from outside by bench/app/measure_start.sh.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "app/uMain.h"
#include "bench/adapter/GenProject.h"

namespace {

// Runs the event loop until the chart has painted a picture newer than Generation.
void WaitForPaint(TfmMain& Window, unsigned Generation) {
    QElapsedTimer timer;
    timer.start();
    while (Window.kwGantt1()->BufferGeneration() == Generation) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (timer.elapsed() > 30000)
            throw std::runtime_error("the chart was never painted");
    }
}

// Construction, the start steps with the file argument (file type registration included),
// show, and the event loop until the chart's first paint.
void BM_StartToFirstPaint(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    int tasks = 0;
    for (auto _ : State) {
        auto window = std::make_unique<TfmMain>();
        window->FormCreate({file}, true);
        window->show();
        WaitForPaint(*window, 0);
        State.PauseTiming();
        tasks = window->GtSimpleModel1()->Count();
        window.reset();
        State.ResumeTiming();
    }
    State.counters["top_level_tasks"] = tasks;
}
BENCHMARK(BM_StartToFirstPaint)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opens File in the shown window and runs the event loop until the chart has painted it and
// the project it replaced has been freed after that paint. Returns the seconds from the open
// command until the new project was on screen; Freed gets the milliseconds the freeing took.
double OpenUntilShown(TfmMain& Window, const std::string& File, double& Freed) {
    const unsigned painted = Window.kwGantt1()->BufferGeneration();
    QElapsedTimer clock;
    qint64 shown = -1;
    const QMetaObject::Connection c =
        QObject::connect(&Window, &TfmMain::projectShown, [&] { shown = clock.nsecsElapsed(); });
    clock.start();
    Window.FileOpen1Accept(File);
    WaitForPaint(Window, painted);
    while (Window.ReplacedProjectPending()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (clock.elapsed() > 60000)
            throw std::runtime_error("the replaced project was never freed");
    }
    QObject::disconnect(c);
    Freed = static_cast<double>(clock.nsecsElapsed() - shown) / 1e6;
    return static_cast<double>(shown) / 1e9;
}

// The open command of a shown window that already holds the same project, until the chart
// has painted the newly opened one (KWG_BENCH_PROJECT: that file at every size). The replaced
// project is freed after that paint, outside the timed part: freed_ms.
void BM_OpenAndPaint(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    TfmMain window;
    window.FormCreate({}, false);
    window.show();
    WaitForPaint(window, 0);
    double freed = 0, total = 0;
    // Every timed open replaces a project of the same size.
    OpenUntilShown(window, file, freed);
    for (auto _ : State) {
        State.SetIterationTime(OpenUntilShown(window, file, freed));
        total += freed;
    }
    State.counters["top_level_tasks"] = window.GtSimpleModel1()->Count();
    State.counters["freed_ms"] = total / static_cast<double>(State.iterations());
}
BENCHMARK(BM_OpenAndPaint)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OpenAndPaint)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same open in a shown window that holds no project: the new project's load and paint
// alone, against which BM_OpenAndPaint shows what replacing the old project adds.
void BM_OpenIntoEmptyWindow(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    int tasks = 0;
    double freed = 0;
    for (auto _ : State) {
        auto window = std::make_unique<TfmMain>();
        window->FormCreate({}, false);
        window->show();
        WaitForPaint(*window, 0);
        State.SetIterationTime(OpenUntilShown(*window, file, freed));
        tasks = window->GtSimpleModel1()->Count();
        window.reset();
    }
    State.counters["top_level_tasks"] = tasks;
}
BENCHMARK(BM_OpenIntoEmptyWindow)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The open into an empty window split into its phases, in counters (milliseconds): the open
// command itself (reading, parsing, the adapter, the window taking the model) without the
// paints that fall into it, the paints of chart and table until the first picture (wherever
// they fell) and the events between them. BM_OpenSteps splits the file's part of it.
class TPaintClock : public QObject {
public:
    qint64 Spent = 0; // nanoseconds in the widget's paints
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::Paint)
            return false;
        QElapsedTimer t;
        t.start();
        Watched->event(Event);
        Spent += t.nsecsElapsed();
        return true;
    }
};

void BM_OpenPhases(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    double open = 0, chart = 0, table = 0, events = 0;
    constexpr double ms = 1e-6;
    auto inWindow = [&] {
        auto window = std::make_unique<TfmMain>();
        window->FormCreate({}, false);
        window->show();
        WaitForPaint(*window, 0);
        const unsigned painted = window->kwGantt1()->BufferGeneration();
        TPaintClock chartClock, tableClock;
        window->kwGantt1()->installEventFilter(&chartClock);
        window->TaskTable()->installEventFilter(&tableClock);
        QElapsedTimer clock;
        clock.start();
        window->FileOpen1Accept(file);
        const qint64 opened = clock.nsecsElapsed();
        const qint64 paintsInOpen = chartClock.Spent + tableClock.Spent;
        WaitForPaint(*window, painted);
        QCoreApplication::processEvents(); // the table's paint, when it comes apart
        const qint64 done = clock.nsecsElapsed();
        const qint64 paints = chartClock.Spent + tableClock.Spent;
        open += static_cast<double>(opened - paintsInOpen) * ms;
        chart += static_cast<double>(chartClock.Spent) * ms;
        table += static_cast<double>(tableClock.Spent) * ms;
        events += static_cast<double>(done - opened - (paints - paintsInOpen)) * ms;
        window->kwGantt1()->removeEventFilter(&chartClock);
        window->TaskTable()->removeEventFilter(&tableClock);
        window.reset();
        return static_cast<double>(done) / 1e9;
    };
    // Once untimed, so that each timed open finds the memory a freed project left (the first
    // touch of fresh memory is slow).
    inWindow();
    open = chart = table = events = 0;
    for (auto _ : State)
        State.SetIterationTime(inWindow());
    const double n = static_cast<double>(State.iterations());
    State.counters["open_ms"] = open / n;
    State.counters["chart_paint_ms"] = chart / n;
    State.counters["table_paint_ms"] = table / n;
    State.counters["events_ms"] = events / n;
}
BENCHMARK(BM_OpenPhases)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The file's part of an open, step by step as the session's open runs them: the file mapped
// and parsed (one step: the parse reads the mapped pages as it goes), then the adapter filling
// the model (counters in milliseconds).
void BM_OpenSteps(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    double parse = 0, adapter = 0;
    constexpr double ms = 1e-6;
    auto steps = [&] {
        TGtProjectSession session;
        QElapsedTimer clock;
        clock.start();
        session.Document()->AnalyseFile(file);
        const qint64 analysed = clock.nsecsElapsed();
        session.Adapter()->LoadFromXML();
        const qint64 adapted = clock.nsecsElapsed();
        parse += static_cast<double>(analysed) * ms;
        adapter += static_cast<double>(adapted - analysed) * ms;
        return static_cast<double>(adapted) / 1e9;
    };
    steps();
    parse = adapter = 0;
    for (auto _ : State)
        State.SetIterationTime(steps());
    const double n = static_cast<double>(State.iterations());
    State.counters["read_and_parse_ms"] = parse / n;
    State.counters["adapter_ms"] = adapter / n;
}
BENCHMARK(BM_OpenSteps)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// The window's save of an opened project (KWG_BENCH_PROJECT: that file at every size): the
// header, the adapter building the document and the file written beside the old one and
// renamed over it, with the backup of the previous file as File > Save makes it.
void BM_WindowSave(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    TfmMain window;
    window.FormCreate({}, false);
    window.show();
    WaitForPaint(window, 0);
    double freed = 0;
    OpenUntilShown(window, file, freed);
    const std::string out = TempDir() + "/kwg_bench_window_save_" + std::to_string(::getpid()) + ".xmlprj";
    const std::string backup = TempDir() + "/kwg_bench_window_save_" + std::to_string(::getpid()) + ".BAK";
    window.Save(out);
    for (auto _ : State)
        window.Save(out, true);
    std::remove(out.c_str());
    std::remove(backup.c_str());
}
BENCHMARK(BM_WindowSave)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// An autosave of unsaved work in that project: gui_ms is the part the window's own thread
// spends (the document built and made into the recovery file's bytes), the rest is the worker
// writing them.
void BM_Autosave(benchmark::State& State) {
    const std::string& file = BenchProjectFile(static_cast<int>(State.range(0)));
    const QString folder = QDir(QString::fromStdString(TempDir()))
                               .filePath(QStringLiteral("kwg_bench_autosave_%1").arg(::getpid()));
    double gui = 0;
    {
        TfmMain window;
        window.EnableAutosave(folder, 24 * 3600 * 1000);
        window.FormCreate({}, false);
        window.show();
        WaitForPaint(window, 0);
        double freed = 0;
        OpenUntilShown(window, file, freed);
        for (auto _ : State) {
            window.SetModified(true);
            QElapsedTimer clock;
            clock.start();
            window.Autosave();
            gui += static_cast<double>(clock.nsecsElapsed()) / 1e6;
            while (window.AutosaveBusy())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        window.SetModified(false);
    }
    State.counters["gui_ms"] = gui / static_cast<double>(State.iterations());
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_Autosave)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // The start registers the file type: into a folder of the benchmark's own. What the window
    // remembers (splitter, columns, page setup) goes there too: no figure depends on the user's.
    const QString data = QDir(QString::fromStdString(TempDir()))
                             .filePath(QStringLiteral("kwg_bench_app_data_%1").arg(::getpid()));
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(data).filePath(QStringLiteral("config")).toLocal8Bit());
    int result = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    QDir(data).removeRecursively();
    return result;
}

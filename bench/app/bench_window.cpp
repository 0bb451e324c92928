// The workbench window on a large opened project, as a user meets it: a 1400 x 900 window
// with the task table beside the chart, scrolled into the middle of the rows. Each step is
// timed from the user's input (a wheel notch, a page, a mouse move) until the window has
// painted what it changed, chart and table alike.
//   KWG_BENCH_PROJECT=FILE build/bin/bench_window [--benchmark_filter=...]
// (without KWG_BENCH_PROJECT a generated project of 100,000 tasks and links).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "app/uMain.h"
#include "bench/adapter/GenProject.h"

namespace {

constexpr int WindowWidth = 1400;
constexpr int WindowHeight = 900;

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    unsigned Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

struct TWindowBench {
    QTemporaryDir SettingsDir;
    TfmMain Window;
    TPaintCounter ChartPaints;
    TPaintCounter TablePaints;
    std::string File;

    explicit TWindowBench(const std::string& AFile) : File(AFile) {
        // The window's remembered splitter and columns are the defaults, not the user's.
        const QString ini = SettingsDir.filePath(QStringLiteral("bench.ini"));
        Window.Dialogs.Settings = [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); };
        Window.FormCreate({}, false);
        Window.resize(WindowWidth, WindowHeight);
        Window.show();
        Chart()->installEventFilter(&ChartPaints);
        Table()->installEventFilter(&TablePaints);
        Settle();
        Window.FileOpen1Accept(File);
        Settle();
        // Into the middle of the rows, where links come from above and below.
        TGtChartTableRows rows(Chart());
        rows.SetVerticalOffset(rows.RowCount() / 2 * rows.RowHeight());
        Settle();
    }
    TkwGantt* Chart() const { return Window.kwGantt1(); }
    TGtTaskTable* Table() const { return Window.TaskTable(); }

    // Runs the event loop until nothing is left to do.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Runs the event loop until the chart (and the table, when asked) painted after the step.
    void WaitForPaints(unsigned Chart0, unsigned Table0, bool Table) {
        QElapsedTimer timer;
        timer.start();
        while (ChartPaints.Count == Chart0 || (Table && TablePaints.Count == Table0)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (timer.elapsed() > 30000)
                throw std::runtime_error("the window never painted the step");
        }
    }
    // Does Step, then waits for its paints.
    template <typename F> void Timed(F Step, bool Table) {
        const unsigned c = ChartPaints.Count, t = TablePaints.Count;
        Step();
        WaitForPaints(c, t, Table);
    }

    void Wheel(QWidget* W, QPoint Delta, Qt::KeyboardModifiers Mods) {
        const QPointF at(W->width() / 2, W->height() / 2);
        QWheelEvent e(at, W->mapToGlobal(at), QPoint(), Delta, Qt::NoButton, Mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(W, &e);
    }
    void Mouse(QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
        QWidget* w = Chart();
        QMouseEvent e(Type, QPointF(P), w->mapToGlobal(QPointF(P)), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Key(QWidget* W, int K) {
        QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(W, &press);
        QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
        QApplication::sendEvent(W, &release);
    }

    // A point in the middle of the bar of a leaf task in view (widget coordinates), on a row
    // near the middle of the chart; false when there is none.
    bool BarInView(QPoint& At) {
        TGtPainter* painter = Chart()->Painter();
        const TRect chart = Chart()->GetChartRect();
        const int rowHeight = Chart()->Options()->DefaultRowHeight();
        for (int y = (chart.Top + chart.Bottom) / 2; y < chart.Bottom - rowHeight; y += rowHeight) {
            TGtTask* task = painter->TaskAtRow(y);
            if (!task || task->HasChildren() || task->Milestone())
                continue;
            TRect bar;
            painter->TaskBarRect(task, bar);
            const int left = std::max(bar.Left, chart.Left + 2), right = std::min(bar.Right, chart.Right - 40);
            if (right - left < 12)
                continue;
            At = QPoint((left + right) / 2, (bar.Top + bar.Bottom) / 2) + Chart()->ChartOrigin();
            return true;
        }
        return false;
    }
};

// One window per process, opened once (opening a million tasks takes seconds); closed before
// the application goes.
std::unique_ptr<TWindowBench> Made;
TWindowBench& Bench(int N) {
    if (!Made)
        Made = std::make_unique<TWindowBench>(BenchProjectFile(N));
    return *Made;
}

void Counters(benchmark::State& State, TWindowBench& B) {
    State.counters["rows"] = TGtChartTableRows(B.Chart()).RowCount();
}

// The whole chart and table painted again (an expose of the window), chart from its model.
void BM_WindowPaint(benchmark::State& State) {
    TWindowBench& b = Bench(static_cast<int>(State.range(0)));
    for (auto _ : State)
        b.Timed(
            [&] {
                b.Chart()->InvalidateChart();
                b.Table()->update();
            },
            true);
    Counters(State, b);
}

// A step there and back, one way each iteration: Step(forward) is the user's input, timed
// until the chart (and the table, when Table) painted it.
template <typename F> void BackAndForth(benchmark::State& State, bool Table, const F& Step) {
    TWindowBench& b = Bench(static_cast<int>(State.range(0)));
    bool forward = true;
    for (auto _ : State) {
        b.Timed([&] { Step(b, forward); }, Table);
        forward = !forward;
    }
}

// One wheel notch down and back up over the chart: the rows of both sides move.
void BM_WheelChart(benchmark::State& State) {
    BackAndForth(State, true, [](TWindowBench& B, bool Down) {
        B.Wheel(B.Chart(), QPoint(0, Down ? -120 : 120), Qt::NoModifier);
    });
}

// The same notch over the table.
void BM_WheelTable(benchmark::State& State) {
    BackAndForth(State, true, [](TWindowBench& B, bool Down) {
        B.Wheel(B.Table(), QPoint(0, Down ? -120 : 120), Qt::NoModifier);
    });
}

// A page down and back up on the chart's scroll bar.
void BM_PageChart(benchmark::State& State) {
    BackAndForth(State, true, [](TWindowBench& B, bool Down) {
        B.Chart()->WindowScrollBar(sbVertical)->triggerAction(Down ? QAbstractSlider::SliderPageStepAdd
                                                                   : QAbstractSlider::SliderPageStepSub);
    });
}

// Page Down and Page Up in the table: the current row moves a page and the rows follow.
void BM_PageTable(benchmark::State& State) {
    Bench(static_cast<int>(State.range(0))).Table()->setFocus();
    BackAndForth(State, true, [](TWindowBench& B, bool Down) { B.Key(B.Table(), Down ? Qt::Key_PageDown : Qt::Key_PageUp); });
}

// Shift+wheel over the chart: the time axis moves by three units, the table stays.
void BM_WheelTime(benchmark::State& State) {
    BackAndForth(State, false, [](TWindowBench& B, bool Later) {
        B.Wheel(B.Chart(), QPoint(0, Later ? -120 : 120), Qt::ShiftModifier);
    });
}

// A bar taken by the mouse and moved: each move draws the dotted figure; timed per move until
// the chart painted it. The gesture is cancelled afterwards, so the project stays as it was.
void BM_DragBarMove(benchmark::State& State) {
    TWindowBench& b = Bench(static_cast<int>(State.range(0)));
    QPoint at;
    if (!b.BarInView(at)) {
        State.SkipWithError("no bar in view");
        return;
    }
    b.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    b.Mouse(QEvent::MouseMove, at + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    TWindowBench::Settle();
    int i = 0;
    for (auto _ : State) {
        const QPoint p = at + QPoint(4 + (i * 7) % 120, 0);
        b.Timed([&] { b.Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }, false);
        ++i;
    }
    State.counters["state"] = b.Chart()->Controller()->State();
    b.Chart()->Controller()->Cancel();
    b.Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    TWindowBench::Settle();
}

// A whole drag of a bar by a day: press, five moves, release; until the window painted the
// moved task (its successors rescheduled, one undo step). Every other drag goes back.
void BM_DragBarDrop(benchmark::State& State) {
    TWindowBench& b = Bench(static_cast<int>(State.range(0)));
    QPoint at;
    if (!b.BarInView(at)) {
        State.SkipWithError("no bar in view");
        return;
    }
    const int day = std::max(8, b.Chart()->Timeline()->UnitWidth());
    int direction = 1;
    for (auto _ : State) {
        b.Timed(
            [&] {
                b.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                for (int m = 1; m <= 5; ++m)
                    b.Mouse(QEvent::MouseMove, at + QPoint(direction * day * m / 5, 0), Qt::NoButton, Qt::LeftButton);
                b.Mouse(QEvent::MouseButtonRelease, at + QPoint(direction * day, 0), Qt::LeftButton, Qt::NoButton);
            },
            true);
        at += QPoint(direction * day, 0);
        direction = -direction;
    }
}

// A summary task in view collapsed and expanded again (as its handle in the table does), until
// both sides painted the rows that moved.
void BM_CollapseGroup(benchmark::State& State) {
    TWindowBench& b = Bench(static_cast<int>(State.range(0)));
    TGtChartTableRows rows(b.Chart());
    const int top = b.Chart()->VScrollBar()->Position() / rows.RowHeight();
    TGtTask* group = nullptr;
    for (int r = top; r < top + 30 && !group; ++r)
        if (TGtTask* t = rows.RowTask(r); t && t->HasChildren() && t->Expanded())
            group = t;
    if (!group) {
        State.SkipWithError("no expanded summary in view");
        return;
    }
    for (auto _ : State)
        b.Timed([&] { group->SetExpanded(!group->Expanded()); }, true);
    if (!group->Expanded())
        b.Timed([&] { group->SetExpanded(true); }, true);
    State.counters["children"] = group->ChildCount();
}

// Arg is the size of the generated project; KWG_BENCH_PROJECT names a file instead.
BENCHMARK(BM_WindowPaint)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelChart)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelTable)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageChart)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageTable)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WheelTime)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragBarMove)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragBarDrop)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollapseGroup)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Events sent straight to the chart leave the application's button state up: its pointer
    // grab is refused on the offscreen platform, and says so on every press.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
        if (!Message.contains(QLatin1String("grabbing the mouse")) && previous)
            previous(Type, Context, Message);
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Made.reset();
    return 0;
}

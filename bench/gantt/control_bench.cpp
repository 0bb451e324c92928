// Speed of the chart's interaction on a chart of 100,000 tasks: a mouse move over the chart
// (hit test, cursor choice, rubber band), one scroll step repainted, one zoom step repainted.
//   build-*/bin/bench_control [--benchmark_filter=...]
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/QtBenchmarkMain.h"
#include "gantt/GtChart.h"
#include "model/GtModels.h"
#include "rtl/DateUtils.h"

namespace {

constexpr int TaskCount = 100000;

// One chart, built once: 100,000 top-level tasks of one to three segments spread over a
// year, linked in short chains, in a shown 1200 x 800 chart with 25-pixel rows.
struct TBigChart {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TkwGantt Chart;
    TDateTime Monday = kwg::EncodeDate(2024, 1, 8);

    TBigChart() {
        Model.SetDefaultCalendar(&Calendar);
        Model.BeginUpdate();
        TGtTask* previous = nullptr;
        for (int i = 0; i < TaskCount; ++i) {
            TGtTask* t = Model.AddTask();
            const TDateTime start = Monday + (i * 7) % 365 + 8 / 24.0;
            t->Durations()->First()->SetStartAndHours(8 + i % 17, start);
            if (i % 3 == 0)
                t->Durations()->Add()->SetStartAndHours(4, start + 5);
            t->SetCompleteRate(i % 100);
            if (previous && i % 4 != 0) {
                bool joined = false;
                Model.JoinRelationship(previous, t, joined, ndFS);
            }
            previous = t;
        }
        Model.EndUpdate();
        Chart.SetClock([this] { return Monday; });
        Chart.SetDefaultCalendar(&Calendar);
        Chart.Options()->SetDefaultRowHeight(25);
        Chart.Options()->SetTaskBarHeight(8);
        Chart.Timeline()->SetStartDate(Monday);
        Chart.SetModel(&Model);
        Chart.resize(1200, 800);
        Chart.show();
        Chart.RepaintChart();
        QApplication::processEvents();
    }
    ~TBigChart() { Chart.SetModel(nullptr); }

    void Send(QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(P), Chart.mapToGlobal(QPointF(P)), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(&Chart, &e);
    }
};

TBigChart& Big() {
    static TBigChart chart;
    return chart;
}

// Hover over bars, handles, finish zones and empty rows: hit tests and the cursor choice.
void BM_HoverMove(benchmark::State& State) {
    TBigChart& b = Big();
    int i = 0;
    for (auto _ : State) {
        const QPoint p(5 + (i * 37) % 1100, 50 + (i * 13) % 700);
        b.Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        ++i;
    }
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMicrosecond);

// A move gesture in progress: every move erases and draws the dotted figure.
void BM_DragMove(benchmark::State& State) {
    TBigChart& b = Big();
    b.Chart.RepaintChart();
    const QPoint down(12, 64);
    b.Send(QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    b.Send(QEvent::MouseMove, down + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    int i = 0;
    for (auto _ : State) {
        b.Send(QEvent::MouseMove, QPoint(20 + (i * 7) % 1000, 64), Qt::NoButton, Qt::LeftButton);
        ++i;
    }
    b.Chart.Controller()->Cancel();
    b.Chart.Controller()->Abort();
    State.counters["state_after"] = b.Chart.Controller()->State();
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);

// One page of rows down and back up, each step repainted at once.
void BM_ScrollPage(benchmark::State& State) {
    TBigChart& b = Big();
    QScrollBar* bar = b.Chart.WindowScrollBar(sbVertical);
    bool down = true;
    for (auto _ : State) {
        bar->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        down = !down;
    }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

// One time unit to the right and back, each step repainted at once.
void BM_ScrollUnit(benchmark::State& State) {
    TBigChart& b = Big();
    QScrollBar* bar = b.Chart.WindowScrollBar(sbHorizontal);
    b.Chart.HScrollBar()->SetPosition(100);
    bool right = true;
    for (auto _ : State) {
        bar->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        right = !right;
    }
}
BENCHMARK(BM_ScrollUnit)->Unit(benchmark::kMillisecond);

// One zoom level in and back out around the middle, each repainted at once.
void BM_ZoomStep(benchmark::State& State) {
    TBigChart& b = Big();
    bool in = true;
    for (auto _ : State) {
        if (in)
            b.Chart.ZoomIn();
        else
            b.Chart.ZoomOut();
        in = !in;
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

} // namespace

KWG_QT_BENCHMARK_MAIN()

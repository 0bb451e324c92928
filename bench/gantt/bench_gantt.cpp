// Paint and hit-test costs of the chart: a 1600x1000 chart of a generated 100,000-task tree with
// about 100,000 dependencies, scrolled into its middle, and a 10-task chart.
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/QtBenchmarkMain.h"
#include "gantt/kwGantt.h"
#include "rtl/DateUtils.h"

namespace {

constexpr int Groups = 2000;
constexpr int ChildrenPerGroup = 49; // with the summaries: 100,000 tasks
constexpr int RowHeight = 25;

// A project of summary tasks with children: each child one working day, one day after the
// previous one; finish-to-start links along every group, start-to-start and finish-to-finish
// links between neighbouring groups.
struct Project {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    std::unique_ptr<TkwGantt> Chart;
    TDateTime Base = kwg::EncodeDate(2007, 1, 1);
    int Links = 0;

    explicit Project(int groups, int children) {
        Model.SetDefaultCalendar(&Calendar);
        Model.BeginUpdate();
        std::vector<TGtTask*> firsts, lasts;
        for (int g = 0; g < groups; ++g) {
            TGtTask* parent = Model.AddTask();
            parent->Durations()->First()->SetStartAndHours(8, Base + g * 7 + 8.0 / 24);
            TGtTask* prev = nullptr;
            for (int c = 0; c < children; ++c) {
                TGtTask* t = Model.AddChildTask(parent);
                t->Durations()->First()->SetStartAndHours(8, Base + g * 7 + c + 8.0 / 24);
                t->SetCompleteRate(c % 100);
                if (prev) {
                    Model.Relationships()->Add(prev, t, ndFS);
                    ++Links;
                }
                prev = t;
                if (c == 0)
                    firsts.push_back(t);
            }
            lasts.push_back(prev);
        }
        for (int g = 0; g + 1 < groups; ++g) {
            Model.Relationships()->Add(firsts[g], firsts[g + 1], ndSS);
            Model.Relationships()->Add(lasts[g], lasts[g + 1], ndFF);
            Links += 2;
        }
        Model.EndUpdate();
        Chart = std::make_unique<TkwGantt>();
        Chart->SetClock([this] { return Base + 3; });
        Chart->SetModel(&Model);
        Chart->SetDefaultCalendar(&Calendar);
        Chart->Options()->SetDefaultRowHeight(RowHeight);
        Chart->Options()->SetTaskBarHeight(8);
        Chart->Options()->SetTaskPaintStyle(tsSolid);
        Chart->Options()->ProjectDateLine()->SetVisible(true);
        Chart->Timeline()->Timeout()->SetVisible(true);
    }

    // Scrolls to the rows and dates of group g.
    void ScrollToGroup(int g, int children) {
        Chart->Timeline()->SetStartDate(Base + g * 7 - 2);
        TGtScrollBar* v = Chart->VScrollBar();
        v->SetFieldsDirect(10, 10, RowHeight, (1 + Groups * (children + 1)) * RowHeight);
        v->SetPosition(g * (children + 1) * RowHeight);
    }
};

Project& Large() {
    static Project p(Groups, ChildrenPerGroup);
    return p;
}

void PaintOnce(TCustomGantt& chart, QImage& img) {
    QPainter painter(&img);
    PaintGantt(chart, painter);
}

// The large project in a 1600x1000 chart scrolled to its middle, and the image it paints into.
struct LargeView {
    Project& P = Large();
    QImage Img{1600, 1000, QImage::Format_RGB32};
    LargeView() {
        P.Chart->resize(1600, 1000);
        P.ScrollToGroup(Groups / 2, ChildrenPerGroup);
    }
    void Paint() { PaintOnce(*P.Chart, Img); }
};

void BM_PaintLargeChart(benchmark::State& state) {
    LargeView v;
    for (auto _ : state)
        v.Paint();
    state.counters["tasks"] = static_cast<double>(Groups * (ChildrenPerGroup + 1));
    state.counters["links"] = v.P.Links;
    state.counters["drawn"] = v.P.Chart->Painter()->VisibleTaskCount();
}
BENCHMARK(BM_PaintLargeChart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paint after a model change: the rows, the project dates and the link index are rebuilt.
void BM_PaintLargeChartAfterAChange(benchmark::State& state) {
    LargeView v;
    for (auto _ : state) {
        v.P.Chart->Painter()->InvalidateLayout();
        v.Paint();
    }
}
BENCHMARK(BM_PaintLargeChartAfterAChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paint after an edit through the model: a task in view moved back and forth by a day.
// Its successors move with it; the rows stay, so the link index is kept.
void BM_PaintLargeChartAfterMovingATask(benchmark::State& state) {
    LargeView v;
    TGtTask* group = v.P.Model.Tasks(Groups / 2);
    TGtDuration* segment = group->Children()[ChildrenPerGroup - 1]->Durations()->First();
    const TDateTime start = segment->StartTime();
    bool later = false;
    for (auto _ : state) {
        later = !later;
        segment->SetStartAndHours(8, later ? start + 1 : start);
        v.Paint();
    }
}
BENCHMARK(BM_PaintLargeChartAfterMovingATask)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paint after a group above the view is collapsed or expanded again: every row below it
// moves; the kept rows and links are spliced, not laid out anew.
void BM_PaintLargeChartAfterCollapsingAGroup(benchmark::State& state) {
    LargeView v;
    TGtTask* group = v.P.Model.Tasks(Groups / 4);
    for (auto _ : state) {
        group->SetExpanded(!group->Expanded());
        v.Paint();
    }
    group->SetExpanded(true);
}
BENCHMARK(BM_PaintLargeChartAfterCollapsingAGroup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DurationAtLargeChart(benchmark::State& state) {
    LargeView v;
    v.Paint();
    // A point on the bar of the fifth row below the header.
    TGtPainter* painter = v.P.Chart->Painter();
    const int y = v.P.Chart->GetChartRect().Top + 5 * RowHeight + 18;
    TGtTask* t = painter->TaskAtRow(y);
    TRect bar;
    painter->TaskBarRect(t, bar);
    const TPoint pt{bar.Left + 1, y};
    if (painter->DurationAt(pt) == nullptr)
        state.SkipWithError("no segment under the point");
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter->DurationAt(pt));
        benchmark::DoNotOptimize(painter->TaskAtRow(y));
    }
}
BENCHMARK(BM_DurationAtLargeChart)->Unit(benchmark::kMicrosecond);

void BM_RelationshipAtLargeChart(benchmark::State& state) {
    LargeView v;
    v.Paint();
    const TPoint pt{800, 500};
    for (auto _ : state)
        benchmark::DoNotOptimize(v.P.Chart->Painter()->RelationshipAt(pt));
}
BENCHMARK(BM_RelationshipAtLargeChart)->Unit(benchmark::kMicrosecond);

void BM_PaintSmallChart(benchmark::State& state) {
    static Project p(2, 4); // 10 tasks
    p.Chart->resize(800, 400);
    p.ScrollToGroup(0, 4);
    p.Chart->VScrollBar()->SetPosition(0);
    QImage img(800, 400, QImage::Format_RGB32);
    for (auto _ : state)
        PaintOnce(*p.Chart, img);
}
BENCHMARK(BM_PaintSmallChart)->Unit(benchmark::kMicrosecond);

} // namespace

KWG_QT_BENCHMARK_MAIN()

/*
 * Finds where the project lies in time and moves or scales the chart to show it. The commands read
 * the top-level tasks only and work through the chart's timeline, whose start date and zoom they
 * change. Both commands that look for tasks finish in GtScrollChartTo, which also refreshes the
 * scroll bars.
 */
#include "chart/GtViewCommands.h"

#include <algorithm>

bool GtProjectSpan(TGtChartView& Chart, TDateTime& Start, TDateTime& Finish) {
    return GtProjectSpan(Chart.Model(), Start, Finish);
}

// Start and Finish are left untouched when the result is false.
bool GtProjectSpan(TGtCustomModel* model, TDateTime& Start, TDateTime& Finish) {
    const int count = model ? model->Count() : 0;
    if (count == 0)
        return false;
    // Parents cover their children: the top level holds the whole span.
    Start = model->Tasks(0)->StartTime();
    Finish = model->Tasks(0)->FinishTime();
    for (int i = 1; i < count; ++i) {
        const TGtTask* t = model->Tasks(i);
        Start = std::min(Start, t->StartTime());
        Finish = std::max(Finish, t->FinishTime());
    }
    return true;
}

void GtScrollChartTo(TGtChartView& Chart, TDateTime Moment) {
    TGtTimeline* timeline = Chart.Timeline();
    timeline->SetStartDate(Moment);
    // Room before the moment, so that it does not stick to the edge.
    timeline->SetStartDate(Chart.XToDate(-2 * timeline->UnitWidth()));
    Chart.UpdateScrollBars();
    Chart.InvalidateChart();
}

void GtZoomToFit(TGtChartView& Chart) {
    TDateTime start = 0, finish = 0;
    if (!GtProjectSpan(Chart, start, finish))
        return;
    TGtTimeline* timeline = Chart.Timeline();
    const TRect area = Chart.GetChartRect();
    const long long width = area.Right - area.Left;
    TGtViewZoomType chosen = vzHalfYear;
    for (int z = GtMinViewZoom; z <= GtMaxViewZoom; ++z) {
        const auto zoom = static_cast<TGtViewZoomType>(z);
        // Zoom and start are set for real on each try, because DateToX measures with the chart's
        // current scale.
        Chart.SetViewZoom(zoom);
        timeline->SetStartDate(start);
        const long long span = static_cast<long long>(Chart.DateToX(finish)) - Chart.DateToX(start);
        // Two of the four units are the room GtScrollChartTo leaves before the start. With units
        // 20 wide and a chart of 800, the span may take up to 720 pixels.
        if (span + 4LL * timeline->UnitWidth() <= width) {
            chosen = zoom;
            break;
        }
    }
    // Needed when no level fitted: the loop then leaves the last one it tried, not the fallback.
    Chart.SetViewZoom(chosen);
    GtScrollChartTo(Chart, start);
}

bool GtShowTasksIfNoneInView(TGtChartView& Chart) {
    TGtCustomModel* model = Chart.Model();
    const int count = model ? model->Count() : 0;
    if (count == 0)
        return false;
    const TRect area = Chart.GetChartRect();
    const TDateTime viewStart = Chart.XToDate(area.Left);
    const TDateTime viewEnd = Chart.XToDate(area.Right);
    // One walk over the top level (parents cover their children): a task in view ends it,
    // otherwise it gives the project's start.
    TDateTime start = model->Tasks(0)->StartTime();
    for (int i = 0; i < count; ++i) {
        const TGtTask* t = model->Tasks(i);
        // A task that only touches an edge of the view counts as shown.
        if (t->StartTime() <= viewEnd && t->FinishTime() >= viewStart)
            return false;
        start = std::min(start, t->StartTime());
    }
    GtScrollChartTo(Chart, start);
    return true;
}

// Task geometry and hit testing: rectangles of rows, bars, segments and completion strips,
// and the task or segment under a point. Rows are found by index, never by walking them all.
#include <algorithm>

#include "chart/GtChartView.h"
#include "chart/GtPainter.h"

// While FPainting is set the paint's own height is used, otherwise the current option. RowOffset
// switches on the same flag, so the two must change together.
int TGtPainter::RowHeight() const { return FPainting ? FPaintRowHeight : FGantt->Options()->DefaultRowHeight(); }

// The Y of the top of row 0. With the chart top at 40 and a vertical offset of 100 it is -60, so
// with rows of 20 row 5 starts at 5 * 20 - 60 = 40.
int TGtPainter::RowOffset() const {
    return FPainting ? FPaintRowOffset : FGantt->GetChartRect().Top - FGantt->VerticalOffset();
}

// The caller passes a non-null task with its own row; neither is checked. Widen gives a milestone
// half a row height on both sides, while the hit tests below pass false and use the dates alone.
TRect TGtPainter::RowRectOf(const TGtTask* aTask, int aRow, bool Widen) const {
    const int h = RowHeight();
    TRect r{FTimeline->DateToX(aTask->StartTime()), aRow * h, FTimeline->DateToX(aTask->FinishTime()), (aRow + 1) * h};
    if (Widen && aTask->Milestone()) {
        const int half = (r.Bottom - r.Top) / 2;
        r.Left -= half;
        r.Right += half;
    }
    r.Offset(0, RowOffset());
    return r;
}

// The bar hangs from the bottom of the row: a row from 0 to 20 with a bar height of 10 gives 8 to
// 18. A height of 30 does not fit, so the bar fills 2 to 18.
TRect TGtPainter::BarRectOf(const TRect& aRowRect) const {
    TRect r = aRowRect;
    r.Top += 2;
    r.Bottom -= 2;
    const int barHeight = FGantt->Options()->TaskBarHeight();
    if (r.Bottom - barHeight > r.Top)
        r.Top = r.Bottom - barHeight;
    return r;
}

TRect TGtPainter::SegmentRectOf(const TGtDuration* aSegment, const TRect& aBarRect, bool Widen) const {
    TRect r{FTimeline->DateToX(aSegment->StartTime()), aBarRect.Top, FTimeline->DateToX(aSegment->FinishTime()),
            aBarRect.Bottom};
    if (Widen) {
        const int half = (aBarRect.Bottom - aBarRect.Top) / 2;
        r.Left -= half;
        r.Right += half;
    }
    return r;
}

// The result is emptied first, so a task without a row leaves an empty rectangle. A task that is
// not visible passes only while the layout has a filter.
void TGtPainter::TaskRowRect(TGtTask* aTask, TRect& aRect) {
    aRect = {};
    if (!aTask || !FGantt || (!aTask->IsVisible() && !FLayout.Filter()) || !ContainsTask(aTask))
        return;
    TGtLockGuard guard(FLock);
    const int row = RowOf(aTask);
    if (row < 0 || row >= RowCount())
        return;
    aRect = RowRectOf(aTask, row, false);
}

void TGtPainter::TaskBarRect(TGtTask* aTask, TRect& aRect) {
    TaskRowRect(aTask, aRect);
    aRect = BarRectOf(aRect);
}

// The strip takes the three pixels above the bar, for a bar top of 8 those from 5 to 8. It lies
// outside the bar, so DurationAt does not find it.
void TGtPainter::TaskRateRect(TGtTask* aTask, TRect& aRect) {
    TaskBarRect(aTask, aRect);
    aRect.Bottom = aRect.Top;
    aRect.Top -= 3;
}

void TGtPainter::DurationRect(TGtDuration* aDuration, TRect& aRect) {
    aRect = {};
    if (!aDuration || !aDuration->Durations())
        return;
    TaskRowRect(aDuration->Durations()->Task(), aRect);
    aRect.Left = FTimeline->DateToX(aDuration->StartTime());
    aRect.Right = FTimeline->DateToX(aDuration->FinishTime());
}

TRect TGtPainter::SegmentBarRect(TGtDuration* aDuration) {
    TRect seg;
    DurationRect(aDuration, seg);
    TRect bar;
    TaskBarRect(aDuration->Durations()->Task(), bar);
    return TRect{seg.Left, bar.Top, seg.Right, bar.Bottom};
}

// On a segment narrower than the zone this reaches left of its start; IsFinishZone asks DurationAt
// first, which keeps the hit on the segment.
TRect TGtPainter::FinishZoneRect(TGtDuration* aDuration) {
    TRect r = SegmentBarRect(aDuration);
    r.Left = r.Right - FinishZoneWidth;
    return r;
}

// One segment at a time carries the handle. With segments of 8 and 16 hours and 12 completed, the
// first has 8 < 12 and gets none, the second 24 >= 12 and gets it. With exactly 8 completed the
// first keeps it, as the second has an empty strip.
TRect TGtPainter::CompletionHandleRect(TGtDuration* aDuration) {
    TGtTask* task = aDuration->Durations()->Task();
    TRect r;
    CompleteRateRect(aDuration, r);
    if (r.Right != r.Left) {
        // The handle sits where the completed part ends, which is not in an earlier segment.
        if (aDuration->HoursThrough() < task->CompletedHours())
            return {};
        r.Left = std::max(r.Left, r.Right - CompletionHandleWidth);
        return r;
    }
    // Nothing complete: the handle is at the start of the first segment.
    if (task->CompletedHours() != 0 || aDuration != task->Durations()->First())
        return {};
    r.Right = r.Left + CompletionHandleWidth;
    return r;
}

void TGtPainter::CompleteRateRect(TGtDuration* aDuration, TRect& aRect) {
    aRect = {};
    if (!aDuration || !aDuration->Durations())
        return;
    TGtTask* task = aDuration->Durations()->Task();
    TaskRateRect(task, aRect);
    TRect seg;
    DurationRect(aDuration, seg);
    aRect.Left = seg.Left;
    aRect.Right = seg.Right;
    // The completed hours that fall into this segment: 12 completed, HoursThrough 24 and Hours 16
    // give 12 - (24 - 16) = 4. Below 1 the strip is empty; from Hours upwards the full width set
    // above stands.
    const std::int64_t b = static_cast<std::int64_t>(task->CompletedHours()) -
                           (static_cast<std::int64_t>(aDuration->HoursThrough()) - aDuration->Hours());
    if (b < 1) {
        aRect.Right = aRect.Left;
        return;
    }
    if (b < aDuration->Hours()) {
        // The completed part ends in working time; without a calendar it is divided linearly,
        // as the drawn strip is.
        TGtCustomCalendar* cal = FGantt->DefaultCalendar();
        // Linear case: a segment from 100 to 260 with 4 of 16 hours done ends at 100 + 160 * 4 /
        // 16 = 140. Here 1 <= b < Hours, so the divisor is at least 2.
        if (cal && cal->WeekCalendar())
            aRect.Right =
                FTimeline->DateToX(cal->WeekCalendar()->AddWorkHours(static_cast<int>(b), aDuration->StartTime()));
        else
            aRect.Right = static_cast<int>(aRect.Left + static_cast<std::int64_t>(aRect.Right - aRect.Left) * b /
                                                            aDuration->Hours());
    }
}

// Negative distances are refused before the division, which rounds towards zero: -5 / 20 would
// give row 0 for a point above it. There is no upper check, so callers compare the result with
// RowCount.
int TGtPainter::RowOfY(int Y) const {
    const int h = RowHeight();
    const long long d = static_cast<long long>(Y) - RowOffset();
    if (h <= 0 || d < 0)
        return -1;
    return static_cast<int>(d / h);
}

TGtDuration* TGtPainter::DurationAt(TPoint aPoint) {
    if (!FGantt || !FGantt->GetChartRect().Contains(aPoint))
        return nullptr;
    TGtLockGuard guard(FLock);
    // A bar lies inside its row, so only the row under the point can hold it.
    const int row = RowOfY(aPoint.Y);
    if (row < 0 || row >= RowCount() || !ContainsTask(RowTask(row)))
        return nullptr;
    TGtTask* task = RowTask(row);
    const TRect bar = BarRectOf(RowRectOf(task, row, false));
    if (!bar.Contains(aPoint))
        return nullptr;
    TGtDurations* segments = task->Durations();
    for (int i = 0, n = segments->Count(); i < n; ++i) {
        TGtDuration* s = segments->Items(i);
        if (SegmentRectOf(s, bar, false).Contains(aPoint))
            return s;
    }
    return nullptr;
}

// Goes through the segments, so a point in the gap between two segments of one task finds nothing.
TGtTask* TGtPainter::TaskAt(TPoint aPoint) {
    if (!FGantt || !FGantt->GetChartRect().Contains(aPoint))
        return nullptr;
    TGtDuration* d = DurationAt(aPoint);
    return d && d->Durations() ? d->Durations()->Task() : nullptr;
}

TGtTask* TGtPainter::TaskAtRow(int Y) {
    if (!FGantt)
        return nullptr;
    TGtLockGuard guard(FLock);
    const int h = RowHeight();
    auto matches = [&](int row) {
        if (row < 0 || row >= RowCount() || !ContainsTask(RowTask(row)))
            return false;
        const TRect r = RowRectOf(RowTask(row), row, false);
        return r.Top <= Y && Y <= r.Bottom;
    };
    if (h <= 0) {
        // Degenerate rows all share one height: the first contained record there wins.
        for (int i = 0; i < RowCount(); ++i)
            if (matches(i))
                return RowTask(i);
        return nullptr;
    }
    // Both ends count: on the line between two rows the upper row wins.
    const int r = RowOfY(Y);
    if (r < 0)
        return nullptr;
    // With rows of 20 from offset 0, a Y of 40 gives r = 2, but row 1 spans 20 to 40 inclusive and
    // is tried first. For r = 0 the candidate -1 is refused by matches.
    for (int candidate : {r - 1, r})
        if (matches(candidate))
            return RowTask(candidate);
    return nullptr;
}

// Unlike DurationAt this takes the full row height and both end dates, and does not test the chart
// rectangle. On a date shared by two segments the earlier in the list wins. TaskAtRow takes FLock
// again, so the lock must allow nested entry by one thread.
TGtDuration* TGtPainter::DurationAtDate(TPoint aPoint) {
    TGtLockGuard guard(FLock);
    TGtTask* task = TaskAtRow(aPoint.Y);
    if (!task)
        return nullptr;
    const TDateTime d = FGantt->Timeline()->XToDate(aPoint.X);
    TGtDurations* segments = task->Durations();
    for (int i = 0, n = segments->Count(); i < n; ++i) {
        TGtDuration* s = segments->Items(i);
        if (s->StartTime() <= d && d <= s->FinishTime())
            return s;
    }
    return nullptr;
}

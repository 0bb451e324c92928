// The task pass of the painter: rows, texts, selection frames, bars, brackets, milestones and
// completion strips, and the row records the geometry queries answer from.
#include <algorithm>

#include "chart/GtChartView.h"
#include "chart/GtPainter.h"

// Paints the chart's tasks and keeps the row layout that places them. A paint first empties the
// list of visible tasks and the links, then uses the kept layout if it is valid or can catch up
// with the model; otherwise RebuildLayout appends each task tree and draws it in the same walk.
// LayoutRows takes the same route without drawing, by way of FLayoutOnly. DrawTask lays one row's
// parts over each other: label, frame, baseline, and last the bracket, milestone or segments. All
// helpers share one canvas, so a step that must leave the brush, pen or font as found saves and
// restores it.
void TGtPainter::DrawTasks() {
    TClipGuard clip(FCanvas, ChartRect());
    FVisibleTasks.clear();
    ForgetLinks();
    TGtCustomModel* model = Model();
    if (!LayoutValidFor(model) && !CatchUpLayout(model)) {
        RebuildLayout(model);
        return;
    }
    // The kept rows: draw those in view, after making sure their tasks still exist (a model
    // edited between BeginUpdate and EndUpdate tells nobody).
    int first = 0, last = -1;
    RowsInSpan(ChartRect().Top, ChartRect().Bottom, first, last);
    // The check finishes before anything is drawn: a vanished task met halfway through drawing
    // would leave rows of the old layout beneath those of the new one.
    for (int r = first; r <= last; ++r)
        if (!ContainsTask(RowTask(r))) {
            RebuildLayout(model);
            return;
        }
    FLayout.UpdateSpan(model);
    for (int r = first; r <= last; ++r)
        DrawTask(RowTask(r), r);
}

void TGtPainter::RebuildLayout(TGtCustomModel* aModel) {
    FVisibleTasks.clear();
    ForgetLinks();
    FLayout.Rebuild(aModel, [this](TGtTask* aTask) {
        // The row is taken afresh from RowCount() for each call, so what DrawTaskTree adds to it
        // is not carried from one tree to the next.
        int row = RowCount();
        DrawTaskTree(aTask, row);
    });
}

// Clears the same state as a rebuild before it tries, so a failed attempt leaves no stale visible
// tasks or links behind. On false the caller has to rebuild.
bool TGtPainter::CatchUpLayout(TGtCustomModel* aModel) {
    FVisibleTasks.clear();
    ForgetLinks();
    return FLayout.CatchUp(aModel);
}

int TGtPainter::LayoutRows(TGtCustomModel* aModel) {
    TGtLockGuard guard(FLock);
    if (!LayoutValidFor(aModel) && !CatchUpLayout(aModel)) {
        // Makes DrawTaskTree return once its rows are appended, so the same rebuild serves a query
        // that has nothing to paint.
        FLayoutOnly = true;
        try {
            RebuildLayout(aModel);
        } catch (...) {
            // The flag must fall on the error path too: left set, the next rebuild during a paint
            // would append rows and draw none of them.
            FLayoutOnly = false;
            throw;
        }
        FLayoutOnly = false;
    }
    return RowCount();
}

void TGtPainter::DrawTaskTree(TGtTask* aTask, int& aRow) {
    // Rows from firstRow on belong to this subtree: with 5 rows kept and 3 appended, aRow grows by
    // 3 and rows 5 to 7 are the candidates for drawing.
    const int firstRow = RowCount();
    FLayout.AppendSubtree(aTask);
    aRow += RowCount() - firstRow;
    if (FLayoutOnly)
        return;

    // Only the rows that meet the chart rectangle are drawn; the others cost nothing more.
    int first = 0, last = -1;
    RowsInSpan(ChartRect().Top, ChartRect().Bottom, first, last);
    // Starting no earlier than firstRow keeps the trees before this one from being drawn twice. If
    // the chart shows rows 3 to 6 and this tree added 5 to 7, rows 5 and 6 are drawn.
    for (int r = std::max(first, firstRow); r <= last && r < RowCount(); ++r)
        DrawTask(RowTask(r), r);
}

void TGtPainter::DrawTask(TGtTask* aTask, int aRow) {
    TRect rowRect = RowRectOf(aTask, aRow, true);
    // A task shorter than a pixel at this zoom is still drawn, one pixel wide, with its label.
    rowRect.Right = std::max(rowRect.Right, rowRect.Left + 1);
    if (!IsRectVisible(rowRect))
        return;
    TRect bar = BarRectOf(rowRect);
    FVisibleTasks.push_back(aTask);

    std::string text = aTask->Text();
    TGtDrawTaskContexts contexts = FGantt->Options()->DrawTaskContexts();
    DoDrawTask(aTask, text, contexts);
    if (contexts.Contains(tsText))
        DrawTaskText(aTask, text, rowRect, bar);

    if (aTask->Selected()) {
        SaveBrush();
        FCanvas->Brush().Style = bsClear;
        FCanvas->Pen().Color = clRed;
        FCanvas->Rectangle(bar);
        // Leaves the one-pixel frame free: a bar from 10 to 50 becomes 11 to 49, and what is drawn
        // from bar further down stays inside the frame.
        bar.Inflate(-1, -1);
        RestoreBrush();
    }
    if (!aTask->HasChildren()) {
        SaveBrush();
        SavePen();
        FCanvas->Brush().Style = bsClear;
        FCanvas->Pen().Style = psDot;
        // A fixed colour: the one left by the previous drawing step would vary from task to task.
        FCanvas->Pen().Color = FTimeline->LineColor();
        // Bottom is exclusive, so Bottom - 1 is the bar's last pixel row.
        DrawLine(bar.Left, bar.Bottom - 1, bar.Right, bar.Bottom - 1);
        RestorePen();
        RestoreBrush();
    }
    // The bar is measured again from the row because a selected task's bar has shrunk by now, and
    // the baseline has to start at the full bar's lower edge.
    if (FGantt->BaselinesShown())
        if (const TGtBaseline* b = aTask->Baseline())
            DrawBaseline(*b, rowRect, BarRectOf(rowRect));
    const bool critical = IsCritical(aTask);
    TGtDuration* first = aTask->Durations()->First();
    // Children take precedence over the milestone flag: a parent marked as a milestone still gets
    // a bracket. Both shapes use the first duration alone, while an ordinary task gets one piece
    // for each duration.
    if (aTask->HasChildren()) {
        TRect r = SegmentRectOf(first, bar, false);
        r.Right = std::max(r.Right, r.Left + 1);
        DrawSummaryBracket(r, critical ? clRed : clBlack);
    } else if (aTask->Milestone()) {
        DrawMilestone(SegmentRectOf(first, bar, true), critical ? clRed : clBlack);
    } else {
        DrawSegments(aTask, bar, critical);
        if (aTask->Selected())
            DrawCompletionHandle(aTask);
    }
}

void TGtPainter::DrawBaseline(const TGtBaseline& aBaseline, const TRect& aRowRect, const TRect& aBarRect) {
    // Below the bar, to the bottom of the row; at least a pixel wide, like a bar.
    TRect r{FTimeline->DateToX(aBaseline.Start), aBarRect.Bottom, FTimeline->DateToX(aBaseline.Finish), aRowRect.Bottom};
    r.Right = std::max(r.Right, r.Left + 1);
    // A bar that reaches the bottom of the row leaves no room, and then no baseline is drawn.
    if (r.Bottom <= r.Top)
        return;
    SaveBrush();
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Brush().Color = clGray;
    FCanvas->FillRect(r);
    RestoreBrush();
}

void TGtPainter::DrawCompletionHandle(TGtTask* aTask) {
    // Where the completion gesture takes hold: above the bar at the end of the completed part,
    // or at the task's start when nothing is complete. Without a calendar there is no gesture.
    // Drawn from the rectangle the hit test uses, so that what shows is what can be grabbed.
    if (!FGantt->DefaultCalendar())
        return;
    TGtDurations* segments = aTask->Durations();
    TGtDuration* at = segments->First();
    // Stops at the first segment that reaches the completed hours: with HoursThrough values of 8
    // and 16 and 10 hours completed, that is the second. If none reaches them, the last segment is
    // kept.
    for (int i = 0; i < segments->Count(); ++i) {
        at = segments->Items(i);
        if (at->HoursThrough() >= aTask->CompletedHours())
            break;
    }
    // Still null when the task has no durations.
    if (!at)
        return;
    const TRect handle = CompletionHandleRect(at);
    if (handle.Bottom <= handle.Top || handle.Right <= handle.Left)
        return;
    SaveBrush();
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Brush().Color = clRed;
    FCanvas->FillRect(handle);
    RestoreBrush();
}

void TGtPainter::DrawTaskText(TGtTask*, const std::string& aText, const TRect& aRowRect, const TRect& aBarRect) {
    int x = (aRowRect.Left + aRowRect.Right) / 2;
    int y = (aRowRect.Top + aRowRect.Bottom) / 2;
    SaveFont();
    SaveBrush();
    FCanvas->SetFont(*FGantt->Options()->TaskFont());
    FCanvas->Brush().Style = bsClear;
    const int w = TextWidth(aText);
    const int th = TextHeight();
    y -= th / 2;
    // Left and right place the text outside the row rectangle, level with its middle; top centres
    // it over the bar. A bar from 100 to 140 with a text 20 wide gives x = 120 - 10 = 110.
    switch (FGantt->Options()->TaskTextAlign()) {
    case taLeft:
        x = aRowRect.Left - w;
        break;
    case taTop:
        x = (aBarRect.Left + aBarRect.Right) / 2 - w / 2;
        y = aBarRect.Top - th;
        break;
    case taRight:
        x = aRowRect.Right;
        break;
    }
    DrawText({x, y}, aText);
    RestoreFont();
    RestoreBrush();
}

namespace {

TGtBrushStyle BrushStyleOf(TGtTaskPaintStyle s) {
    switch (s) {
    case tsHorizontal:
        return bsHorizontal;
    case tsVertical:
        return bsVertical;
    case tsFDiagonal:
        return bsFDiagonal;
    case tsBDiagonal:
        return bsBDiagonal;
    case tsCross:
        return bsCross;
    case tsDiagCross:
        return bsDiagCross;
    // tsSolid and tsGradient have no hatch and end here.
    default:
        return bsSolid;
    }
}

// One colour byte of the gradient: the difference times the step in integers, the division
// in floating point.
int BlendByte(int c1, int c2, int step, int total) {
    return static_cast<int>(c1 + static_cast<double>((c2 - c1) * step) / total);
}

TColor Blend(TColor c1, TColor c2, int step, int total) {
    int result = 0;
    // Red, green and blue in turn, from the low byte up; the top byte of the result stays zero.
    // Step 1 of 2 from clBlack to clWhite gives 0x7F7F7F.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int b = BlendByte((c1 >> shift) & 0xFF, (c2 >> shift) & 0xFF, step, total);
        result |= (b & 0xFF) << shift;
    }
    return result;
}

} // namespace

void TGtPainter::FillGradient(const TRect& R) {
    const int total = R.Bottom - R.Top;
    if (total <= 0 || R.Right <= R.Left)
        return;
    const TRect chart = ChartRect();
    const TColor c1 = FGantt->Options()->TaskStartColor();
    const TColor c2 = FGantt->Options()->TaskEndColor();
    // Runs upward with steps 1 to total, so the top row has exactly the end colour and the bottom
    // row is already one step away from the start colour: a tenth of the way for a bar 10 high.
    for (int y = R.Bottom - 1; y >= R.Top; --y) {
        FCanvas->Pen().Color = Blend(c1, c2, R.Bottom - y, total);
        // Rows outside the chart are skipped, yet the step still counts from R, so a partly
        // visible bar keeps the colours it has in full view.
        if (y >= chart.Top && y < chart.Bottom)
            DrawLine(R.Left, y, R.Right, y);
    }
}

void TGtPainter::DrawSegments(TGtTask* aTask, const TRect& aBarRect, bool aCritical) {
    TGtOptions* opt = FGantt->Options();
    const bool strips = FGantt->DefaultCalendar() != nullptr;
    // Completed hours still to be spread over the segments, from the first on. Fractions are
    // dropped: 25 hours at 30 percent give 7. The product is formed in 64 bits so that it cannot
    // overflow.
    std::int64_t remaining = static_cast<std::int64_t>(aTask->TotalHours()) * aTask->CompleteRate() / 100;
    const TRect chart = ChartRect();
    TGtDurations* segments = aTask->Durations();
    const int n = segments->Count();
    for (int i = 0; i < n; ++i) {
        TGtDuration* s = segments->Items(i);
        TRect r = SegmentRectOf(s, aBarRect, false);
        r.Right = std::max(r.Right, r.Left + 1);
        // Inside the bar: a selected bar has shrunk into its frame.
        r.Left = std::max(r.Left, aBarRect.Left);
        r.Right = std::min(r.Right, std::max(aBarRect.Right, aBarRect.Left + 1));
        const bool inView = r.Right >= chart.Left && r.Left <= chart.Right;
        if (inView) {
            if (opt->TaskPaintStyle() == tsGradient && !aCritical) {
                FillGradient(r);
            } else {
                SaveBrush();
                // A critical task is never painted as a gradient: under that style it becomes
                // solid red, under a hatched style it keeps the hatch in red.
                FCanvas->Brush().Style = aCritical && opt->TaskPaintStyle() == tsGradient
                                             ? bsSolid
                                             : BrushStyleOf(opt->TaskPaintStyle());
                FCanvas->Brush().Color = aCritical ? clRed : opt->TaskDefaultColor();
                FCanvas->FillRect(r);
                RestoreBrush();
            }
        }
        if (strips && remaining > 0) {
            TRect strip{r.Left, r.Top - 2, r.Right, r.Top};
            const int hours = s->Hours();
            // The segment in which the completed hours run out gets a partial strip: 4 hours left
            // of 8 on a segment 40 wide give 20 pixels. Since hours exceeds a positive remainder
            // here, the divisor cannot be zero.
            if (hours > remaining)
                strip.Right = static_cast<int>(strip.Left + static_cast<std::int64_t>(strip.Right - strip.Left) *
                                                                remaining / hours);
            // Subtracted for segments out of view as well, or a later strip would claim hours
            // already used up.
            remaining -= hours;
            if (inView) {
                SaveBrush();
                FCanvas->Brush().Style = bsSolid;
                FCanvas->Brush().Color = opt->CompleteRateColor();
                FCanvas->FillRect(strip);
                RestoreBrush();
            }
        }
    }
}

// A bar with a point hanging from each end; the points are 4 pixels wide and high. For a rectangle
// 40 by 10 at the origin the bar ends at y = 6 and the tips lie at (2, 10) and (38, 10). Pen and
// brush are left changed, so the next step must set its own.
void TGtPainter::DrawSummaryBracket(const TRect& R, TColor AColor) {
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    FCanvas->Pen().Color = AColor;
    FCanvas->Brush().Color = AColor;
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Polygon({{L, T},
                      {Rr, T},
                      {Rr, B - 4},
                      {Rr - 2, B},
                      {Rr - 4, B - 4},
                      {L + 4, B - 4},
                      {L + 2, B},
                      {L, B - 4},
                      {L, T}});
}

// A diamond whose upper and lower tips lie half the height in from the left, so it is even only if
// R is about as wide as high. With an odd height of 11, h is 5: the left tip lies at y = 5, the
// right one at 6. Pen and brush are left changed.
void TGtPainter::DrawMilestone(const TRect& R, TColor AColor) {
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    const int h = (B - T) / 2;
    FCanvas->Pen().Color = AColor;
    FCanvas->Brush().Color = AColor;
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Polygon({{L, T + h}, {L + h, T}, {Rr, B - h}, {L + h, B}, {L, T + h}});
}

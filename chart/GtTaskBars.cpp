// The task pass of the painter: rows, texts, selection frames, bars, brackets, milestones and
// completion strips, and the row records the geometry queries answer from.
#include <algorithm>

#include "chart/GtChartView.h"
#include "chart/GtPainter.h"

namespace {

// Asks for a task ahead of its use: the fields the passes read (the flags, the identifier, the
// segment list, the children) lie on up to three cache lines from its start to its children.
inline void PrefetchTask(const TGtTask* t) {
    const char* p = reinterpret_cast<const char*>(t);
    const char* end = reinterpret_cast<const char*>(&t->Children() + 1) - 1;
    for (; p < end; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(end);
}

} // namespace

void TGtPainter::DrawTasks() {
    TClipGuard clip(FCanvas, ChartRect());
    FVisibleTasks.clear();
    ForgetLinks();
    TGtCustomModel* model = Model();
    if (!LayoutValidFor(model)) {
        RebuildLayout(model);
        return;
    }
    // The kept rows: draw those in view, after making sure their tasks still exist (a model
    // edited between BeginUpdate and EndUpdate tells nobody).
    int first = 0, last = -1;
    RowsInSpan(ChartRect().Top, ChartRect().Bottom, first, last);
    for (int r = first; r <= last; ++r)
        if (!ContainsTask(RowTask(r))) {
            RebuildLayout(model);
            return;
        }
    if (FLayoutDates != model->DatesStamp())
        RetakeProjectDates(model);
    for (int r = first; r <= last; ++r)
        DrawTask(RowTask(r), r);
}

void TGtPainter::RetakeProjectDates(TGtCustomModel* aModel) {
    FProjectStartDate = 0;
    FProjectFinishDate = 0;
    if (RowCount() > 0) {
        FProjectStartDate = RowTask(0)->StartTime();
        FProjectFinishDate = RowTask(0)->FinishTime();
        NoteProjectDates(0, RowCount());
    }
    FLayoutDates = aModel->DatesStamp();
}

void TGtPainter::RebuildLayout(TGtCustomModel* aModel) {
    FProjectStartDate = 0;
    FProjectFinishDate = 0;
    FVisibleTasks.clear();
    ResetRows();
    FLayoutModel = aModel;
    FRowIndexIDChanges = aModel ? aModel->IDChangeCount() : 0;
    // Valid only once complete: a pass that fails half-way must not leave half the rows kept.
    FLayoutValid = false;
    if (aModel) {
        FLayoutStructure = aModel->StructureStamp();
        FLayoutDates = aModel->DatesStamp();
    }
    if (!aModel || aModel->Count() == 0) {
        ForgetLinkIndex();
        FLayoutValid = aModel != nullptr;
        return;
    }
    TGtTask* first = aModel->Tasks(0);
    FProjectStartDate = first->StartTime();
    FProjectFinishDate = first->FinishTime();
    int row = 0;
    const int count = aModel->Count();
    // The project dates are taken a few hundred rows behind the layout, while the tasks just
    // laid out are still in the cache.
    constexpr int datesLag = 256;
    int dated = 0;
    for (int i = 0; i < count; ++i) {
        if (i + 16 < count)
            PrefetchTask(aModel->Tasks(i + 16));
        DrawTaskTree(aModel->Tasks(i), row);
        if (RowCount() - dated >= datesLag) {
            NoteProjectDates(dated, RowCount());
            dated = RowCount();
        }
    }
    NoteProjectDates(dated, RowCount());
    BuildLinkIndex(aModel);
    FLayoutValid = true;
}

int TGtPainter::LayoutRows(TGtCustomModel* aModel) {
    TGtLockGuard guard(FLock);
    if (!LayoutValidFor(aModel)) {
        FLayoutOnly = true;
        try {
            RebuildLayout(aModel);
        } catch (...) {
            FLayoutOnly = false;
            throw;
        }
        FLayoutOnly = false;
    }
    return RowCount();
}

void TGtPainter::RowsInSpan(int Top, int Bottom, int& First, int& Last) const {
    First = 0;
    Last = -1;
    const int h = RowHeight();
    const int count = RowCount();
    if (count == 0)
        return;
    if (h <= 0) {
        // Degenerate rows: all of them share one line.
        First = 0;
        Last = count - 1;
        return;
    }
    const long long off = RowOffset();
    const long long lo = (static_cast<long long>(Top) - off) / h - 1;
    const long long hi = (static_cast<long long>(Bottom) - off) / h + 1;
    First = static_cast<int>(std::clamp<long long>(lo, 0, count - 1));
    Last = static_cast<int>(std::clamp<long long>(hi, -1, count - 1));
}

void TGtPainter::DrawTaskTree(TGtTask* aTask, int& aRow) {
    if (!aTask || !aTask->IsVisible())
        return;
    // The rows of the subtree, in pre-order and without recursion: a tree of any depth must
    // not deepen the call stack. Only the tree is read here.
    const int firstRow = RowCount();
    struct TFrame {
        const TGtTaskList* Children;
        size_t Next;
    };
    std::vector<TFrame> stack;
    constexpr size_t ahead = 16;
    const std::unordered_set<const TGtTask*>* filter = FRowFilter;
    if (filter && !filter->count(aTask))
        return;
    auto visit = [&](TGtTask* t) {
        if (filter && !filter->count(t))
            return;
        AppendRow(t);
        __builtin_prefetch(t->Durations()); // for the project dates, taken a little later
        if ((t->Expanded() || filter) && t->HasChildren()) {
            // Tasks lie all over the heap: ask for the first children at once and for each
            // later one a few siblings ahead, so that the reads overlap.
            const TGtTaskList& children = t->Children();
            for (size_t i = 0; i < std::min(ahead, children.size()); ++i)
                PrefetchTask(children[i]);
            stack.push_back({&children, 0});
        }
    };
    visit(aTask);
    while (!stack.empty()) {
        TFrame& f = stack.back();
        const size_t n = f.Children->size();
        if (f.Next >= n) {
            stack.pop_back();
            continue;
        }
        if (f.Next + ahead < n)
            PrefetchTask((*f.Children)[f.Next + ahead]);
        visit((*f.Children)[f.Next++]); // may grow the stack: f is not used after this
    }
    aRow += RowCount() - firstRow;
    if (FLayoutOnly)
        return;

    // Only the rows that meet the chart rectangle are drawn; the others cost nothing more.
    int first = 0, last = -1;
    RowsInSpan(ChartRect().Top, ChartRect().Bottom, first, last);
    for (int r = std::max(first, firstRow); r <= last && r < RowCount(); ++r)
        DrawTask(RowTask(r), r);
}

void TGtPainter::NoteProjectDates(int From, int To) {
    // The dates sit three objects away from the task (its segment list, the list's array, the
    // segments). The rows go in blocks, one step at a time over the whole block, so that the
    // reads of one step do not wait for each other.
    constexpr int block = 32;
    const TGtDurations* lists[block];
    const TGtDuration* firsts[block];
    const TGtDuration* lasts[block];
    TDateTime projectStart = FProjectStartDate;
    TDateTime projectFinish = FProjectFinishDate;
    for (int b = From; b < To; b += block) {
        const int n = std::min(block, To - b);
        for (int j = 0; j < n; ++j)
            lists[j] = RowTask(b + j)->Durations();
        for (int j = 0; j < n; ++j) {
            firsts[j] = lists[j]->First();
            lasts[j] = lists[j]->Last();
        }
        for (int j = 0; j < n; ++j) {
            projectStart = std::min(projectStart, firsts[j]->StartTime());
            projectFinish = std::max(projectFinish, lasts[j]->FinishTime());
        }
    }
    FProjectStartDate = projectStart;
    FProjectFinishDate = projectFinish;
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
        DrawLine(bar.Left, bar.Bottom - 1, bar.Right, bar.Bottom - 1);
        RestorePen();
        RestoreBrush();
    }
    if (FGantt->BaselinesShown())
        if (const TGtBaseline* b = aTask->Baseline())
            DrawBaseline(*b, rowRect, BarRectOf(rowRect));
    const TGtSlackAnalysis* slack = FGantt->CriticalPath();
    const TGtTaskSlack* own = slack ? slack->Of(aTask) : nullptr;
    const bool critical = own && own->Critical();
    TGtDuration* first = aTask->Durations()->First();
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
    if (!FGantt->DefaultCalendar())
        return;
    TGtDurations* segments = aTask->Durations();
    TGtDuration* at = segments->First();
    int x = 0;
    TRect strip;
    if (aTask->CompletedHours() > 0) {
        for (int i = 0; i < segments->Count(); ++i) {
            at = segments->Items(i);
            if (at->HoursThrough() >= aTask->CompletedHours())
                break;
        }
        CompleteRateRect(at, strip);
        x = strip.Right - 4;
    } else {
        CompleteRateRect(at, strip);
        x = strip.Left;
    }
    if (strip.Bottom <= strip.Top)
        return;
    SaveBrush();
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Brush().Color = clRed;
    FCanvas->FillRect(TRect{x, strip.Top, x + 4, strip.Bottom});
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
    for (int y = R.Bottom - 1; y >= R.Top; --y) {
        FCanvas->Pen().Color = Blend(c1, c2, R.Bottom - y, total);
        if (y >= chart.Top && y < chart.Bottom)
            DrawLine(R.Left, y, R.Right, y);
    }
}

void TGtPainter::DrawSegments(TGtTask* aTask, const TRect& aBarRect, bool aCritical) {
    TGtOptions* opt = FGantt->Options();
    const bool strips = FGantt->DefaultCalendar() != nullptr;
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
            if (hours > remaining)
                strip.Right = static_cast<int>(strip.Left + static_cast<std::int64_t>(strip.Right - strip.Left) *
                                                                remaining / hours);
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

void TGtPainter::DrawMilestone(const TRect& R, TColor AColor) {
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    const int h = (B - T) / 2;
    FCanvas->Pen().Color = AColor;
    FCanvas->Brush().Color = AColor;
    FCanvas->Brush().Style = bsSolid;
    FCanvas->Polygon({{L, T + h}, {L + h, T}, {Rr, B - h}, {L + h, B}, {L, T + h}});
}

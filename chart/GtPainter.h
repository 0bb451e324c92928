#pragma once
// The chart painter: draws the whole chart through one canvas (header, shading, date lines,
// task rows and bars, links) and keeps per-row records of the last paint, from which it
// answers every geometric question (which task, segment or link lies under a point).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "chart/GtCanvas.h"
#include "chart/GtViewSettings.h"
#include "chart/PtOnLine.h"
#include "layout/GtRowLayout.h"
#include "model/GtModels.h"

class IGtChartView;
class TGtPainter;

// (sender = the painter, task, var text, var contexts).
using TGtDrawTaskEvent = TDelegate<void(TObject*, TGtTask*, std::string&, TGtDrawTaskContexts&)>;
using TGtPainterClass = std::unique_ptr<TGtPainter> (*)(IGtChartView* aGantt);

// The row record of one visible task.
class TGtTaskInfo : public TObject {
public:
    TGtTaskInfo() = default;
    // The shapes of the drawn links that start at this task; Relationships[i] is drawn as
    // Links[i].
    std::vector<std::unique_ptr<TkwPolyLine>> Links;
    std::vector<TGtRelationShip*> Relationships;
    int Row = 0;
    TGtTask* Task = nullptr;

    int LinkCount() const { return static_cast<int>(Links.size()); }
    virtual TGtRelationShip* Relationship(int Index) const;
    virtual TkwPolyLine* Link(int Index) const;
};

using TGtTaskInfoClass = std::unique_ptr<TGtTaskInfo> (*)();

class TGtPainter : public TPersistent {
public:
    explicit TGtPainter(IGtChartView* aGantt);
    ~TGtPainter() override;
    static std::unique_ptr<TGtPainter> CreateInstance(IGtChartView* aGantt);

    // --- overridable operations ---
    virtual std::unique_ptr<TGtTaskInfo> CreateTaskInfo();
    virtual void DoDrawTask(TGtTask* aTask, std::string& aText, TGtDrawTaskContexts& Contexts);
    virtual void DrawMinorUnit(TGtTimeIterate& aIterator);
    virtual void DrawText(TPoint aPoint, const std::string& aText);
    virtual void DrawMajorUnit(TGtTimeIterate& aIterator);
    virtual void DrawDateLine(TDateTime aDate);
    virtual void DrawTimeline();
    virtual void BeforePaint() {}
    virtual void SetCanvas(TGtCanvas* aCanvas) { FCanvas = aCanvas; }
    virtual TGtTaskInfo* AddTaskInfo(TGtTask* aTask, int aRow);
    virtual void DrawTaskTree(TGtTask* aTask, int& aRow);
    virtual TGtDuration* DurationAt(TPoint aPoint);
    virtual void CompleteRateRect(TGtDuration* aDuration, TRect& aRect);
    virtual TGtRelationShip* RelationshipAt(TPoint aPoint);
    virtual void TaskRateRect(TGtTask* aTask, TRect& aRect);
    virtual void TaskRowRect(TGtTask* aTask, TRect& aRect);
    virtual void TaskBarRect(TGtTask* aTask, TRect& aRect);
    virtual void Paint();

    // --- the chart and the canvas ---
    IGtChartView* Gantt() const { return FGantt; }
    IGtChartView* GetGantt() const { return FGantt; }
    void SetGantt(IGtChartView* aGantt);
    TGtCanvas* Canvas() const { return FCanvas; }
    bool HasCanvas() const;
    TGtCustomModel* Model() const;
    bool HasModel() const { return Model() != nullptr; }
    bool ContainsTask(const TGtTask* aTask) const;
    bool IsRectVisible(const TRect& aRect) const;

    // --- results of the last paint ---
    TDateTime ProjectStartDate() const { return FLayout.ProjectStart(); }
    TDateTime ProjectFinishDate() const { return FLayout.ProjectFinish(); }
    // The rows of the last pass, shared with whoever lays out beside the chart.
    const TGtRowLayout& Layout() const { return FLayout; }
    int VisibleTaskCount() const { return static_cast<int>(FVisibleTasks.size()); }
    void GetVisibleTasks(std::vector<TGtTask*>* aList) const;
    TGtDrawTaskEvent OnDrawTask;

    // --- row records ---
    void Lock() { FLock.Enter(); }
    void Unlock() { FLock.Leave(); }
    int TaskInfoCount();
    TGtTaskInfo* TaskInfos(int aIndex);
    TGtTaskInfo* TaskInfoOf(const TGtTask* aTask);
    void ClearTaskInfos();
    // Drops the recorded link shapes (the rows stay): the chart calls it when dependencies or
    // tasks go away, so that a hit test never hands out a freed relationship.
    void ForgetLinks();
    // The rows of the last full task pass are kept while the model's structure stamp holds: a
    // paint that only scrolls, zooms or follows a change of dates draws the rows in view and
    // the links that reach them, so its cost follows the window, not the project. This drops
    // them regardless.
    void InvalidateLayout() { FLayout.Invalidate(); }
    // Whether the kept rows describe this model (then LayoutRowCount is its visible task count):
    // they hold while its structure stamp does.
    bool LayoutValidFor(const TGtCustomModel* aModel) const { return FLayout.ValidFor(aModel); }
    int LayoutRowCount() const { return RowCount(); }
    // Lays the rows of aModel out now when they are stale, drawing nothing, and returns their
    // number: the chart sizes its scroll range from it before a paint, which then finds the
    // rows ready instead of walking the tree a second time.
    int LayoutRows(TGtCustomModel* aModel);
    virtual TGtTaskInfoClass TaskInfoClass() const;
    // Only the tasks of the set get rows (none: every visible task), their children shown
    // whether or not their parent is expanded; the set must outlive its use here.
    void SetRowFilter(const std::unordered_set<const TGtTask*>* aFilter) { FLayout.SetFilter(aFilter); }
    const std::unordered_set<const TGtTask*>* RowFilter() const { return FLayout.Filter(); }

    // --- geometry queries ---
    // Pixels at a segment's right end that take hold of its finish.
    static constexpr int FinishZoneWidth = 3;
    // Width of the completion handle, at the end of the completed part or at a task's start.
    static constexpr int CompletionHandleWidth = 4;
    // A segment's extent on its task's bar: the segment's left and right, the bar's top and
    // bottom (the rectangle a move or resize starts from).
    TRect SegmentBarRect(TGtDuration* aDuration);
    // The strip at a segment's right end where a press resizes it.
    TRect FinishZoneRect(TGtDuration* aDuration);
    // Where a press on a segment takes hold of the task's completion; empty when this segment
    // has no handle.
    TRect CompletionHandleRect(TGtDuration* aDuration);
    void DurationRect(TGtDuration* aDuration, TRect& aRect);
    TGtTask* TaskAt(TPoint aPoint);
    TGtTask* TaskAtRow(int Y);
    TGtDuration* DurationAtDate(TPoint aPoint);
    // The row, bar and segment rectangles of a task in a given row: the one computation that
    // painting, hit testing and link routing share. Widen applies the milestone widening that
    // only the drawing uses.
    TRect RowRectOf(const TGtTask* aTask, int aRow, bool Widen) const;
    TRect BarRectOf(const TRect& aRowRect) const;
    TRect SegmentRectOf(const TGtDuration* aSegment, const TRect& aBarRect, bool Widen) const;

    // --- drawing helpers ---
    int TextWidth(const std::string& aText);
    int TextHeight();
    void DrawLine(int X1, int Y1, int X2, int Y2);
    void DrawLine(TPoint P1, TPoint P2) { DrawLine(P1.X, P1.Y, P2.X, P2.Y); }
    void DrawPolyLine(const TkwPolyLine& aLine);
    void SavePen();
    void RestorePen();
    void SaveBrush();
    void RestoreBrush();
    void SaveFont();
    void RestoreFont();

    // --- passes ---
    void DrawTasks();
    void DrawLinks();
    void DrawLink(TGtRelationShip* aRelationship);
    static void RouteLink(const TRect& R1, const TRect& R2, TPointDynArray& Points, TGtTaskDependency aType);

private:
    struct TSavedAttributes {
        TGtPen Pen;
        TGtBrush Brush;
        TGtFont Font;
    };
    // Clips the canvas to a rectangle for one pass, also when drawing fails.
    class TClipGuard {
    public:
        TClipGuard(TGtCanvas* Canvas, const TRect& R) : FCanvas(Canvas) { FCanvas->SetClipRect(R); }
        ~TClipGuard() { FCanvas->ClearClip(); }
        TClipGuard(const TClipGuard&) = delete;
        TClipGuard& operator=(const TClipGuard&) = delete;

    private:
        TGtCanvas* FCanvas;
    };

    void DrawTask(TGtTask* aTask, int aRow);
    void DrawTaskText(TGtTask* aTask, const std::string& aText, const TRect& aRowRect, const TRect& aBarRect);
    void DrawSegments(TGtTask* aTask, const TRect& aBarRect, bool aCritical = false);
    void DrawBaseline(const TGtBaseline& aBaseline, const TRect& aRowRect, const TRect& aBarRect);
    // Whether the task is critical in the slack this paint shows (none: the path is off).
    bool IsCritical(const TGtTask* aTask) const;
    void DrawCompletionHandle(TGtTask* aTask);
    void FillGradient(const TRect& R);
    void DrawSummaryBracket(const TRect& R, TColor AColor = clBlack);
    void DrawMilestone(const TRect& R, TColor AColor = clBlack);
    void DrawTodayLine();
    void DrawProjectDateLines();
    // Vertical offset of row 0: the chart rectangle's top less the vertical scroll position.
    int RowOffset() const;
    int RowHeight() const;
    // The row whose rectangle holds height Y, as a candidate for the index queries.
    int RowOfY(int Y) const;
    int RowCount() const { return FLayout.Count(); }
    TGtTask* RowTask(int aRow) const { return FLayout.Task(aRow); }
    // The record of a row, made when first asked for; none outside the rows.
    TGtTaskInfo* RecordAt(int aRow);
    void DrawLinkOfRows(TGtRelationShip* aRelationship, int aRowP, int aRowS);
    // The row of a task, or -1 (rows indexed again when an identifier changed since).
    int RowOf(const TGtTask* aTask) const { return FLayout.RowOf(Model(), aTask); }
    // Empties the rows and their links, keeping the link index for the next full pass.
    void ResetRows();
    // Full task pass: rows, records, project dates and the link index, drawing what is in view.
    void RebuildLayout(TGtCustomModel* aModel);
    // The kept rows brought up to date without a full pass, when only expansions and
    // collapses happened since; false when a full pass is due.
    bool CatchUpLayout(TGtCustomModel* aModel);
    // Rows whose band meets the vertical span [Top, Bottom), clamped to the rows there are.
    void RowsInSpan(int Top, int Bottom, int& First, int& Last) const {
        FLayout.RowsInSpan(Top, Bottom, RowHeight(), RowOffset(), First, Last);
    }

    TGtCanvas* FCanvas = nullptr;
    IGtChartView* FGantt = nullptr;
    // The slack the current paint shows, set for its duration only.
    const TGtSlackAnalysis* FCriticalPath = nullptr;
    TGtLock FLock;
    TSavedAttributes FSavedAttributes;
    // The rows of the last full pass, their project span and the links by rows.
    TGtRowLayout FLayout;
    // Row records by row, made on demand and kept for reuse; entries may be empty.
    std::vector<std::unique_ptr<TGtTaskInfo>> FTaskInfos;
    // Rows whose records hold links, for clearing and for the link hit test.
    std::vector<int> FLinkedRows;
    TGtTimeline* FTimeline = nullptr;
    std::vector<TGtTask*> FVisibleTasks;
    bool FLayoutOnly = false; // a row pass that draws nothing (LayoutRows)
    // Geometry of the paint in progress, taken once at its start: the chart's rectangles do
    // not change while it paints.
    bool FPainting = false;
    TRect FPaintClient;
    TRect FPaintChart;
    int FPaintRowHeight = 0;
    int FPaintRowOffset = 0;
    TRect ChartRect() const;
};

/*
 * Runs the chart's mouse gestures as a state machine held in FState. MouseDown records the press
 * and the selection, the first MouseMove after it picks the state, and MouseUp goes back to asNone
 * before it edits the model; StartBlast enters the split state ahead of its press. A gesture keeps
 * points, not segments: the edit and the dotted figure both look the segment up again from
 * FDownPoint through the painter. DrawFeedback is a toggle, so its calls must stay paired around a
 * change of point or state.
 */
#include "chart/GtController.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "chart/GtPainter.h"

namespace {

// The corners may come in either order, so a drag up or to the left still gives Left <= Right and
// Top <= Bottom: (90, 20) and (40, 60) make {40, 20, 90, 60}.
TRect NormalizedRect(TPoint A, TPoint B) {
    return TRect{std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

} // namespace

// Without a control FGantt and FPainter stay null. A non-null FGantt therefore implies a non-null
// FControl, and methods that test FGantt go on to use FControl unchecked.
TGtActionController::TGtActionController(IGtChartControl* aControl)
    : FCanvas(std::make_unique<TGtCanvas>()), FControl(aControl), FGantt(aControl ? &aControl->ChartView() : nullptr),
      FPainter(FGantt ? FGantt->Painter() : nullptr) {
    // The rubber-band pen: drawing the same figure twice restores the picture.
    TGtPen pen;
    pen.Color = clBlack;
    pen.Style = psDot;
    pen.Mode = pmNotXor;
    FCanvas->SetPen(pen);
    TGtBrush brush;
    brush.Style = bsClear;
    FCanvas->SetBrush(brush);
}

TGtActionController::~TGtActionController() {
    // The control must outlive this object: a controller destroyed during a gesture still hands
    // the grabbed pointer back through it.
    if (FClipping)
        ReleaseClip();
}

TGtCustomModel* TGtActionController::Model() const { return FGantt ? FGantt->Model() : nullptr; }

bool TGtActionController::HasModel() const { return Model() != nullptr; }

TGtWeekCalendar* TGtActionController::WeekCalendar() const {
    if (!FGantt || !FGantt->DefaultCalendar())
        return nullptr;
    return FGantt->DefaultCalendar()->WeekCalendar();
}

TCursor TGtActionController::StateCursor(TGtActionState Value) {
    switch (Value) {
    case asLink:
        return crGtLink;
    case asMove:
        return crGtDropMove;
    case asNewTask:
        return crGtNewTask;
    case asResizeFinish:
        return crGtRightArrow;
    case asRate:
        return crGtRate;
    case asBlast:
        return crGtBlast;
    case asNone:
        break;
    }
    return crDefault;
}

void TGtActionController::SetCursor(TCursor Value) {
    FCursor = Value;
    if (FControl)
        FControl->SetChartCursor(Value);
}

void TGtActionController::SetState(TGtActionState Value) {
    // An old figure has to be erased here, because the branch below overwrites FShown, the record
    // of which pixels were inverted.
    if (Value == asBlast && FFigureShown)
        DrawFeedback();
    FState = Value;
    const TCursor cursor = StateCursor(Value);
    if (Value != asNone)
        ClipToChart();
    else
        ReleaseClip();
    if (Value == asBlast) {
        // The guide line starts off the picture: the first erase of a move has nothing to do.
        FCurrentPoint = TPoint{-1, 0};
        FShown = TFigure();
        // Marking an empty figure as shown keeps the pairs in step: MouseMove opens with the
        // erasing call, and were the flag false, that call would draw the line and the closing
        // call would remove it.
        FFigureShown = true;
        FFigureGeneration = FGantt ? FControl->BufferGeneration() : 0;
    }
    SetCursor(cursor);
}

void TGtActionController::StartBlast() {
    // The split waits for a press; Escape, which cancels it, goes to the focused widget.
    if (FGantt)
        FControl->TakeFocus(Qt::OtherFocusReason);
    SetState(asBlast);
}

void TGtActionController::ClipToChart() {
    if (!FGantt)
        return;
    FClipRect = FGantt->GetChartRect();
    if (!FClipping) {
        FClipping = true;
        // While a button is held the chart has the mouse anyway; the split state waits for a
        // press with no button down, so it takes the mouse itself. The chart clamps the
        // points it forwards to the chart rectangle.
        FControl->GrabPointer();
    }
}

void TGtActionController::ReleaseClip() {
    if (!FClipping)
        return;
    FClipping = false;
    if (FControl)
        FControl->ReleasePointer();
}

TPoint TGtActionController::ClampToClip(TPoint P) const {
    // std::clamp needs its low bound not above its high one, so an empty rectangle has to leave
    // first. Right and Bottom are exclusive: with Left 0 and Right 100, an X of 150 becomes 99.
    if (!FClipping || FClipRect.IsEmpty())
        return P;
    return TPoint{std::clamp(P.X, FClipRect.Left, FClipRect.Right - 1),
                  std::clamp(P.Y, FClipRect.Top, FClipRect.Bottom - 1)};
}

void TGtActionController::Cancel() {
    // Escape ends the press too: moves before the release start nothing, the release applies
    // nothing.
    FMouseDown = false;
    if (FState == asNone)
        return;
    DrawFeedback();
    SetState(asNone);
}

void TGtActionController::Abort() {
    Cancel();
    FMouseDown = false;
    ReleaseClip();
}

// The split state survives a model change, since its guide line depends on the pointer alone. A
// press already made in it is dropped, so its release leaves the state without splitting.
void TGtActionController::ModelChanged() {
    if (FState != asNone && FState != asBlast)
        Cancel();
    // The press point may lie on another task now: a further move starts nothing.
    FMouseDown = false;
}

// No gesture starts here. The selection made from the press point steers the choice in MouseMove:
// a press off the bars clears it, which leads to asNewTask or asRate.
void TGtActionController::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    if (Button != Qt::LeftButton || !FGantt)
        return;
    FDownPoint = TPoint{X, Y};
    FMouseDown = true;
    FControl->TakeFocus(Qt::MouseFocusReason);
    TGtTask* task = FPainter ? FPainter->TaskAt(FDownPoint) : nullptr;
    if (task != FGantt->Selected())
        FGantt->SetSelected(task);
}

// Erases the old figure, updates point and state, then draws the new one. The first DrawFeedback
// must come before SetState: at rest with nothing shown it returns, but after the state change it
// would draw and the closing call would erase.
void TGtActionController::MouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (!FGantt || !FPainter)
        return;
    DrawFeedback();
    FCurrentPoint = TPoint{X, Y};
    if (FGantt->Options()->AutoShowTaskInfo())
        ShowTaskInfoAt();
    if (FMouseDown && FState == asNone) {
        // The completion strip lies above the bar, where TaskAt finds nothing, so a press on it
        // has cleared the selection and the rate zone is tested in this branch. With a task
        // selected and the press outside the finish zone, the first step decides: from (50, 40) to
        // (53, 41) is a move, to (50, 43) a link.
        if (!FGantt->Selected())
            SetState(IsRateZone(FCurrentPoint) ? asRate : asNewTask);
        else if (IsFinishZone(FDownPoint))
            SetState(asResizeFinish);
        else if (X != FDownPoint.X)
            SetState(asMove);
        else
            SetState(asLink);
    }
    if (!FMouseDown && FState == asNone) {
        TGtDuration* d = FPainter->DurationAtDate(FCurrentPoint);
        if (!(d && d->Durations()->Task()->HasChildren())) {
            if (IsRateZone(FCurrentPoint))
                SetCursor(crGtRate);
            else if (IsFinishZone(FCurrentPoint))
                SetCursor(crGtRightArrow);
            else
                SetCursor(crDefault);
        }
    }
    DrawFeedback();
}

void TGtActionController::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    DrawFeedback();
    FCurrentPoint = TPoint{X, Y};
    const TGtActionState state = FState;
    const bool pressed = FMouseDown;
    // The gesture is over before the model hears of it: its notification repaints the chart
    // and may reach code that starts a new gesture.
    if (Button == Qt::LeftButton)
        FMouseDown = false;
    SetState(asNone);
    if (!HasModel() || !FPainter || !FGantt)
        return;
    TGtCustomModel* model = Model();
    // The whole gesture, with everything it causes, is one step of the undo stack.
    TGtUndoStep step(model, GestureStepName(state));
    switch (state) {
    case asLink: {
        TGtTask* up = FPainter->TaskAt(FCurrentPoint);
        TGtTask* down = FPainter->TaskAt(FDownPoint);
        if (up && down)
            JoinTasks(down, up, FGantt->TaskDependency());
        break;
    }
    // The segment's left edge is shifted by the drag distance, so the place where the bar was
    // gripped does not matter: left edge 200, press at 210 and release at 250 send the date at 240
    // to the model.
    case asMove:
        if (TGtDuration* d = FPainter->DurationAt(FDownPoint)) {
            TRect r;
            FPainter->DurationRect(d, r);
            r.Offset(FCurrentPoint.X - FDownPoint.X, 0);
            MoveDuration(d, FGantt->XToDate(r.Left));
        }
        break;
    // TaskAtRow ignores X, so a press beside the bars of an existing row adds a segment to that
    // task; a new task needs a press outside the rows.
    case asNewTask: {
        const TDateTime start = FGantt->XToDate(FDownPoint.X);
        const TDateTime finish = FGantt->XToDate(X);
        if (TGtTask* row = FPainter->TaskAtRow(FDownPoint.Y)) {
            model->AddSegment(row, start, finish);
        } else {
            TGtOptions* options = FGantt->Options();
            model->AddTaskWithPeriod(start, finish, [options](TGtTask* t) { options->NewTaskCreated(t); });
        }
        break;
    }
    case asResizeFinish:
        if (TGtDuration* d = FPainter->DurationAt(FDownPoint))
            SetDurationFinish(d, FGantt->XToDate(FCurrentPoint.X));
        break;
    // DurationAt tests the bar and would miss the strip above it, hence the look-up by row and
    // date.
    case asRate:
        if (TGtDuration* d = FPainter->DurationAtDate(FDownPoint); d && d->Durations()->Task()->TotalHours() != 0)
            SetCompleteByDate(d, FGantt->XToDate(FCurrentPoint.X));
        break;
    case asBlast:
        // Only the release of a press made in the split state splits: another button, or a
        // press that did not reach the chart, would act on a stale press point.
        if (Button != Qt::LeftButton || !pressed)
            break;
        if (TGtDuration* d = FPainter->DurationAt(FDownPoint); d && d->Hours() > 1)
            SplitDuration(d, FGantt->XToDate(FCurrentPoint.X));
        break;
    case asNone:
        break;
    }
}

// Called before the edit, while the press point still lies on the segment to be changed. MouseUp
// has tested FPainter by then.
std::string TGtActionController::GestureStepName(TGtActionState AState) const {
    switch (AState) {
    case asLink:
        return "Link";
    case asNewTask:
        return "New Task";
    case asMove:
    case asResizeFinish:
    case asBlast: {
        const TGtDuration* d = FPainter->DurationAt(FDownPoint);
        const char* name = AState == asMove ? "Move" : AState == asBlast ? "Split" : "Resize";
        return GtStepName(name, d ? d->Durations()->Task() : nullptr);
    }
    case asRate: {
        const TGtDuration* d = FPainter->DurationAtDate(FDownPoint);
        return GtStepName("Set Completion", d ? d->Durations()->Task() : nullptr);
    }
    default:
        return std::string();
    }
}

// A bar is tried before a link, so a link line that crosses a bar is not picked there.
void TGtActionController::DblClick(int X, int Y) {
    if (FGantt && FPainter && HasModel() && FGantt->PtInChart(TPoint{X, Y})) {
        if (TGtTask* t = FPainter->TaskAt(TPoint{X, Y}))
            FControl->DoDblClickTask(t);
        else if (TGtRelationShip* r = FPainter->RelationshipAt(TPoint{X, Y}))
            FControl->DoDblClickLink(r);
    }
    FMouseDown = false;
}

// This and the other edit methods below use Model() unchecked; MouseUp tests HasModel before it
// calls them.
void TGtActionController::JoinTasks(TGtTask* aPredecessor, TGtTask* aSuccessor, TGtTaskDependency DependType) {
    Model()->LinkTasks(aPredecessor, aSuccessor, DependType);
}

void TGtActionController::MoveDuration(TGtDuration* aDuration, TDateTime Value) {
    Model()->MoveSegment(aDuration, Value);
}

// Turns a date into completed hours counted over the whole task. HoursThrough includes this
// segment, so HoursThrough minus Hours is the work of the earlier ones. For segments of 8 and 16
// hours, a date 4 work hours into the second gives 4 + 24 - 16 = 12. CompleteRateRect does the
// reverse.
void TGtActionController::SetCompleteByDate(TGtDuration* aDuration, TDateTime Value) {
    TGtWeekCalendar* calendar = WeekCalendar();
    if (!calendar)
        return;
    Value = std::min(Value, aDuration->FinishTime());
    const int h = calendar->WorkHoursBetween(aDuration->StartTime(), Value);
    Model()->SetCompletedHours(aDuration->Durations()->Task(), h + aDuration->HoursThrough() - aDuration->Hours());
}

void TGtActionController::SplitDuration(TGtDuration* aDuration, TDateTime Value) {
    Model()->SplitSegment(aDuration, Value);
}

void TGtActionController::SetDurationFinish(TGtDuration* aDuration, TDateTime Value) {
    Model()->SetSegmentFinish(aDuration, Value);
}

void TGtActionController::ShowTaskInfoAt() {
    if (!FGantt || !FPainter)
        return;
    if (TGtTask* t = FPainter->TaskAt(FCurrentPoint))
        FControl->ShowTaskInfo(t);
}

// The look-up goes by row and date because the handle lies above the bar. For a segment that
// carries no handle the painter returns an empty rectangle and the test fails.
bool TGtActionController::IsRateZone(const TPoint& P) {
    TGtDuration* d = FPainter ? FPainter->DurationAtDate(P) : nullptr;
    return d && FPainter->CompletionHandleRect(d).Contains(P);
}

bool TGtActionController::IsFinishZone(const TPoint& P) {
    TGtDuration* d = FPainter ? FPainter->DurationAt(P) : nullptr;
    return d && FPainter->FinishZoneRect(d).Contains(P);
}

void TGtActionController::GuideLine(TFigure& Figure, int X) const {
    const TRect chart = FGantt->GetChartRect();
    Figure.Lines.push_back({TPoint{X, chart.Top}, TPoint{X, chart.Bottom}});
}

void TGtActionController::BuildFigure(TFigure& Figure) {
    switch (FState) {
    case asNewTask:
        GuideLine(Figure, FDownPoint.X);
        GuideLine(Figure, FCurrentPoint.X);
        Figure.Frames.push_back(NormalizedRect(FDownPoint, FCurrentPoint));
        break;
    case asLink:
        Figure.Lines.push_back({FDownPoint, FCurrentPoint});
        break;
    case asMove:
        if (TGtDuration* d = FPainter->DurationAt(FDownPoint)) {
            TRect seg = FPainter->SegmentBarRect(d);
            seg.Offset(FCurrentPoint.X - FDownPoint.X, 0);
            Figure.Frames.push_back(seg);
            GuideLine(Figure, seg.Left);
        }
        break;
    case asResizeFinish:
        if (TGtDuration* d = FPainter->DurationAt(FDownPoint)) {
            const TRect seg = FPainter->SegmentBarRect(d);
            // The pointer may pass the segment's start: with Left 100 and the pointer at 80 the
            // frame runs from 80 to 100.
            Figure.Frames.push_back(NormalizedRect(TPoint{seg.Left, seg.Top}, TPoint{FCurrentPoint.X, seg.Bottom}));
            GuideLine(Figure, FCurrentPoint.X);
        }
        break;
    case asRate: {
        TGtDuration* d = FPainter->DurationAtDate(FDownPoint);
        TGtWeekCalendar* calendar = WeekCalendar();
        if (d && calendar && d->Durations()->Task()->TotalHours() != 0) {
            // Capped at the finish as in SetCompleteByDate, so the frame stops at the end of the
            // segment while the guide line goes on with the pointer.
            const TDateTime v = std::min(calendar->ToWorkTime(FGantt->XToDate(FCurrentPoint.X)), d->FinishTime());
            TRect r;
            FPainter->CompleteRateRect(d, r);
            Figure.Frames.push_back(NormalizedRect(TPoint{r.Left, r.Top}, TPoint{FGantt->DateToX(v), r.Bottom}));
            GuideLine(Figure, FCurrentPoint.X);
        }
        break;
    }
    case asBlast:
        GuideLine(Figure, FCurrentPoint.X);
        break;
    case asNone:
        break;
    }
}

void TGtActionController::InvertFigure(QImage& Picture, const TFigure& Figure) {
    QPainter qp(&Picture);
    FCanvas->SetPainter(&qp);
    QRect dirty;
    for (const auto& [a, b] : Figure.Lines) {
        FCanvas->MoveTo(a.X, a.Y);
        FCanvas->LineTo(b.X, b.Y);
        const TRect r = NormalizedRect(a, b);
        // The extra pixel gives a vertical line an area: a guide line at X 50 from 10 to 210 has
        // Width 0 and becomes 1 by 201. Without it the dirty rectangle of a lone guide line would
        // be empty and the screen would not be updated.
        dirty |= QRect(r.Left, r.Top, r.Width() + 1, r.Height() + 1);
    }
    for (const TRect& r : Figure.Frames) {
        FCanvas->Rectangle(r);
        if (!r.IsEmpty())
            dirty |= QRect(r.Left, r.Top, r.Width(), r.Height());
    }
    // FCanvas outlives the local painter, so it must let go of it here; the painter ends before
    // the control is asked to show the picture.
    FCanvas->SetPainter(nullptr);
    qp.end();
    // Only the touched strip goes to the screen; the chart itself is not repainted.
    if (!dirty.isEmpty())
        FControl->UpdateChartArea(dirty.adjusted(-1, -1, 1, 1));
}

void TGtActionController::DrawFeedback() {
    if (!FGantt || !FPainter)
        return;
    // Calls come in pairs, erase then draw; at rest there is nothing to draw.
    if (!FFigureShown && FState == asNone)
        return;
    QImage* picture = FControl->FeedbackImage();
    if (!picture || picture->isNull())
        return;
    const unsigned generation = FControl->BufferGeneration();
    if (FFigureShown) {
        // A picture rendered since the draw no longer holds the figure.
        if (generation == FFigureGeneration && !FShown.Empty())
            InvertFigure(*picture, FShown);
        FShown = TFigure();
        FFigureShown = false;
        return;
    }
    TFigure figure;
    BuildFigure(figure);
    if (!figure.Empty())
        InvertFigure(*picture, figure);
    // An empty figure is stored and marked as shown too, so that the next call still counts as its
    // erase.
    FShown = std::move(figure);
    FFigureShown = true;
    FFigureGeneration = generation;
}

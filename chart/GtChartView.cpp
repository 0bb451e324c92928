/*
 * The chart view joins a model, a timeline, scroll bars and a painter into one picture without
 * owning a window. A model notification, scroll step or zoom change alters the timeline's start
 * date, a scroll position or the cached row count, then asks for a repaint through hooks that do
 * nothing in this class. Painting goes the other way: PaintGantt lends a QPainter to the canvas,
 * refreshes the vertical range and lets the painter read everything back from the view. The row
 * count is shared state: -1 means unknown, and the next vertical range update asks the painter for
 * it again.
 */
#include "chart/GtChartView.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "rtl/SysUtils.h"

namespace {

// Points the chart's canvas at a painter for one paint and back afterwards.
class TCanvasBinding {
public:
    // The previous painter is remembered rather than assumed null, so a paint started within
    // another gives the canvas back to the outer one, also when painting throws.
    TCanvasBinding(TGtCanvas& Canvas, QPainter* Painter) : FCanvas(Canvas), FOld(Canvas.Painter()) {
        FCanvas.SetPainter(Painter);
    }
    ~TCanvasBinding() { FCanvas.SetPainter(FOld); }
    TCanvasBinding(const TCanvasBinding&) = delete;
    TCanvasBinding& operator=(const TCanvasBinding&) = delete;

private:
    TGtCanvas& FCanvas;
    QPainter* FOld;
};

// The owned settings objects are never replaced: a given object's settings are copied in.
template <typename T> void CopySettings(std::optional<T>& Owned, T* Value) {
    // Null is ignored, and so is the view's own object, which a caller can obtain from the getters
    // and pass straight back.
    if (Value && Value != &*Owned)
        Owned->Assign(Value);
}

} // namespace

// The painter comes last because it works with the canvas and the parts made before it.
// GetPainterClass is virtual, but called from a constructor it runs this class's version, not an
// override in a derived class.
TGtChartView::TGtChartView(TComponent* AOwner) : TComponent(AOwner) {
    FTimeline.emplace(this);
    FOptions.emplace(this);
    FHScrollBar.emplace(this, sbHorizontal);
    FVScrollBar.emplace(this, sbVertical);
    FHScrollBar->OnScroll = TGtScrollBarEvent::Bind<&TGtChartView::ScrollHandler>(this);
    FVScrollBar->OnScroll = TGtScrollBarEvent::Bind<&TGtChartView::ScrollHandler>(this);
    FCanvas.emplace();
    FPainter = GetPainterClass()(this);
    FPainter->SetCanvas(&*FCanvas);
}

TGtChartView::~TGtChartView() {
    BeginDestroy();
    // Goes through the setter while the painter still exists, because SetModel uses it to drop its
    // task infos, as well as unhooking the listener and clearing the selection.
    SetModel(nullptr);
    if (FDefaultCalendar)
        RemoveFreeNotification(FDefaultCalendar);
    FDefaultCalendar = nullptr;
    // Members die in reverse order of declaration, which would take the timeline and the vertical
    // scroll bar before the painter. Resetting it here makes the painter go first.
    FPainter.reset();
}

void TGtChartView::SetViewSize(int Width, int Height) {
    FWidth = std::max(0, Width);
    FHeight = std::max(0, Height);
}

TDateTime TGtChartView::Now() const { return FClock ? FClock() : kwg::Now(); }

// --- virtual operations ----------------------------------------------------------------------

void TGtChartView::HScrollChart(TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scPosition || ScrollCode == scEndScroll)
        return;
    // Horizontal scrolling moves the start date, not an offset: delta is the distance in pixels
    // from the bar's present position, and the date now at x = delta becomes the left edge. With
    // position 100 and ScrollPos 120, the date at x = 20 is the new start; a negative delta
    // reaches back in time.
    int delta = ScrollPos - FHScrollBar->Position();
    if (delta == 0 && ScrollCode != scTrack) {
        // At either end an arrow keeps scrolling by one time unit, and the range grows.
        const int small = FHScrollBar->SmallChange();
        // With a small change of 20 and both Max and Position at 500, delta becomes 20, ScrollPos
        // is 500 and Max then grows to 520. Away from Max, an unmoved position counts as the left
        // end and delta becomes -20.
        if (FHScrollBar->Max() == FHScrollBar->Position()) {
            delta += small;
            ScrollPos = FHScrollBar->Max();
        } else {
            delta -= small;
        }
        FHScrollBar->SetMax(FHScrollBar->Max() + small);
    }
    FTimeline->SetStartDate(XToDate(delta));
    RepaintChart();
    if (OnHScroll)
        OnHScroll(this, ScrollCode, ScrollPos);
}

void TGtChartView::VScrollChart(TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scPosition || ScrollCode == scEndScroll)
        return;
    // Here the position itself is the scroll offset, which VerticalOffset returns, so it must be
    // set before the repaint.
    FVScrollBar->SetPosition(ScrollPos);
    RepaintChart();
    if (OnVScroll)
        OnVScroll(this, ScrollCode, ScrollPos);
}

void TGtChartView::ModelChanged(TObject*) {
    // Deleted tasks and removed dependencies may be freed right after this notification: the
    // recorded link shapes must not hand them out before the next paint.
    if (FModel && (FModel->LastChangeKind() == mcTaskDeleted || FModel->LastChangeKind() == mcRelationships))
        FPainter->ForgetLinks();
    if (FModel && FModel->LastChangeKind() == mcTaskDeleted)
        ModelTaskDeleted();
    else
        InvalidateChart();
}

void TGtChartView::ModelTaskDeleted() {
    // Deferred: clearing a model deletes task by task, and each deletion notifies.
    InvalidateChart();
    // The kind is tested again because this method can also be called on its own. Any deletion
    // clears the selection, whichever task went. SetSelected still calls the old task to unmark
    // it, so that task must be alive during the notification.
    if (FModel && FModel->LastChangeKind() == mcTaskDeleted)
        SetSelected(nullptr);
}

void TGtChartView::SetRowFilter(const std::unordered_set<const TGtTask*>* aFilter) {
    FPainter->SetRowFilter(aFilter);
    FVisibleCount = -1;
    // A gesture that began on the old rows would act on whatever lies there now.
    ModelNotified();
    InvalidateChart();
}

void TGtChartView::ModelNotify(TObject* Sender) {
    // The row count is asked of the painter again, which keeps its rows while the model's
    // structure stamp holds.
    FVisibleCount = -1;
    // Comes before ModelChanged, so that a gesture in progress is cancelled before anything reacts
    // to the change.
    ModelNotified();
    ModelChanged(Sender);
}

void TGtChartView::ZoomChanged() {
    const TRect chart = GetChartRect();
    const int centreX = (chart.Left + chart.Right) / 2;
    const TDateTime oldStart = FTimeline->StartDate();
    TDateTime centre = oldStart;
    bool keepCentre = FZoomKeepsCentre;
    if (keepCentre) {
        try {
            // Must be read before UpdateScale, while pixels still map to dates at the old zoom.
            centre = XToDate(centreX);
        } catch (const EConvertError&) {
            keepCentre = false;
        }
    }
    FTimeline->UpdateScale(0);
    if (keepCentre) {
        try {
            // HoursPerPixel now belongs to the new scale. With centreX 175 and 2 hours per pixel,
            // the start is set 350 hours before the centre date. Rounding to whole hours is why
            // the centre holds only to the hour.
            FTimeline->SetStartDate(kwg::IncHour(centre, -kwg::Round(centreX * FTimeline->HoursPerPixel())));
            FTimeline->UpdateScale(0);
        } catch (const EConvertError&) {
            // Near the ends of the calendar the start stays where it was; the zoom happens.
            FTimeline->SetStartDate(oldStart);
            FTimeline->UpdateScale(0);
        }
    }
    RepaintChart();
    if (OnZoomChanged)
        OnZoomChanged(this);
}

TGtPainterClass TGtChartView::GetPainterClass() {
    TGtPainterClass value = &TGtPainter::CreateInstance;
    if (OnGetPainterClass)
        OnGetPainterClass(this, value);
    return value;
}

int TGtChartView::GetVisibleTaskCount() {
    // The painter's rows are the visible tasks: one pass serves the count and the paint.
    return FModel ? FPainter->LayoutRows(FModel) : 0;
}

void TGtChartView::SetViewZoom(TGtViewZoomType Value) {
    // The int overload casts without checking, so an out-of-range value can arrive here. It is
    // refused before any state changes.
    if (!IsValidViewZoom(Value))
        throw ERangeError("Invalid view zoom: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    if (Value == FViewZoom)
        return;
    FViewZoom = Value;
    ZoomChanged();
}

int TGtChartView::DateToX(TDateTime Value) const { return FTimeline->DateToX(Value); }

void TGtChartView::ZoomIn() {
    // Lower values are the finer scales, so zooming in steps down; at the finest level nothing
    // happens.
    if (FViewZoom > GtMinViewZoom)
        ZoomKeepingCentre(static_cast<TGtViewZoomType>(FViewZoom - 1));
}

void TGtChartView::ZoomOut() {
    if (FViewZoom < GtMaxViewZoom)
        ZoomKeepingCentre(static_cast<TGtViewZoomType>(FViewZoom + 1));
}

void TGtChartView::ZoomKeepingCentre(TGtViewZoomType Value) {
    // The flag carries the wish through the virtual SetViewZoom to ZoomChanged. It is cleared on
    // both ways out, or a later plain SetViewZoom would keep the centre too.
    FZoomKeepsCentre = true;
    try {
        SetViewZoom(Value);
    } catch (...) {
        FZoomKeepsCentre = false;
        throw;
    }
    FZoomKeepsCentre = false;
}

// --- settings --------------------------------------------------------------------------------

void TGtChartView::SetOptions(TGtOptions* Value) { CopySettings(FOptions, Value); }

void TGtChartView::SetTimeline(TGtTimeline* Value) { CopySettings(FTimeline, Value); }

void TGtChartView::SetHScrollBar(TGtScrollBar* Value) { CopySettings(FHScrollBar, Value); }

void TGtChartView::SetVScrollBar(TGtScrollBar* Value) { CopySettings(FVScrollBar, Value); }

void TGtChartView::SetBorderStyle(TBorderStyle Value) {
    if (Value != bsNone && Value != bsSingle)
        throw ERangeError("Invalid border style: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    // The border takes its pixels from the client area, as shown scroll bars do.
    ScrollBarsChanged();
}

void TGtChartView::SetTaskDependency(TGtTaskDependency Value) {
    if (!IsKnownDependency(Value))
        throw ERangeError("Invalid dependency kind: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    FTaskDependency = Value;
}

// --- model and calendar ----------------------------------------------------------------------

void TGtChartView::SetModel(TGtCustomModel* Value) {
    if (Value == FModel)
        return;
    // A selection of the old model means nothing in the new one.
    if (FSelected)
        SetSelected(nullptr);
    // Removing finds the listener by an equal delegate, so both calls use the same binding of
    // method and object.
    const TNotifyEvent listener = TNotifyEvent::Bind<&TGtChartView::ModelNotify>(this);
    if (FModel) {
        FModel->RemoveNotifier(listener);
        RemoveFreeNotification(FModel);
    }
    FPainter->ClearTaskInfos();
    FModel = Value;
    FVisibleCount = -1;
    // A gesture begun on the old model's tasks must not go on with the new one's.
    ModelNotified();
    if (FModel) {
        FModel->AddNotifier(listener);
        // Asks to be told when the model is destroyed; Notification then lets go of it.
        FreeNotification(FModel);
    }
    InvalidateChart();
}

void TGtChartView::SetDefaultCalendar(TGtCustomCalendar* Value) {
    if (Value == FDefaultCalendar)
        return;
    if (FDefaultCalendar)
        RemoveFreeNotification(FDefaultCalendar);
    FDefaultCalendar = Value;
    if (FDefaultCalendar)
        FreeNotification(FDefaultCalendar);
    RepaintChart();
}

void TGtChartView::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The setters do the detaching, so SetModel still calls RemoveNotifier on the model that is
    // going away.
    if (AComponent == FModel)
        SetModel(nullptr);
    if (AComponent == FDefaultCalendar)
        SetDefaultCalendar(nullptr);
}

// --- selection -------------------------------------------------------------------------------

void TGtChartView::SetSelected(TGtTask* aTask) {
    if (aTask == FSelected)
        return;
    if (FSelected)
        FSelected->SetSelected(false);
    FSelected = aTask;
    if (FSelected)
        FSelected->SetSelected(true);
    // Raised after the field and both tasks' marks are updated, so a handler reading Selected sees
    // the new task.
    if (OnSelectedChange)
        OnSelectedChange(this, aTask);
    InvalidateChart();
}

void TGtChartView::SelectTaskByID(int ID) {
    if (FModel)
        SetSelected(FModel->FindTaskByID(ID));
}

// --- geometry --------------------------------------------------------------------------------

TDateTime TGtChartView::XToDate(int X) const { return FTimeline->XToDate(X); }

bool TGtChartView::PtInChart(TPoint P) const { return GetChartRect().Contains(P); }

TRect TGtChartView::GetChartRect() const {
    TRect r = ClientRectangle();
    r.Top = FTimeline->GetHeaderRect().Bottom;
    return r;
}

int TGtChartView::ChartHeight() const {
    const TRect r = GetChartRect();
    // Negative when the header reaches below the client area.
    return r.Bottom - r.Top;
}

TDateTime TGtChartView::StartDate() const { return FTimeline->StartDate(); }

void TGtChartView::SetStartDay(TDateTime Value) { FTimeline->SetStartDate(kwg::DateOf(Value)); }

void TGtChartView::UpdateScrollBars() {
    const int cw = ClientRectangle().Width();
    // The range only grows here: a client width of 350 against a Max of 100 gives 450, while a Max
    // of 350 or more stays.
    const int max = cw > FHScrollBar->Max() ? cw + 100 : FHScrollBar->Max();
    FHScrollBar->SetFieldsDirect(cw, cw, FTimeline->UnitWidth(), max);
    UpdateVScrollBar();
    FHScrollBar->Apply();
}

void TGtChartView::UpdateVScrollBar() {
    const int ch = ChartHeight();
    const int rowHeight = FOptions->DefaultRowHeight();
    if (FVisibleCount < 0)
        FVisibleCount = GetVisibleTaskCount();
    // Twenty rows of 18 pixels in a chart 160 high give 360 + 160 + 10 = 530. The product is
    // formed in 64 bits and clamped, so the cast to int cannot overflow.
    const long long max = static_cast<long long>(FVisibleCount) * rowHeight + ch + 10;
    FVScrollBar->SetFieldsDirect(ch, ch, rowHeight,
                                 static_cast<int>(std::clamp<long long>(max, INT32_MIN / 2, INT32_MAX / 2)));
    FVScrollBar->Apply();
}

void TGtChartView::ScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scEndScroll)
        return;
    if (Sender == &*FHScrollBar)
        HScrollChart(ScrollCode, ScrollPos);
    else if (Sender == &*FVScrollBar)
        VScrollChart(ScrollCode, ScrollPos);
}

// --- painting --------------------------------------------------------------------------------

void PaintGantt(TGtChartView& Chart, QPainter& Painter) {
    TCanvasBinding binding(*Chart.FCanvas, &Painter);
    // Model changes only mark the row count unknown; this brings the range up to date before the
    // rows are drawn.
    Chart.UpdateVScrollBar();
    Chart.FPainter->Paint();
}

QImage RenderGantt(TGtChartView& Chart, int Width, int Height) {
    Chart.SetViewSize(std::max(1, Width), std::max(1, Height));
    // At least one pixel each way, since an empty QImage cannot be painted on. The size is read
    // back from the view because SetViewSize is virtual.
    QImage image(Chart.ViewWidth(), Chart.ViewHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintGantt(Chart, painter);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

void TGtChartView::SetShowCriticalPath(bool Value) {
    if (FShowCriticalPath == Value)
        return;
    FShowCriticalPath = Value;
    RepaintChart();
}

void TGtChartView::SetShowBaseline(bool Value) {
    if (FShowBaseline == Value)
        return;
    FShowBaseline = Value;
    RepaintChart();
}

const TGtSlackAnalysis* TGtChartView::CriticalPath() const {
    if (!FShowCriticalPath || !FModel)
        return nullptr;
    // The analysis stays the model's property; callers get a pointer to read, and null means the
    // critical path is not drawn.
    return &FModel->SlackAnalysis();
}

#include "gantt/GtChart.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "gantt/GtCursors.h"
#include "gantt/uLocalHintWindow.h"
#include "gantt/uRelationshipSet.h"
#include "rtl/SysUtils.h"

namespace {

std::unique_ptr<TGtActionController> CreateDefaultController(TCustomGantt* aGantt) {
    return std::make_unique<TGtActionController>(aGantt);
}

// Points the chart's canvas at a painter for one paint and back afterwards.
class TCanvasBinding {
public:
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
template <typename T> void CopySettings(const std::unique_ptr<T>& Owned, T* Value) {
    if (Value && Value != Owned.get())
        Owned->Assign(Value);
}

bool IsTabKey(const QKeyEvent* Event) { return Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab; }

bool HasCtrlOrAlt(const QKeyEvent* Event) {
    return (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier;
}

// The keys the chart keeps for itself: Escape, Tab without Ctrl or Alt, and the arrows.
bool IsChartKey(const QKeyEvent* Event) {
    switch (Event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !HasCtrlOrAlt(Event);
    default:
        return false;
    }
}

} // namespace

TCustomGantt::TCustomGantt(TComponent* AOwner, QWidget* Parent) : QWidget(Parent), TComponent(AOwner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(350, 200);
    FTimeline = std::make_unique<TGtTimeline>(this);
    FOptions = std::make_unique<TGtOptions>(this);
    FHScrollBar = std::make_unique<TGtScrollBar>(this, sbHorizontal);
    FVScrollBar = std::make_unique<TGtScrollBar>(this, sbVertical);
    FHScrollBar->OnScroll = TGtScrollBarEvent::Bind<&TCustomGantt::ScrollHandler>(this);
    FVScrollBar->OnScroll = TGtScrollBarEvent::Bind<&TCustomGantt::ScrollHandler>(this);
    FCanvas = std::make_unique<TGtCanvas>();
    FPainter = GetPainterClass()(this);
    FPainter->SetCanvas(FCanvas.get());
    FController = GetActionControllerClass()(this);
    FTaskDependency = ndFS;
    // Hover moves choose the cursor.
    setMouseTracking(true);
    FWindowHBar = std::make_unique<QScrollBar>(Qt::Horizontal, this);
    FWindowVBar = std::make_unique<QScrollBar>(Qt::Vertical, this);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar* bar = kind == sbHorizontal ? FWindowHBar.get() : FWindowVBar.get();
        bar->setFocusPolicy(Qt::NoFocus);
        // The settings objects own position and range: every user action goes through them.
        connect(bar, &QScrollBar::actionTriggered, this, [this, kind](int action) { ScrollBarAction(kind, action); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, kind] { ScrollBarReleased(kind); });
    }
    LayoutScrollBars();
    RegisterGtCursors();
}

TCustomGantt::~TCustomGantt() {
    BeginDestroy();
    SetModel(nullptr);
    if (FDefaultCalendar)
        RemoveFreeNotification(FDefaultCalendar);
    FDefaultCalendar = nullptr;
    FTaskInfoWindow.reset();
    FController.reset();
    FPainter.reset();
}

// --- virtual operations ----------------------------------------------------------------------

void TCustomGantt::DblClickAt(int X, int Y) {
    if (FController)
        FController->DblClick(X, Y);
}

void TCustomGantt::DoDblClickLink(TGtRelationShip* aRelationship) {
    if (OnDblClickLink)
        OnDblClickLink(this, aRelationship);
}

void TCustomGantt::DoDblClickTask(TGtTask* aTask) {
    if (OnDblClickTask)
        OnDblClickTask(this, aTask);
}

void TCustomGantt::RepaintChart() {
    FBufferValid = false;
    if (isVisible())
        repaint();
}

void TCustomGantt::InvalidateChart() {
    FBufferValid = false;
    update();
}

void TCustomGantt::HScrollChart(TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scPosition || ScrollCode == scEndScroll)
        return;
    int delta = ScrollPos - FHScrollBar->Position();
    if (delta == 0 && ScrollCode != scTrack) {
        // At either end an arrow keeps scrolling by one time unit, and the range grows.
        const int small = FHScrollBar->SmallChange();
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

void TCustomGantt::ModelChanged(TObject*) {
    // Deleted tasks and removed dependencies may be freed right after this notification: the
    // recorded link shapes must not hand them out before the next paint.
    if (FModel && (FModel->LastChangeKind() == mcTaskDeleted || FModel->LastChangeKind() == mcRelationships))
        FPainter->ForgetLinks();
    if (FModel && FModel->LastChangeKind() == mcTaskDeleted)
        ModelTaskDeleted();
    else
        InvalidateChart();
}

void TCustomGantt::ModelTaskDeleted() {
    // Deferred: clearing a model deletes task by task, and each deletion notifies.
    InvalidateChart();
    if (FModel && FModel->LastChangeKind() == mcTaskDeleted)
        SetSelected(nullptr);
}

void TCustomGantt::VScrollChart(TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scPosition || ScrollCode == scEndScroll)
        return;
    FVScrollBar->SetPosition(ScrollPos);
    RepaintChart();
    if (OnVScroll)
        OnVScroll(this, ScrollCode, ScrollPos);
}

void TCustomGantt::ZoomChanged() {
    const TRect chart = GetChartRect();
    const int centreX = (chart.Left + chart.Right) / 2;
    const TDateTime oldStart = FTimeline->StartDate();
    TDateTime centre = oldStart;
    bool keepCentre = FZoomKeepsCentre;
    if (keepCentre) {
        try {
            centre = XToDate(centreX);
        } catch (const EConvertError&) {
            keepCentre = false;
        }
    }
    FTimeline->UpdateScale(0);
    if (keepCentre) {
        try {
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

TGtActionControllerClass TCustomGantt::GetActionControllerClass() {
    TGtActionControllerClass value = &CreateDefaultController;
    if (OnGetActionControllerClass)
        OnGetActionControllerClass(this, value);
    return value;
}

TGtPainterClass TCustomGantt::GetPainterClass() {
    TGtPainterClass value = &TGtPainter::CreateInstance;
    if (OnGetPainterClass)
        OnGetPainterClass(this, value);
    return value;
}

int TCustomGantt::GetVisibleTaskCount() {
    // The painter's rows are the visible tasks: one pass serves the count and the paint.
    return FModel ? FPainter->LayoutRows(FModel) : 0;
}

void TCustomGantt::SetViewZoom(TGtViewZoomType Value) {
    if (!IsValidViewZoom(Value))
        throw ERangeError("Invalid view zoom: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    if (Value == FViewZoom)
        return;
    FViewZoom = Value;
    ZoomChanged();
}

void TCustomGantt::StartBlast() {
    if (FController)
        FController->StartBlast();
}

int TCustomGantt::DateToX(TDateTime Value) const { return FTimeline->DateToX(Value); }

void TCustomGantt::AddItem(void* Item) {
    if (std::find(FItems.begin(), FItems.end(), Item) == FItems.end())
        FItems.push_back(Item);
}

int TCustomGantt::ItemRemoving(int) { return 0; }

bool TCustomGantt::DeleteItem(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        return false;
    ItemRemoving(Index);
    FItems.erase(FItems.begin() + Index);
    return true;
}

bool TCustomGantt::EditRelationship(TGtRelationShip* aRelationship) {
    TfmRelationshipSet dialog(this);
    dialog.SetGantt(this);
    dialog.LoadRelationship(aRelationship);
    return dialog.exec() == QDialog::Accepted;
}

void TCustomGantt::ShowTaskInfo(TGtTask* aTask) {
    if (!FTaskInfoWindow)
        FTaskInfoWindow = std::make_unique<TfmGtHintWindow>(this);
    FTaskInfoWindow->ShowFor(aTask);
}

void TCustomGantt::ZoomIn() {
    if (FViewZoom > GtMinViewZoom)
        ZoomKeepingCentre(static_cast<TGtViewZoomType>(FViewZoom - 1));
}

void TCustomGantt::ZoomOut() {
    if (FViewZoom < GtMaxViewZoom)
        ZoomKeepingCentre(static_cast<TGtViewZoomType>(FViewZoom + 1));
}

void TCustomGantt::ZoomKeepingCentre(TGtViewZoomType Value) {
    FZoomKeepsCentre = true;
    try {
        SetViewZoom(Value);
    } catch (...) {
        FZoomKeepsCentre = false;
        throw;
    }
    FZoomKeepsCentre = false;
}

// --- host services for the settings ----------------------------------------------------------

TRect TCustomGantt::ClientRectangle() const {
    TRect r{0, 0, width(), height()};
    // The window's scroll bars, when present, take their strips off the client area.
    if (const QScrollBar* v = WindowScrollBar(sbVertical); v && v->isVisible())
        r.Right -= v->width();
    if (const QScrollBar* h = WindowScrollBar(sbHorizontal); h && h->isVisible())
        r.Bottom -= h->height();
    return r;
}

QScrollBar* TCustomGantt::WindowScrollBar(TScrollBarKind Kind) const {
    QScrollBar* bar = Kind == sbHorizontal ? FWindowHBar.get() : FWindowVBar.get();
    return bar && !bar->isHidden() ? bar : nullptr;
}

void TCustomGantt::LayoutScrollBars() {
    if (!FWindowHBar || !FWindowVBar)
        return;
    const bool h = FHScrollBar->Visible();
    const bool v = FVScrollBar->Visible();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FWindowHBar->setVisible(h);
    FWindowVBar->setVisible(v);
    if (h)
        FWindowHBar->setGeometry(0, height() - extent, width() - (v ? extent : 0), extent);
    if (v)
        FWindowVBar->setGeometry(width() - extent, 0, extent, height() - (h ? extent : 0));
}

void TCustomGantt::ScrollBarAction(TScrollBarKind Kind, int Action) {
    // The slider's actions as the window's scroll codes; the others mean nothing here.
    static constexpr std::pair<int, TScrollCode> Codes[] = {
        {QAbstractSlider::SliderSingleStepSub, scLineUp}, {QAbstractSlider::SliderSingleStepAdd, scLineDown},
        {QAbstractSlider::SliderPageStepSub, scPageUp},   {QAbstractSlider::SliderPageStepAdd, scPageDown},
        {QAbstractSlider::SliderToMinimum, scTop},        {QAbstractSlider::SliderToMaximum, scBottom},
        {QAbstractSlider::SliderMove, scTrack},
    };
    const auto found = std::find_if(std::begin(Codes), std::end(Codes), [Action](const auto& C) { return C.first == Action; });
    if (found == std::end(Codes))
        return;
    const TScrollCode code = found->second;
    QScrollBar* bar = Kind == sbHorizontal ? FWindowHBar.get() : FWindowVBar.get();
    TGtScrollBar* settings = Kind == sbHorizontal ? FHScrollBar.get() : FVScrollBar.get();
    settings->HandleScrollMessage(code, bar->sliderPosition());
    // The bar shows the settings' position, not the one it proposed.
    settings->Apply();
}

void TCustomGantt::ScrollBarReleased(TScrollBarKind Kind) {
    QScrollBar* bar = Kind == sbHorizontal ? FWindowHBar.get() : FWindowVBar.get();
    TGtScrollBar* settings = Kind == sbHorizontal ? FHScrollBar.get() : FVScrollBar.get();
    settings->HandleScrollMessage(scPosition, bar->sliderPosition());
    settings->HandleScrollMessage(scEndScroll, bar->sliderPosition());
    settings->Apply();
}

bool TCustomGantt::IsRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

void TCustomGantt::ScrollBarsChanged() {
    LayoutScrollBars();
    UpdateScrollBars();
    InvalidateChart();
}

// --- settings --------------------------------------------------------------------------------

void TCustomGantt::SetOptions(TGtOptions* Value) { CopySettings(FOptions, Value); }

void TCustomGantt::SetTimeline(TGtTimeline* Value) { CopySettings(FTimeline, Value); }

void TCustomGantt::SetHScrollBar(TGtScrollBar* Value) { CopySettings(FHScrollBar, Value); }

void TCustomGantt::SetVScrollBar(TGtScrollBar* Value) { CopySettings(FVScrollBar, Value); }

void TCustomGantt::SetBorderStyle(TBorderStyle Value) {
    if (Value != bsNone && Value != bsSingle)
        throw ERangeError("Invalid border style: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    FBorderStyle = Value;
    InvalidateChart();
}

void TCustomGantt::SetTaskDependency(TGtTaskDependency Value) {
    if (Value > ndFF)
        throw ERangeError("Invalid dependency kind: " + kwg::IntToStr(static_cast<int>(Value)) + ".");
    FTaskDependency = Value;
}

// --- model and calendar ----------------------------------------------------------------------

void TCustomGantt::SetModel(TGtCustomModel* Value) {
    if (Value == FModel)
        return;
    // A selection of the old model means nothing in the new one.
    if (FSelected)
        SetSelected(nullptr);
    const TNotifyEvent listener = TNotifyEvent::Bind<&TCustomGantt::ModelNotify>(this);
    if (FModel) {
        FModel->RemoveNotifier(listener);
        RemoveFreeNotification(FModel);
    }
    FPainter->ClearTaskInfos();
    FModel = Value;
    FVisibleCount = -1;
    if (FModel) {
        FModel->AddNotifier(listener);
        FreeNotification(FModel);
    }
    InvalidateChart();
}

void TCustomGantt::SetDefaultCalendar(TGtCustomCalendar* Value) {
    if (Value == FDefaultCalendar)
        return;
    if (FDefaultCalendar)
        RemoveFreeNotification(FDefaultCalendar);
    FDefaultCalendar = Value;
    if (FDefaultCalendar)
        FreeNotification(FDefaultCalendar);
    RepaintChart();
}

void TCustomGantt::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FModel)
        SetModel(nullptr);
    if (AComponent == FDefaultCalendar)
        SetDefaultCalendar(nullptr);
}

// --- selection -------------------------------------------------------------------------------

void TCustomGantt::SetSelected(TGtTask* aTask) {
    if (aTask == FSelected)
        return;
    if (FSelected)
        FSelected->SetSelected(false);
    FSelected = aTask;
    if (FSelected)
        FSelected->SetSelected(true);
    if (OnSelectedChange)
        OnSelectedChange(this, aTask);
    InvalidateChart();
}

void TCustomGantt::SelectTaskByID(int ID) {
    if (FModel)
        SetSelected(FModel->FindTaskByID(ID));
}

// --- geometry --------------------------------------------------------------------------------

TDateTime TCustomGantt::XToDate(int X) const { return FTimeline->XToDate(X); }

bool TCustomGantt::PtInChart(TPoint P) const { return GetChartRect().Contains(P); }

TRect TCustomGantt::GetChartRect() const {
    TRect r = ClientRectangle();
    r.Top = FTimeline->GetHeaderRect().Bottom;
    return r;
}

int TCustomGantt::ChartHeight() const {
    const TRect r = GetChartRect();
    return r.Bottom - r.Top;
}

TDateTime TCustomGantt::StartDate() const { return FTimeline->StartDate(); }

void TCustomGantt::SetStartDay(TDateTime Value) { FTimeline->SetStartDate(kwg::DateOf(Value)); }

void TCustomGantt::UpdateScrollBars() {
    const int cw = ClientRectangle().Width();
    const int max = cw > FHScrollBar->Max() ? cw + 100 : FHScrollBar->Max();
    FHScrollBar->SetFieldsDirect(cw, cw, FTimeline->UnitWidth(), max);
    UpdateVScrollBar();
    FHScrollBar->Apply();
}

void TCustomGantt::UpdateVScrollBar() {
    const int ch = ChartHeight();
    const int rowHeight = FOptions->DefaultRowHeight();
    if (FVisibleCount < 0)
        FVisibleCount = GetVisibleTaskCount();
    const long long max = static_cast<long long>(FVisibleCount) * rowHeight + ch + 10;
    FVScrollBar->SetFieldsDirect(ch, ch, rowHeight,
                                 static_cast<int>(std::clamp<long long>(max, INT32_MIN / 2, INT32_MAX / 2)));
    FVScrollBar->Apply();
}

void TCustomGantt::ScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos) {
    if (ScrollCode == scEndScroll)
        return;
    if (Sender == FHScrollBar.get())
        HScrollChart(ScrollCode, ScrollPos);
    else if (Sender == FVScrollBar.get())
        VScrollChart(ScrollCode, ScrollPos);
}

TDateTime TCustomGantt::Now() const { return FClock ? FClock() : kwg::Now(); }

// --- painting and the mouse ------------------------------------------------------------------

void PaintGantt(TCustomGantt& Chart, QPainter& Painter) {
    TCanvasBinding binding(*Chart.FCanvas, &Painter);
    Chart.UpdateVScrollBar();
    Chart.FPainter->Paint();
}

QImage RenderGantt(TCustomGantt& Chart, int Width, int Height) {
    Chart.resize(std::max(1, Width), std::max(1, Height));
    QImage image(Chart.width(), Chart.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintGantt(Chart, painter);
    painter.end();
    return image;
}

void TCustomGantt::RenderBackBuffer() {
    const qreal dpr = devicePixelRatioF();
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (FBackBuffer.size() != size * dpr) {
        FBackBuffer = QImage(size * dpr, QImage::Format_RGB32);
        FBackBuffer.setDevicePixelRatio(dpr);
        FBufferValid = false;
    }
    if (FBufferValid)
        return;
    FBackBuffer.fill(palette().color(QPalette::Window));
    QPainter painter(&FBackBuffer);
    PaintGantt(*this, painter);
    FBufferValid = true;
    ++FBufferGeneration;
}

QImage* TCustomGantt::FeedbackImage() {
    RenderBackBuffer();
    return &FBackBuffer;
}

void TCustomGantt::paintEvent(QPaintEvent* Event) {
    RenderBackBuffer();
    QPainter painter(this);
    painter.drawImage(Event->rect(), FBackBuffer, QRectF(QPointF(Event->rect().topLeft()) * FBackBuffer.devicePixelRatio(),
                                                         QSizeF(Event->rect().size()) * FBackBuffer.devicePixelRatio()));
}

void TCustomGantt::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    LayoutScrollBars();
    UpdateScrollBars();
    InvalidateChart();
}

void TCustomGantt::mousePressEvent(QMouseEvent* Event) {
    const QPoint q = Event->position().toPoint();
    // A confined pointer presses inside the chart (the split state holds the mouse).
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    if (FController && PtInChart(p))
        FController->MouseDown(Event->button(), Event->modifiers(), p.X, p.Y);
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), p.X, p.Y);
    QWidget::mousePressEvent(Event);
}

void TCustomGantt::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint q = Event->position().toPoint();
    // During a gesture the pointer is confined to the chart: points outside land on its edge.
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    // The pointer itself goes back to the edge where the platform lets a program move it.
    if (p.X != q.x() || p.Y != q.y())
        QCursor::setPos(mapToGlobal(QPoint(p.X, p.Y)));
    if (FController && (FController->IsClipping() || PtInChart(p)))
        FController->MouseMove(Event->modifiers(), p.X, p.Y);
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), p.X, p.Y);
    QWidget::mouseMoveEvent(Event);
}

void TCustomGantt::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint q = Event->position().toPoint();
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    if (FController)
        FController->MouseUp(Event->button(), Event->modifiers(), p.X, p.Y);
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), Event->modifiers(), p.X, p.Y);
    QWidget::mouseReleaseEvent(Event);
}

bool TCustomGantt::event(QEvent* Event) {
    if (Event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Escape || (IsTabKey(key) && !HasCtrlOrAlt(key))) {
            key->accept();
            return true;
        }
    }
    // Qt would move the focus on Tab before the chart saw the key.
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (IsTabKey(key) && !HasCtrlOrAlt(key)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(Event);
}

void TCustomGantt::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && FController)
        FController->Cancel();
    if (OnKeyDown)
        OnKeyDown(this, Event->key(), Event->modifiers());
    if (IsChartKey(Event)) {
        Event->accept();
        return;
    }
    // Ctrl+Tab is the way out of a control that keeps Tab.
    if (IsTabKey(Event) && Event->modifiers().testFlag(Qt::ControlModifier)) {
        focusNextPrevChild(Event->key() == Qt::Key_Tab && !Event->modifiers().testFlag(Qt::ShiftModifier));
        Event->accept();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void TCustomGantt::focusOutEvent(QFocusEvent* Event) {
    // The release may never come back here: no gesture, press or grab outlives the focus.
    if (FController)
        FController->Abort();
    QWidget::focusOutEvent(Event);
}

void TCustomGantt::wheelEvent(QWheelEvent* Event) {
    const QPoint d = Event->angleDelta();
    const bool shift = Event->modifiers().testFlag(Qt::ShiftModifier);
    // Shift+wheel and a sideways scroll move the time axis; the plain wheel scrolls the rows.
    if (shift || std::abs(d.x()) > std::abs(d.y())) {
        ScrollTimeByWheel(d.x() != 0 ? d.x() : d.y());
        Event->accept();
        return;
    }
    if (QScrollBar* bar = WindowScrollBar(sbVertical))
        QApplication::sendEvent(bar, Event);
    else
        QWidget::wheelEvent(Event);
}

void TCustomGantt::ScrollTimeByWheel(int Delta) {
    // A notch (120) is three units, as the arrows step them, so past either end the range
    // grows as with the arrows; a touchpad's small deltas add up.
    constexpr int perUnit = 40;
    FWheelRemainder += Delta;
    const int units = FWheelRemainder / perUnit;
    FWheelRemainder -= units * perUnit;
    for (int i = 0; i < std::abs(units); ++i) {
        FHScrollBar->HandleScrollMessage(units > 0 ? scLineUp : scLineDown, FHScrollBar->Position());
        FHScrollBar->Apply();
    }
}

void TCustomGantt::mouseDoubleClickEvent(QMouseEvent* Event) {
    QWidget::mouseDoubleClickEvent(Event);
    const QPoint p = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton)
        DblClickAt(p.x(), p.y());
}

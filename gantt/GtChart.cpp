/*
 * Shows the gantt chart view in a Qt widget and feeds it the user's input. Drawing goes through a
 * back buffer: a change marks it stale, and the next paint event or FeedbackImage call renders it
 * again before its pixels are used. Mouse points become client coordinates and reach the action
 * controller before the public event handlers. The window's scroll bars pass on what the user
 * asked for, while the settings objects hold range and position and write them back. The border
 * shifts the chart inside the widget, so ChartOrigin is subtracted from incoming points and added
 * to outgoing ones.
 */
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
#include <qdrawutil.h>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "chart/GtCursors.h"
#include "gantt/uLocalHintWindow.h"
#include "gantt/uRelationshipSet.h"
#include "rtl/SysUtils.h"

namespace {

std::unique_ptr<TGtActionController> CreateDefaultController(IGtChartControl* aControl) {
    return std::make_unique<TGtActionController>(aControl);
}

// Qt reports Shift+Tab as Key_Backtab, so both codes have to count as the Tab key.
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

TCustomGantt::TCustomGantt(TComponent* AOwner, QWidget* Parent) : QWidget(Parent), TGtChartView(AOwner) {
    // Qt leaves the background unerased, so paintEvent has to cover the whole widget: the buffer
    // fills the inside and the panel the border.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    resize(350, 200);
    FController = GetActionControllerClass()(this);
    // Hover moves choose the cursor.
    setMouseTracking(true);
    FWindowHBar = std::make_unique<QScrollBar>(Qt::Horizontal, this);
    FWindowVBar = std::make_unique<QScrollBar>(Qt::Vertical, this);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar* bar = BarOf(kind);
        bar->setFocusPolicy(Qt::NoFocus);
        // The settings objects own position and range: every user action goes through them.
        connect(bar, &QScrollBar::actionTriggered, this, [this, kind](int action) { ScrollBarAction(kind, action); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, kind] { ScrollBarReleased(kind); });
    }
    LayoutScrollBars();
    RegisterGtCursors();
}

TCustomGantt::~TCustomGantt() {
    // The model is detached while the controller still exists. The hint window is a child widget
    // held by a unique_ptr, so it has to go before the QWidget base deletes its remaining
    // children; the scroll bars, as members, go in time by themselves.
    BeginDestroy();
    SetModel(nullptr);
    FTaskInfoWindow.reset();
    FController.reset();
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
    // The picture is marked stale even when nothing is painted now: a hidden chart renders it in
    // the first paint event after it is shown. Unlike InvalidateChart, this paints at once, before
    // the call returns, unless a THeldRepaints is alive.
    FBufferValid = false;
    if (FRepaintsHeld > 0)
        FRepaintHeld = true;
    else if (isVisible())
        repaint();
}

TCustomGantt::THeldRepaints::~THeldRepaints() {
    // With nested holders only the outermost gets past this test, and only if a repaint was asked
    // for meanwhile. The count is already zero here, so the RepaintChart call below really paints.
    if (--FChart.FRepaintsHeld > 0 || !FChart.FRepaintHeld)
        return;
    FChart.FRepaintHeld = false;
    FChart.RepaintChart();
}

void TCustomGantt::InvalidateChart() {
    // update() only queues a paint event, and Qt merges several such requests into one.
    FBufferValid = false;
    update();
}

TGtActionControllerClass TCustomGantt::GetActionControllerClass() {
    // The handler receives the default factory by reference, so one that leaves Value alone keeps
    // the default controller.
    TGtActionControllerClass value = &CreateDefaultController;
    if (OnGetActionControllerClass)
        OnGetActionControllerClass(this, value);
    return value;
}

void TCustomGantt::StartBlast() {
    if (FController)
        FController->StartBlast();
}

void TCustomGantt::AddItem(void* Item) {
    // The list holds bare pointers it does not own, each at most once; adding a pointer again
    // changes nothing.
    if (std::find(FItems.begin(), FItems.end(), Item) == FItems.end())
        FItems.push_back(Item);
}

int TCustomGantt::ItemRemoving(int) { return 0; }

bool TCustomGantt::DeleteItem(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        return false;
    // The hook runs while the item is still at Index; its result is not used. Erasing then moves
    // the later items down by one, so indexes kept by a caller go stale.
    ItemRemoving(Index);
    FItems.erase(FItems.begin() + Index);
    return true;
}

bool TCustomGantt::EditRelationship(TGtRelationShip* aRelationship) {
    TfmRelationshipSet dialog(this);
    dialog.SetGantt(this);
    dialog.LoadRelationship(aRelationship);
    // Accepted also follows a deletion in the dialog, so a caller must not count on aRelationship
    // still existing after true.
    return dialog.exec() == QDialog::Accepted;
}

void TCustomGantt::SetChartCursor(TCursor Value) {
    // Unsetting lets the widget inherit its parent's cursor again, where setting an arrow would
    // override it.
    if (Value == crDefault)
        unsetCursor();
    else
        setCursor(TGtScreenCursors::Cursor(Value));
}

void TCustomGantt::GrabPointer() {
    // While a button is down Qt already sends the mouse events to the pressed widget; an explicit
    // grab is needed only for a gesture that goes on with no button held.
    if (isVisible() && QGuiApplication::mouseButtons() == Qt::NoButton)
        grabMouse();
}

void TCustomGantt::ReleasePointer() {
    // The grab may belong to another widget by now, and that one must keep it.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TCustomGantt::ShowTaskInfo(TGtTask* aTask) {
    if (!FTaskInfoWindow)
        FTaskInfoWindow = std::make_unique<TfmGtHintWindow>(this);
    FTaskInfoWindow->ShowFor(aTask);
}

// --- host services for the settings ----------------------------------------------------------

TRect TCustomGantt::ClientRectangle() const {
    // A bar that is not hidden still counts as not visible until the chart itself is on screen;
    // until then the full view size is returned. With a view of 346 by 196 and two visible bars 16
    // thick, the result ends at 330 and 180.
    TRect r{0, 0, ViewWidth(), ViewHeight()};
    // The window's scroll bars, when present, take their strips off the client area.
    if (const QScrollBar* v = WindowScrollBar(sbVertical); v && v->isVisible())
        r.Right -= v->width();
    if (const QScrollBar* h = WindowScrollBar(sbHorizontal); h && h->isVisible())
        r.Bottom -= h->height();
    return r;
}

QScrollBar* TCustomGantt::WindowScrollBar(TScrollBarKind Kind) const {
    QScrollBar* bar = BarOf(Kind);
    // isHidden asks for the bar's own setting, not whether it is on screen, so the bars can be
    // given their values before the chart is first shown.
    return bar && !bar->isHidden() ? bar : nullptr;
}

void TCustomGantt::LayoutScrollBars() {
    // A resize can arrive before the constructor has created the bars.
    if (!FWindowHBar || !FWindowVBar)
        return;
    const bool h = HScrollBar()->Visible();
    const bool v = VScrollBar()->Visible();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FWindowHBar->setVisible(h);
    FWindowVBar->setVisible(v);
    // Inside the border, as the window's own scroll bars are.
    const int b = FrameWidth(), w = ViewWidth(), hh = ViewHeight();
    // Each bar stops short of the other, which leaves the corner free. For a 350 by 200 widget
    // with a border of 2 and an extent of 16, the horizontal bar lies at (2, 182) and is 330 wide,
    // the vertical one at (332, 2) and is 180 high.
    if (h)
        FWindowHBar->setGeometry(b, b + hh - extent, w - (v ? extent : 0), extent);
    if (v)
        FWindowVBar->setGeometry(b + w - extent, b, extent, hh - (h ? extent : 0));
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
    QScrollBar* bar = BarOf(Kind);
    TGtScrollBar* settings = SettingsOf(Kind);
    // Qt emits actionTriggered when the slider position is set but the value has not yet followed,
    // so sliderPosition is the place the user asks for.
    settings->HandleScrollMessage(code, bar->sliderPosition());
    // The bar shows the settings' position, not the one it proposed.
    settings->Apply();
}

void TCustomGantt::ScrollBarReleased(TScrollBarKind Kind) {
    QScrollBar* bar = BarOf(Kind);
    TGtScrollBar* settings = SettingsOf(Kind);
    // A drag sends scTrack for its moves; letting go sends the final position first and then the
    // end of the scroll.
    settings->HandleScrollMessage(scPosition, bar->sliderPosition());
    settings->HandleScrollMessage(scEndScroll, bar->sliderPosition());
    settings->Apply();
}

bool TCustomGantt::IsRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

void TCustomGantt::ScrollBarChanged(TScrollBarKind Kind, TGtScrollBarPart Part) {
    QScrollBar* bar = WindowScrollBar(Kind);
    if (!bar)
        return;
    const TGtScrollBar* settings = SettingsOf(Kind);
    // Setting these values on the bar does not emit actionTriggered, so nothing here loops back
    // into ScrollBarAction.
    switch (Part) {
    case spRange:
        bar->setRange(settings->Min(), settings->Max());
        break;
    case spPosition:
        bar->setValue(settings->WindowPosition());
        break;
    case spPageSize:
        bar->setPageStep(settings->PageSize());
        break;
    case spAll:
        bar->setPageStep(settings->PageSize());
        bar->setSingleStep(std::max(1, settings->SmallChange()));
        // The range has to be set before the value, because the slider clamps a value to the range
        // it has at that moment.
        bar->setRange(settings->Min(), settings->Max());
        bar->setValue(settings->Position());
        break;
    }
}

void TCustomGantt::ScrollBarsChanged() {
    // ClientRectangle and ScrollBarChanged both depend on which bars are shown, so visibility is
    // settled before the values are updated.
    LayoutScrollBars();
    UpdateScrollBars();
    InvalidateChart();
}

// --- painting and the mouse ------------------------------------------------------------------

void TCustomGantt::RenderBackBuffer() {
    const qreal dpr = devicePixelRatioF();
    const QSize size(std::max(1, ViewWidth()), std::max(1, ViewHeight()));
    // The image is measured in device pixels: a view of 346 by 196 at a ratio of 1.5 needs 519 by
    // 294. With the ratio set on the image, the painter still works in client units. A new image
    // has no picture yet, so the buffer is marked stale whatever its state was.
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
    // Whoever drew on the buffer through FeedbackImage can compare this number to learn that the
    // figures are gone.
    ++FBufferGeneration;
}

QImage* TCustomGantt::FeedbackImage() {
    RenderBackBuffer();
    return &FBackBuffer;
}

void TCustomGantt::paintEvent(QPaintEvent* Event) {
    RenderBackBuffer();
    QPainter painter(this);
    const QPoint origin = ChartOrigin();
    // Only the exposed part inside the border is copied. The source rectangle is in device pixels
    // from the chart's origin: with a border of 2 and a ratio of 2, an area at (12, 22) sized 100
    // by 50 is taken from (20, 40), sized 200 by 100.
    const QRect area = Event->rect() & QRect(origin, QSize(ViewWidth(), ViewHeight()));
    if (!area.isEmpty()) {
        const qreal dpr = FBackBuffer.devicePixelRatio();
        painter.drawImage(area, FBackBuffer,
                          QRectF(QPointF(area.topLeft() - origin) * dpr, QSizeF(area.size()) * dpr));
    }
    if (FrameWidth() > 0)
        qDrawWinPanel(&painter, rect(), palette(), true);
}

QPoint TCustomGantt::ClientPoint(const QMouseEvent* Event) const { return Event->position().toPoint() - ChartOrigin(); }

void TCustomGantt::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    LayoutScrollBars();
    UpdateScrollBars();
    InvalidateChart();
}

void TCustomGantt::mousePressEvent(QMouseEvent* Event) {
    const QPoint q = ClientPoint(Event);
    // A confined pointer presses inside the chart (the split state holds the mouse).
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    // The controller sees only presses inside the chart, while OnMouseDown gets the others too,
    // such as those on the border.
    if (FController && PtInChart(p))
        FController->MouseDown(Event->button(), Event->modifiers(), p.X, p.Y);
    if (OnMouseDown)
        OnMouseDown(this, Event->button(), Event->modifiers(), p.X, p.Y);
    QWidget::mousePressEvent(Event);
}

void TCustomGantt::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint q = ClientPoint(Event);
    // During a gesture the pointer is confined to the chart: points outside land on its edge.
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    // The pointer itself goes back to the edge where the platform lets a program move it.
    if (p.X != q.x() || p.Y != q.y())
        QCursor::setPos(mapToGlobal(QPoint(p.X, p.Y) + ChartOrigin()));
    // Outside a confined gesture, moves beyond the chart do not reach the controller.
    if (FController && (FController->IsClipping() || PtInChart(p)))
        FController->MouseMove(Event->modifiers(), p.X, p.Y);
    if (OnMouseMove)
        OnMouseMove(this, Event->modifiers(), p.X, p.Y);
    QWidget::mouseMoveEvent(Event);
}

void TCustomGantt::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint q = ClientPoint(Event);
    const TPoint p = FController ? FController->ClampToClip(TPoint{q.x(), q.y()}) : TPoint{q.x(), q.y()};
    // There is no PtInChart test here, unlike for the press: a gesture that started inside must
    // also end when the button goes up outside.
    if (FController)
        FController->MouseUp(Event->button(), Event->modifiers(), p.X, p.Y);
    if (OnMouseUp)
        OnMouseUp(this, Event->button(), Event->modifiers(), p.X, p.Y);
    QWidget::mouseReleaseEvent(Event);
}

bool TCustomGantt::event(QEvent* Event) {
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing a shortcut.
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
    // The handler hears of the key before it is decided who keeps it, so Escape and the arrows are
    // reported too.
    if (OnKeyDown)
        OnKeyDown(this, Event->key(), Event->modifiers());
    if (IsChartKey(Event)) {
        Event->accept();
        return;
    }
    // Ctrl+Tab is the way out of a control that keeps Tab.
    if (IsTabKey(Event) && Event->modifiers().testFlag(Qt::ControlModifier)) {
        // Ctrl+Tab goes forward; with Shift, or as Key_Backtab, it goes back.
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
        // A plain wheel turned with Shift may carry its delta in y alone, so y stands in when x is
        // zero.
        ScrollTimeByWheel(d.x() != 0 ? d.x() : d.y());
        Event->accept();
        return;
    }
    // The bar turns the wheel into a slider move, which comes back through ScrollBarAction.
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
    // Division truncates toward zero and the rest keeps its sign. Two deltas of 30 give no unit,
    // then one with 20 left over; a single -100 gives two units the other way and leaves -20.
    const int units = FWheelRemainder / perUnit;
    FWheelRemainder -= units * perUnit;
    if (units == 0)
        return;
    // The units of one notch are one step for the eye: painted once, after the last.
    {
        THeldRepaints held(*this);
        for (int i = 0; i < std::abs(units); ++i) {
            // Position is read afresh for each unit, since the one before may have moved it.
            HScrollBar()->HandleScrollMessage(units > 0 ? scLineUp : scLineDown, HScrollBar()->Position());
            HScrollBar()->Apply();
        }
    }
}

void TCustomGantt::mouseDoubleClickEvent(QMouseEvent* Event) {
    // The base class handles a double click as another press, so MouseDown and OnMouseDown run
    // before DblClickAt.
    QWidget::mouseDoubleClickEvent(Event);
    const QPoint p = ClientPoint(Event);
    if (Event->button() == Qt::LeftButton)
        DblClickAt(p.x(), p.y());
}

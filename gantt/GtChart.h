#pragma once
// The chart control: the chart view in a widget. It adds the window's scroll bars, the mouse
// controller, the task information window and a back buffer it paints through.
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "chart/GtChartControl.h"
#include "chart/GtChartView.h"
#include "chart/GtController.h"

class QPainter;
class QScrollBar;
class TfmGtHintWindow;

using TOnDblClickTask = TDelegate<void(TObject* sender, TGtTask* aTask)>;
using TOnDblClickLink = TDelegate<void(TObject* sender, TGtRelationShip* aRelationship)>;
using TOnGetActionControllerClass = TDelegate<void(TObject* Sender, TGtActionControllerClass& Value)>;
// The user's mouse and key events of the control, raised after the chart's own handling.
using TMouseEvent = TDelegate<void(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Key is the Qt key code.
using TKeyEvent = TDelegate<void(TObject* Sender, int Key, Qt::KeyboardModifiers Shift)>;

// The changed-notification interface of the view; nothing in the system queries it.
class IGtGanttView {
public:
    virtual ~IGtGanttView() = default;
    virtual void Changed() = 0;
    virtual void Reserved() = 0;
};

class TCustomGantt : public QWidget, public TGtChartView, public IGtChartControl, public IGtGanttView {
    Q_OBJECT
public:
    explicit TCustomGantt(TComponent* AOwner = nullptr, QWidget* Parent = nullptr);
    ~TCustomGantt() override;

    // --- virtual operations ---
    virtual void DblClickAt(int X, int Y);
    void DoDblClickLink(TGtRelationShip* aRelationship) override;
    void DoDblClickTask(TGtTask* aTask) override;
    void RepaintChart() override;
    virtual TGtActionControllerClass GetActionControllerClass();
    virtual void StartBlast();
    virtual void AddItem(void* Item);
    virtual int ItemRemoving(int Index);
    virtual bool DeleteItem(int Index);
    // Shows the relationship dialog for the link, modally; true when it was accepted.
    virtual bool EditRelationship(TGtRelationShip* aRelationship);

    // --- the window side of the view ---
    void InvalidateChart() override;
    TRect ClientRectangle() const override;
    void ScrollBarChanged(TScrollBarKind Kind, TGtScrollBarPart Part) override;
    bool IsRightToLeft() const override;
    void ScrollBarsChanged() override;
    // The chart's own pixels lie inside its border: its client coordinates start there.
    int ViewWidth() const override { return std::max(0, width() - 2 * FrameWidth()); }
    int ViewHeight() const override { return std::max(0, height() - 2 * FrameWidth()); }
    void SetViewSize(int Width, int Height) override { resize(Width + 2 * FrameWidth(), Height + 2 * FrameWidth()); }
    // The sunken border of BorderStyle single, in pixels on each side (0 for none).
    int FrameWidth() const { return BorderStyle() == bsSingle ? 2 : 0; }
    // Where client point (0, 0) lies in the widget.
    QPoint ChartOrigin() const { return QPoint(FrameWidth(), FrameWidth()); }
    void Changed() override { InvalidateChart(); }
    void Reserved() override {}
    // The window's scroll bar of that kind, or nullptr while it is hidden.
    QScrollBar* WindowScrollBar(TScrollBarKind Kind) const;

    TGtActionController* Controller() const { return FController.get(); }
    void ShowTaskInfo(TGtTask* aTask) override;

    // The picture of the chart as last rendered into the back buffer.
    const QImage& BackBuffer() const { return FBackBuffer; }
    // The back buffer brought up to date, for figures inverted straight onto it (they vanish
    // with the next rendering, whose number BufferGeneration tells).
    QImage* FeedbackImage() override;
    unsigned BufferGeneration() const override { return FBufferGeneration; }

    // --- the controller's requests ---
    TGtChartView& ChartView() override { return *this; }
    void SetChartCursor(TCursor Value) override;
    void TakeFocus(Qt::FocusReason Reason) override { setFocus(Reason); }
    void GrabPointer() override;
    void ReleasePointer() override;
    void UpdateChartArea(const QRect& Area) override { update(Area.translated(ChartOrigin())); }
    // The task information window, once ShowTaskInfo created it.
    TfmGtHintWindow* TaskInfoWindow() const { return FTaskInfoWindow.get(); }

    // --- events ---
    TOnDblClickLink OnDblClickLink;
    TOnDblClickTask OnDblClickTask;
    TOnGetActionControllerClass OnGetActionControllerClass;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;

protected:
    // A gesture that began on the old rows would act on whatever lies there now.
    void ModelNotified() override {
        if (FController)
            FController->ModelChanged();
    }
    // Tab and Shift+Tab are keys of the chart rather than focus moves, and Escape belongs to
    // the chart ahead of any shortcut of the window.
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    // Renders the chart into the back buffer when it is out of date.
    void RenderBackBuffer();
    // A mouse event's point in client coordinates.
    QPoint ClientPoint(const QMouseEvent* Event) const;

private:
    // While one is alive, RepaintChart only marks the picture stale; the last one to go
    // repaints once when any was asked for.
    class THeldRepaints {
    public:
        explicit THeldRepaints(TCustomGantt& Chart) : FChart(Chart) { ++FChart.FRepaintsHeld; }
        ~THeldRepaints();
        THeldRepaints(const THeldRepaints&) = delete;
        THeldRepaints& operator=(const THeldRepaints&) = delete;

    private:
        TCustomGantt& FChart;
    };
    // The window's scroll bar of that kind, shown or not, and the settings behind it.
    QScrollBar* BarOf(TScrollBarKind Kind) const {
        return Kind == sbHorizontal ? FWindowHBar.get() : FWindowVBar.get();
    }
    TGtScrollBar* SettingsOf(TScrollBarKind Kind) const { return Kind == sbHorizontal ? HScrollBar() : VScrollBar(); }
    void LayoutScrollBars();
    void ScrollBarAction(TScrollBarKind Kind, int Action);
    void ScrollBarReleased(TScrollBarKind Kind);
    // Wheel steps on the time axis; positive deltas go to earlier dates.
    void ScrollTimeByWheel(int Delta);

    std::unique_ptr<TGtActionController> FController;
    std::vector<void*> FItems;
    QImage FBackBuffer;
    bool FBufferValid = false;
    unsigned FBufferGeneration = 0;
    int FWheelRemainder = 0;
    int FRepaintsHeld = 0;
    bool FRepaintHeld = false;
    std::unique_ptr<TfmGtHintWindow> FTaskInfoWindow;
    std::unique_ptr<QScrollBar> FWindowHBar;
    std::unique_ptr<QScrollBar> FWindowVBar;
};

// The chart's properties as the form designer publishes them.
class TkwGantt : public TCustomGantt {
    Q_OBJECT
public:
    using TCustomGantt::TCustomGantt;
};

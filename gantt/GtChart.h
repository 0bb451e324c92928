#pragma once
// The chart control: owns the settings, the painter and the mouse controller, binds to one
// task model and one calendar, keeps the selected task and paints through a back buffer.
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "gantt/GtController.h"
#include "gantt/GtPainter.h"
#include "gantt/GtViewSettings.h"

class QPainter;
class QScrollBar;
class TfmGtHintWindow;

using TOnDblClickTask = TDelegate<void(TObject* sender, TGtTask* aTask)>;
using TOnDblClickLink = TDelegate<void(TObject* sender, TGtRelationShip* aRelationship)>;
using TOnGetPainterClass = TDelegate<void(TObject* Sender, TGtPainterClass& Value)>;
using TOnGetActionControllerClass = TDelegate<void(TObject* Sender, TGtActionControllerClass& Value)>;
using TGtScrollEvent = TDelegate<void(TObject* Sender, TScrollCode ScrollCode, int ScrollPos)>;
// The user's mouse and key events of the control, raised after the chart's own handling.
using TMouseEvent = TDelegate<void(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Key is the Qt key code.
using TKeyEvent = TDelegate<void(TObject* Sender, int Key, Qt::KeyboardModifiers Shift)>;

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// The changed-notification interface of the view; nothing in the system queries it.
class IGtGanttView {
public:
    virtual ~IGtGanttView() = default;
    virtual void Changed() = 0;
    virtual void Reserved() = 0;
};

class TCustomGantt : public QWidget, public TComponent, public IGtViewHost, public IGtGanttView {
    Q_OBJECT
public:
    explicit TCustomGantt(TComponent* AOwner = nullptr, QWidget* Parent = nullptr);
    ~TCustomGantt() override;

    // --- virtual operations ---
    virtual void DblClickAt(int X, int Y);
    virtual void DoDblClickLink(TGtRelationShip* aRelationship);
    virtual void DoDblClickTask(TGtTask* aTask);
    void RepaintChart() override;
    virtual void HScrollChart(TScrollCode ScrollCode, int& ScrollPos);
    virtual void ModelChanged(TObject* Sender);
    virtual void ModelTaskDeleted();
    virtual void VScrollChart(TScrollCode ScrollCode, int& ScrollPos);
    virtual void ZoomChanged();
    virtual TGtActionControllerClass GetActionControllerClass();
    virtual TGtPainterClass GetPainterClass();
    virtual int GetVisibleTaskCount();
    // Refuses a value outside vzDayHour .. vzHalfYear (ERangeError) and keeps the old zoom.
    virtual void SetViewZoom(TGtViewZoomType Value);
    virtual void StartBlast();
    virtual int DateToX(TDateTime Value) const;
    virtual void AddItem(void* Item);
    virtual int ItemRemoving(int Index);
    virtual bool DeleteItem(int Index);
    // The relationship dialog is not part of the chart yet: answers false.
    virtual bool EditRelationship(TGtRelationShip* aRelationship);

    // --- IGtViewHost / IGtGanttView ---
    TGtTimeUnitType GetViewZoom() const override { return FViewZoom; }
    void InvalidateChart() override;
    TRect ClientRectangle() const override;
    QScrollBar* WindowScrollBar(TScrollBarKind Kind) const override;
    bool IsRightToLeft() const override;
    void ScrollBarsChanged() override;
    void Changed() override { InvalidateChart(); }
    void Reserved() override {}

    // --- settings ---
    TGtOptions* Options() const { return FOptions.get(); }
    void SetOptions(TGtOptions* Value);
    TGtTimeline* Timeline() const { return FTimeline.get(); }
    void SetTimeline(TGtTimeline* Value);
    TGtScrollBar* HScrollBar() const { return FHScrollBar.get(); }
    void SetHScrollBar(TGtScrollBar* Value);
    TGtScrollBar* VScrollBar() const { return FVScrollBar.get(); }
    void SetVScrollBar(TGtScrollBar* Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TGtViewZoomType ViewZoom() const { return FViewZoom; }
    void SetViewZoom(int Value) { SetViewZoom(static_cast<TGtViewZoomType>(Value)); }
    void ChangeViewZoom(TGtViewZoomType Value) { SetViewZoom(Value); }
    // Zoom commands for the user: like SetViewZoom, and the date under the middle of the chart
    // stays there (to the whole hour). ZoomIn and ZoomOut step one level and stop at the ends.
    void ZoomKeepingCentre(TGtViewZoomType Value);
    void ZoomIn();
    void ZoomOut();
    TGtTaskDependency TaskDependency() const { return FTaskDependency; }
    // Refuses a kind outside ndSS .. ndFF (ERangeError).
    void SetTaskDependency(TGtTaskDependency Value);

    // --- model and calendar ---
    TGtCustomModel* Model() const { return FModel; }
    void SetModel(TGtCustomModel* Value);
    bool HasModel() const { return FModel != nullptr; }
    TGtCustomCalendar* DefaultCalendar() const { return FDefaultCalendar; }
    void SetDefaultCalendar(TGtCustomCalendar* Value);

    // --- selection ---
    TGtTask* Selected() const { return FSelected; }
    void SetSelected(TGtTask* aTask);
    void SelectTaskByID(int ID);

    // --- geometry ---
    TDateTime XToDate(int X) const;
    bool PtInChart(TPoint P) const;
    TRect GetChartRect() const;
    int ChartHeight() const;
    TDateTime StartDate() const;
    void SetStartDay(TDateTime Value);
    void UpdateScrollBars();
    void UpdateVScrollBar();

    // --- painter ---
    TGtPainter* Painter() const { return FPainter.get(); }
    TGtActionController* Controller() const { return FController.get(); }
    TDateTime ProjectStartDate() const { return FPainter->ProjectStartDate(); }
    TDateTime ProjectFinishDate() const { return FPainter->ProjectFinishDate(); }
    const TGtDrawTaskEvent& OnDrawTask() const { return FPainter->OnDrawTask; }
    void SetOnDrawTask(const TGtDrawTaskEvent& Value) { FPainter->OnDrawTask = Value; }
    void ShowTaskInfo(TGtTask* aTask);

    // The moment the today line marks: the clock, unless a fixed clock is given (tests,
    // reproducible renderings).
    TDateTime Now() const;
    void SetClock(std::function<TDateTime()> Clock) { FClock = std::move(Clock); }

    // The picture of the chart as last rendered into the back buffer.
    const QImage& BackBuffer() const { return FBackBuffer; }
    // The back buffer brought up to date, for figures inverted straight onto it (they vanish
    // with the next rendering, whose number BufferGeneration tells).
    QImage* FeedbackImage();
    unsigned BufferGeneration() const { return FBufferGeneration; }
    // The task information window, once ShowTaskInfo created it.
    TfmGtHintWindow* TaskInfoWindow() const { return FTaskInfoWindow.get(); }

    // --- events ---
    TOnDblClickLink OnDblClickLink;
    TOnDblClickTask OnDblClickTask;
    TOnGetActionControllerClass OnGetActionControllerClass;
    TOnGetPainterClass OnGetPainterClass;
    TGtScrollEvent OnHScroll;
    TGtRelationShipEvent OnRelationChange;
    TGtTaskNotify OnSelectedChange;
    TGtTaskNotify OnTaskChanged;
    TGtScrollEvent OnVScroll;
    TNotifyEvent OnZoomChanged;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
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

private:
    friend void PaintGantt(TCustomGantt& Chart, QPainter& Painter);
    void ScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ModelNotify(TObject* Sender) {
        // The row count is asked of the painter again, which keeps its rows while the
        // model's structure stamp holds.
        FVisibleCount = -1;
        // A gesture that began on the old rows would act on whatever lies there now.
        if (FController)
            FController->ModelChanged();
        ModelChanged(Sender);
    }
    void LayoutScrollBars();
    void ScrollBarAction(TScrollBarKind Kind, int Action);
    void ScrollBarReleased(TScrollBarKind Kind);

    std::unique_ptr<TGtActionController> FController;
    TBorderStyle FBorderStyle = bsSingle;
    TGtCustomCalendar* FDefaultCalendar = nullptr;
    std::unique_ptr<TGtScrollBar> FHScrollBar;
    std::vector<void*> FItems;
    TGtCustomModel* FModel = nullptr;
    std::unique_ptr<TGtOptions> FOptions;
    std::unique_ptr<TGtPainter> FPainter;
    TGtTask* FSelected = nullptr;
    TGtTaskDependency FTaskDependency = ndFS;
    std::unique_ptr<TGtTimeline> FTimeline;
    TGtViewZoomType FViewZoom = vzMonthDay;
    std::unique_ptr<TGtScrollBar> FVScrollBar;
    std::function<TDateTime()> FClock;
    std::unique_ptr<TGtCanvas> FCanvas;
    QImage FBackBuffer;
    bool FBufferValid = false;
    unsigned FBufferGeneration = 0;
    // Rows for the vertical range, counted again only after the model changed: a scroll step
    // must not walk the whole tree.
    int FVisibleCount = -1;
    bool FZoomKeepsCentre = false;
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

// The one paint path: the chart at its current size into any active painter (the back
// buffer, a test image, a PNG, a printer).
void PaintGantt(TCustomGantt& Chart, QPainter& Painter);
// The chart at the given size (the widget is resized to it) as an image.
QImage RenderGantt(TCustomGantt& Chart, int Width, int Height);

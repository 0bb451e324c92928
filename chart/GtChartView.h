#pragma once
// The chart without a window: its settings, the model and calendar it shows, the selection,
// the zoom, the clock and the painter. The painter draws from it into any QPainter; the
// adapter reads and writes its settings; the command line renders it without a widget. The
// chart control is this view in a widget, and passes its window's requests on.
#include <functional>
#include <memory>
#include <optional>

#include "chart/GtPainter.h"
#include "chart/GtViewSettings.h"
#include "model/GtSlack.h"

class QPainter;
class QImage;

using TGtScrollEvent = TDelegate<void(TObject* Sender, TScrollCode ScrollCode, int ScrollPos)>;
using TOnGetPainterClass = TDelegate<void(TObject* Sender, TGtPainterClass& Value)>;

enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// What the painter reads of the chart it draws: rectangles, row geometry, settings, model,
// calendar, selection and the clock. Nothing here is a window.
class IGtChartView : public IGtViewHost {
public:
    // The chart rectangle: the client area below the header.
    virtual TRect GetChartRect() const = 0;
    // The full outer size; the header and the date lines run to it.
    virtual int ViewWidth() const = 0;
    virtual int ViewHeight() const = 0;
    // Pixels the rows are scrolled up by.
    virtual int VerticalOffset() const = 0;
    virtual TGtOptions* Options() const = 0;
    virtual TGtTimeline* Timeline() const = 0;
    virtual TGtViewZoomType ViewZoom() const = 0;
    virtual TGtCustomModel* Model() const = 0;
    virtual TGtCustomCalendar* DefaultCalendar() const = 0;
    virtual TGtTask* Selected() const = 0;
    // The moment the today line marks.
    virtual TDateTime Now() const = 0;
    // The slack of the tasks when the critical path is to be drawn (critical bars and the
    // links between critical tasks in red), else none.
    virtual const TGtSlackAnalysis* CriticalPath() const { return nullptr; }
    // Whether each task's baseline is drawn as a grey bar below its bar.
    virtual bool BaselinesShown() const { return false; }
};

class TGtChartView : public TComponent, public IGtChartView {
public:
    explicit TGtChartView(TComponent* AOwner = nullptr);
    ~TGtChartView() override;
    TGtChartView(const TGtChartView&) = delete;
    TGtChartView& operator=(const TGtChartView&) = delete;

    // --- IGtViewHost: a view alone has no window to repaint or scroll bars to show ---
    TGtTimeUnitType GetViewZoom() const override { return FViewZoom; }
    void RepaintChart() override {}
    void InvalidateChart() override {}
    TRect ClientRectangle() const override { return TRect{0, 0, FWidth, FHeight}; }
    void ScrollBarChanged(TScrollBarKind, TGtScrollBarPart) override {}
    bool IsRightToLeft() const override { return false; }
    void ScrollBarsChanged() override {}

    // --- IGtChartView ---
    TRect GetChartRect() const override;
    int ViewWidth() const override { return FWidth; }
    int ViewHeight() const override { return FHeight; }
    int VerticalOffset() const override { return FVScrollBar->Position(); }
    TGtOptions* Options() const override { return &*FOptions; }
    TGtTimeline* Timeline() const override { return &*FTimeline; }
    TGtViewZoomType ViewZoom() const override { return FViewZoom; }
    TGtCustomModel* Model() const override { return FModel; }
    TGtCustomCalendar* DefaultCalendar() const override { return FDefaultCalendar; }
    TGtTask* Selected() const override { return FSelected; }
    // The clock, unless a fixed clock is given (tests, reproducible renderings).
    TDateTime Now() const override;
    void SetClock(std::function<TDateTime()> Clock) { FClock = std::move(Clock); }
    // Off by default, so that the picture is the plain schedule.
    bool ShowCriticalPath() const { return FShowCriticalPath; }
    void SetShowCriticalPath(bool Value);
    bool ShowBaseline() const { return FShowBaseline; }
    void SetShowBaseline(bool Value);
    const TGtSlackAnalysis* CriticalPath() const override;
    bool BaselinesShown() const override { return FShowBaseline; }

    // The size painted into; the chart control's is its widget's.
    virtual void SetViewSize(int Width, int Height);

    // --- virtual operations ---
    virtual void HScrollChart(TScrollCode ScrollCode, int& ScrollPos);
    virtual void VScrollChart(TScrollCode ScrollCode, int& ScrollPos);
    virtual void ModelChanged(TObject* Sender);
    virtual void ModelTaskDeleted();
    virtual void ZoomChanged();
    virtual TGtPainterClass GetPainterClass();
    virtual int GetVisibleTaskCount();
    // Refuses a value outside vzDayHour .. vzHalfYear (ERangeError) and keeps the old zoom.
    virtual void SetViewZoom(TGtViewZoomType Value);
    virtual int DateToX(TDateTime Value) const;

    // --- settings ---
    void SetOptions(TGtOptions* Value);
    void SetTimeline(TGtTimeline* Value);
    TGtScrollBar* HScrollBar() const { return &*FHScrollBar; }
    void SetHScrollBar(TGtScrollBar* Value);
    TGtScrollBar* VScrollBar() const { return &*FVScrollBar; }
    void SetVScrollBar(TGtScrollBar* Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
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
    void SetModel(TGtCustomModel* Value);
    bool HasModel() const { return FModel != nullptr; }
    void SetDefaultCalendar(TGtCustomCalendar* Value);

    // --- selection ---
    void SetSelected(TGtTask* aTask);
    void SelectTaskByID(int ID);

    // --- geometry ---
    TDateTime XToDate(int X) const;
    bool PtInChart(TPoint P) const;
    int ChartHeight() const;
    TDateTime StartDate() const;
    void SetStartDay(TDateTime Value);
    void UpdateScrollBars();
    void UpdateVScrollBar();

    // --- painter ---
    TGtPainter* Painter() const { return FPainter.get(); }
    // Rows only for the tasks of the set (none: all); see TGtPainter::SetRowFilter.
    void SetRowFilter(const std::unordered_set<const TGtTask*>* aFilter);
    TDateTime ProjectStartDate() const { return FPainter->ProjectStartDate(); }
    TDateTime ProjectFinishDate() const { return FPainter->ProjectFinishDate(); }
    const TGtDrawTaskEvent& OnDrawTask() const { return FPainter->OnDrawTask; }
    void SetOnDrawTask(const TGtDrawTaskEvent& Value) { FPainter->OnDrawTask = Value; }

    // --- events ---
    TOnGetPainterClass OnGetPainterClass;
    TGtScrollEvent OnHScroll;
    TGtRelationShipEvent OnRelationChange;
    TGtTaskNotify OnSelectedChange;
    TGtTaskNotify OnTaskChanged;
    TGtScrollEvent OnVScroll;
    TNotifyEvent OnZoomChanged;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The model told of a change; before the chart reacts to it (a gesture of the chart
    // control in progress is cancelled here).
    virtual void ModelNotified() {}

private:
    friend void PaintGantt(TGtChartView& Chart, QPainter& Painter);
    void ScrollHandler(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
    void ModelNotify(TObject* Sender);

    TBorderStyle FBorderStyle = bsSingle;
    TGtCustomCalendar* FDefaultCalendar = nullptr;
    // The parts are made in place, in the constructor's order (the painter last: it reads the
    // timeline and the canvas).
    mutable std::optional<TGtScrollBar> FHScrollBar;
    TGtCustomModel* FModel = nullptr;
    mutable std::optional<TGtOptions> FOptions;
    mutable std::optional<TGtCanvas> FCanvas;
    std::unique_ptr<TGtPainter> FPainter;
    TGtTask* FSelected = nullptr;
    TGtTaskDependency FTaskDependency = ndFS;
    mutable std::optional<TGtTimeline> FTimeline;
    TGtViewZoomType FViewZoom = vzMonthDay;
    mutable std::optional<TGtScrollBar> FVScrollBar;
    std::function<TDateTime()> FClock;
    bool FShowCriticalPath = false;
    bool FShowBaseline = false;
    // Rows for the vertical range, asked of the painter again only after the model changed:
    // a scroll step must not walk the whole tree.
    int FVisibleCount = -1;
    bool FZoomKeepsCentre = false;
    int FWidth = 350;
    int FHeight = 200;
};

// The one paint path: the chart at its current size into any active painter (a widget's back
// buffer, a test image, a PNG, a PDF page, an SVG).
void PaintGantt(TGtChartView& Chart, QPainter& Painter);
// The chart at the given size (the view takes that size) as an image.
QImage RenderGantt(TGtChartView& Chart, int Width, int Height);

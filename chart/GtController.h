#pragma once
// The chart's mouse controller: turns presses, moves and releases into edits of the task model
// (move, resize, link, complete, new task or segment, split). While a gesture runs it draws a
// dotted figure over the chart in invert mode and keeps the pointer inside the chart; at rest
// it shows by the cursor what a press would do.
class QImage;
#include <Qt>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/GtCanvas.h"
#include "chart/GtChartControl.h"
#include "chart/GtCursors.h"
#include "chart/GtTypes.h"
#include "model/GtModels.h"

class TGtPainter;

enum TGtActionState : std::uint8_t { asNone, asLink, asMove, asNewTask, asResizeFinish, asRate, asBlast };

class TGtActionController : public TObject {
public:
    explicit TGtActionController(IGtChartControl* aControl);
    ~TGtActionController() override;

    virtual void SetCursor(TCursor Value);
    virtual void DblClick(int X, int Y);
    virtual void SetCompleteByDate(TGtDuration* aDuration, TDateTime Value);
    virtual void SplitDuration(TGtDuration* aDuration, TDateTime Value);
    virtual void SetDurationFinish(TGtDuration* aDuration, TDateTime Value);
    // Draws the figure of the current state; drawing it twice erases it.
    virtual void DrawFeedback();
    virtual void SetState(TGtActionState Value);
    virtual bool IsRateZone(const TPoint& P);
    virtual bool IsFinishZone(const TPoint& P);
    virtual void ClipToChart();
    // Ends a gesture without acting: erases the figure and returns to rest. The press ends
    // with it: nothing changes until the next press.
    virtual void Cancel();
    virtual void ReleaseClip();

    // The chart hands over presses and moves inside the chart rectangle and every release.
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // The split state: a guide line follows the mouse, the next press and release splits.
    virtual void StartBlast();
    // The chart lost the focus or the mouse: the release will never come, so the press is
    // forgotten as well.
    void Abort();
    // The model changed while no edit of this controller was under way: a gesture in progress
    // is cancelled and the press forgotten, since the press point may lie on another task now.
    void ModelChanged();

    void JoinTasks(TGtTask* aPredecessor, TGtTask* aSuccessor, TGtTaskDependency DependType);
    void MoveDuration(TGtDuration* aDuration, TDateTime Value);
    void ShowTaskInfoAt();

    TGtCanvas* Canvas() const { return FCanvas.get(); }
    TGtPainter* Painter() const { return FPainter; }
    TGtChartView* Gantt() const { return FGantt; }
    TGtActionState State() const { return FState; }
    TGtCustomModel* Model() const;
    bool HasModel() const;
    bool MouseIsDown() const { return FMouseDown; }
    TPoint DownPoint() const { return FDownPoint; }
    TPoint CurrentPoint() const { return FCurrentPoint; }
    // The cursor last chosen for the chart.
    TCursor CurrentCursor() const { return FCursor; }
    // While a gesture runs the pointer is confined to the chart rectangle: the chart clamps
    // the points it forwards with ClampToClip.
    bool IsClipping() const { return FClipping; }
    TPoint ClampToClip(TPoint P) const;

protected:
    static TCursor StateCursor(TGtActionState Value);

private:
    // The figure on the picture, kept so that the erase inverts exactly the pixels the draw
    // inverted, even when the state or the geometry changed in between.
    struct TFigure {
        std::vector<std::pair<TPoint, TPoint>> Lines;
        std::vector<TRect> Frames;
        bool Empty() const { return Lines.empty() && Frames.empty(); }
    };
    void BuildFigure(TFigure& Figure);
    void GuideLine(TFigure& Figure, int X) const;
    void InvertFigure(QImage& Picture, const TFigure& Figure);
    TGtWeekCalendar* WeekCalendar() const;
    // The undo step's name of a gesture ending now.
    std::string GestureStepName(TGtActionState AState) const;

    std::unique_ptr<TGtCanvas> FCanvas;
    TPoint FCurrentPoint;
    IGtChartControl* FControl = nullptr;
    TGtChartView* FGantt = nullptr;
    bool FMouseDown = false;
    TPoint FDownPoint;
    TGtPainter* FPainter = nullptr;
    TGtActionState FState = asNone;

    TCursor FCursor = crDefault;
    bool FClipping = false;
    TRect FClipRect;
    TFigure FShown;
    bool FFigureShown = false;
    unsigned FFigureGeneration = 0;
};

// Virtual constructor of the controller family.
using TGtActionControllerClass = std::unique_ptr<TGtActionController> (*)(IGtChartControl* aControl);

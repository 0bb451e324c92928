#pragma once
// The chart's settings objects: task drawing options, the timeline (time header and scale) and
// the two scroll-bar settings. Each keeps a back reference to its chart and asks it to repaint.
#include <memory>

#include "calendar/GtCalendar.h"
#include "chart/GtCanvas.h"
#include "chart/GtTypes.h"

class TGtTask;

// Which part of a scroll-bar setting changed, for the window's own scroll bar to follow.
enum TGtScrollBarPart : std::uint8_t {
    spRange,    // Min and Max
    spPosition, // Position
    spPageSize, // PageSize
    spAll,      // page size, small change, range and position at once
};

// What the settings objects ask of the chart that owns them: the chart view and the chart
// control implement it.
class IGtViewHost : public IGtZoomSource {
public:
    // Repaint at once.
    virtual void RepaintChart() = 0;
    // Repaint with the next paint message.
    virtual void InvalidateChart() = 0;
    // The client area, from (0, 0).
    virtual TRect ClientRectangle() const = 0;
    // A scroll-bar setting changed; a chart with a window shows it on its own scroll bar.
    virtual void ScrollBarChanged(TScrollBarKind Kind, TGtScrollBarPart Part) = 0;
    virtual bool IsRightToLeft() const = 0;
    // A scroll bar was shown or hidden.
    virtual void ScrollBarsChanged() = 0;
};

class TGtOptions : public TPersistent {
public:
    explicit TGtOptions(IGtViewHost* aGantt);
    ~TGtOptions() override;

    IGtViewHost* Gantt() const { return FGantt; }

    bool AutoShowTaskInfo() const { return FAutoShowTaskInfo; }
    void SetAutoShowTaskInfo(bool Value) { FAutoShowTaskInfo = Value; }
    TColor Background() const { return FBackground; }
    void SetBackground(TColor Value);
    TColor CompleteRateColor() const { return FCompleteRateColor; }
    void SetCompleteRateColor(TColor Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    TGtDrawTaskContexts DrawTaskContexts() const { return FDrawTaskContexts; }
    void SetDrawTaskContexts(TGtDrawTaskContexts Value);
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value);
    TColor ParentTaskColor() const { return FParentTaskColor; }
    void SetParentTaskColor(TColor Value);
    TGtColorVisible* ProjectDateLine() const { return &FProjectDateLine; }
    void SetProjectDateLine(TGtColorVisible* Value);
    int TaskBarHeight() const { return FTaskBarHeight; }
    void SetTaskBarHeight(int Value);
    TColor TaskDefaultColor() const { return FTaskDefaultColor; }
    void SetTaskDefaultColor(TColor Value);
    TColor TaskEndColor() const { return FTaskEndColor; }
    void SetTaskEndColor(TColor Value) { FTaskEndColor = Value; }
    TGtFont* TaskFont() const { return &FTaskFont; }
    void SetTaskFont(const TGtFont* Value);
    TGtTaskPaintStyle TaskPaintStyle() const { return FTaskPaintStyle; }
    // Refuses a value outside the type ("Invalid task paint style: N.").
    void SetTaskPaintStyle(TGtTaskPaintStyle Value);
    void SetTaskPaintStyle(int Value);
    TColor TaskStartColor() const { return FTaskStartColor; }
    void SetTaskStartColor(TColor Value) { FTaskStartColor = Value; }
    TGtTextAlign TaskTextAlign() const { return FTaskTextAlign; }
    // Refuses a value outside the type ("Invalid text alignment: N.").
    void SetTaskTextAlign(TGtTextAlign Value);
    void SetTaskTextAlign(int Value);

    // Called by whoever creates a task from the chart (mouse, demonstration window) right after
    // creating it; does nothing here.
    virtual void NewTaskCreated(TGtTask* aTask);

protected:
    // Repaints the chart.
    virtual void Changed();
    void AssignTo(TPersistent* Dest) override;

private:
    void SubChanged(TObject* Sender);

    IGtViewHost* FGantt;
    bool FAutoShowTaskInfo = false;
    TColor FBackground = 0xFFFFFF;
    TColor FCompleteRateColor = clBlack;
    int FDefaultRowHeight = 10;
    TGtDrawTaskContexts FDrawTaskContexts{tsLineBar, tsText, tsDepend};
    TColor FLinkColor = clBlack;
    TColor FParentTaskColor = clBlack;
    mutable TGtColorVisible FProjectDateLine;
    int FTaskBarHeight = 5;
    TColor FTaskDefaultColor = 0xFF0000;
    TColor FTaskEndColor = 0xFFFFFF;
    mutable TGtFont FTaskFont;
    TGtTaskPaintStyle FTaskPaintStyle = tsHorizontal;
    TColor FTaskStartColor = 0x800000;
    TGtTextAlign FTaskTextAlign = taRight;
};

// Set of hours 0..23.
using TGtHiddenHoursSet = std::uint32_t;

class TGtTimeline : public TPersistent {
public:
    explicit TGtTimeline(IGtViewHost* aGantt);
    ~TGtTimeline() override;

    IGtViewHost* Gantt() const { return FGantt; }

    TColor Background() const { return FBackground; }
    void SetBackground(TColor Value);
    TGtColorVisible* BoundaryLine() const { return &FBoundaryLine; }
    void SetBoundaryLine(TGtColorVisible* Value);
    TGtFont* Font() const { return &FFont; }
    void SetFont(const TGtFont* Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    std::uint8_t HiddenDays() const { return FHiddenDays; }
    void SetHiddenDays(std::uint8_t Value) { FHiddenDays = Value; }
    TGtHiddenHoursSet HiddenHours() const { return FHiddenHours; }
    void SetHiddenHours(TGtHiddenHoursSet Value) { FHiddenHours = Value; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TDateTime StartDate() const { return FIterator.GetCurrentValue(); }
    // Keeps the whole hour (the iterator's rule); EConvertError for a value outside the
    // calendar's date range, and the old start stays.
    void SetStartDate(TDateTime Value);
    TGtColorVisible* Timeout() const { return &FTimeout; }
    void SetTimeout(TGtColorVisible* Value);
    TGtColorVisible* TodayLine() const { return &FTodayLine; }
    void SetTodayLine(TGtColorVisible* Value);
    int UnitWidth() const { return FUnitWidth; }
    // Refuses values below 1 with "Error unit width." and keeps the old width.
    void SetUnitWidth(int Value);
    int Width() const { return FWidth; }
    double HoursPerPixel() const { return FHoursPerPixel; }
    TGtSimpleTimeIterate* Iterator() const { return &FIterator; }

    // (0, 0, chart client width, Height).
    TRect GetHeaderRect() const;
    virtual void UpdateScale();
    virtual void UpdateScale(int Ignored);

    // The one mapping between time and pixels: x = 0 is StartDate.
    int DateToX(TDateTime aDate) const;
    TDateTime XToDate(int X) const;

    // Largest |x| DateToX answers: far-off dates are pulled in to it, so that sums and
    // differences of a few such values still fit an int.
    static constexpr int MaxPixel = 1 << 29;

protected:
    // Invalidates the chart.
    virtual void Changed();
    void AssignTo(TPersistent* Dest) override;

private:
    void SubChanged(TObject* Sender);
    void FontChanged(TObject* Sender);
    void IteratorChanged(TObject* Sender);

    TColor FBackground = 13160660;
    mutable TGtColorVisible FBoundaryLine;
    mutable TGtFont FFont;
    IGtViewHost* FGantt;
    int FHeight = 45;
    std::uint8_t FHiddenDays = 0;
    TGtHiddenHoursSet FHiddenHours = 0;
    TColor FLineColor = clGray;
    double FHoursPerPixel = 1.0;
    mutable TGtSimpleTimeIterate FIterator;
    mutable TGtColorVisible FTimeout;
    mutable TGtColorVisible FTodayLine;
    int FUnitWidth = 27;
    int FWidth = 0;
};

class TGtScrollBar;
// (Sender, scroll code, var position): the handler may change the position.
using TGtScrollBarEvent = TDelegate<void(TObject*, TScrollCode, int&)>;

class TGtScrollBar : public TPersistent {
public:
    TGtScrollBar(IGtViewHost* aGantt, TScrollBarKind aKind);

    IGtViewHost* Gantt() const { return FGantt; }
    TScrollBarKind Kind() const { return FKind; }
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int Value) { FLargeChange = Value; }
    int Max() const { return FMax; }
    void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
    int Min() const { return FMin; }
    void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value) { FSmallChange = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TGtScrollBarEvent OnScroll;

    // "error min or max value!" (EInvalidOperation) for an inverted range or a Max below the
    // page size; nothing changes then.
    void SetParams(int aPosition, int aMin, int aMax);
    // Pushes page size, range and position to the window's scroll bar.
    void Apply();
    // One scroll action of the window's bar; TrackPos is the thumb position the bar reports.
    void HandleScrollMessage(TScrollCode ScrollCode, int TrackPos);
    virtual void DoScroll(TScrollCode ScrollCode, int& ScrollPos);

    // The chart writes the settings directly when it recomputes the ranges.
    void SetFieldsDirect(int aPageSize, int aLargeChange, int aSmallChange, int aMax) {
        FPageSize = aPageSize;
        FLargeChange = aLargeChange;
        FSmallChange = aSmallChange;
        FMax = aMax;
    }
    void SetMaxDirect(int Value) { FMax = Value; }
    // The position the window's bar shows: mirrored for a horizontal bar right to left.
    int WindowPosition() const;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    bool Mirrored() const;

    IGtViewHost* FGantt = nullptr;
    TScrollBarKind FKind;
    int FLargeChange = 1;
    int FMax = 100;
    int FMin = 0;
    int FPageSize = 1;
    int FPosition = 0;
    int FSmallChange = 1;
    bool FVisible = true;
};

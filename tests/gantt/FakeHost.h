#pragma once
// A stand-in for the chart: counts repaints and invalidations, answers a zoom and a size.
#include "chart/GtViewSettings.h"

struct FakeHost : IGtViewHost {
    TGtTimeUnitType Zoom = vzMonthDay;
    int Repaints = 0;
    int Invalidates = 0;
    int ScrollBarChanges = 0;
    bool RightToLeft = false;
    TRect Client{0, 0, 800, 400};
    TGtTimeUnitType GetViewZoom() const override { return Zoom; }
    void RepaintChart() override { ++Repaints; }
    void InvalidateChart() override { ++Invalidates; }
    TRect ClientRectangle() const override { return Client; }
    void ScrollBarChanged(TScrollBarKind, TGtScrollBarPart) override {}
    bool IsRightToLeft() const override { return RightToLeft; }
    void ScrollBarsChanged() override { ++ScrollBarChanges; }
};

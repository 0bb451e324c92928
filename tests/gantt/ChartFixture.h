#pragma once
// A chart bound to a model and a calendar (Monday to Friday working days), with fixed settings
// and a fixed clock, painted into an image whose pixels the tests read. 1 January 2007 is a
// Monday; the timeline starts there.
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "gantt/kwGantt.h"
#include "rtl/DateUtils.h"

// Day of January 2007 at a whole hour.
inline TDateTime Jan(int Day, int Hour = 0) { return kwg::EncodeDate(2007, 1, 1) + (Day - 1) + Hour / 24.0; }

// TColor ($00BBGGRR) as the image's 0xRRGGBB.
inline QRgb Rgb(TColor c) { return static_cast<QRgb>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

class ChartTest : public ::testing::Test {
protected:
    static constexpr int RowHeight = 25;
    static constexpr int BarHeight = 8;
    static constexpr int HeaderHeight = 34;
    static constexpr TColor Back = 0xF0F0F0;

    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        Chart = std::make_unique<TkwGantt>();
        Chart->SetModel(&Model);
        Chart->SetDefaultCalendar(&Calendar);
        Chart->SetClock([this] { return NowValue; });
        Chart->Timeline()->SetStartDate(Jan(1));
        Chart->Timeline()->SetUnitWidth(28);
        Chart->Timeline()->SetHeight(HeaderHeight);
        Chart->Timeline()->TodayLine()->SetVisible(false);
        Chart->Timeline()->BoundaryLine()->SetVisible(false);
        Chart->Timeline()->Timeout()->SetVisible(false);
        TGtOptions* o = Chart->Options();
        o->SetBackground(Back);
        o->SetDefaultRowHeight(RowHeight);
        o->SetTaskBarHeight(BarHeight);
        o->SetTaskPaintStyle(tsSolid);
        o->SetTaskDefaultColor(clBlue);
        o->SetLinkColor(clNavy);
        o->DrawTaskContexts();
        TGtDrawTaskContexts noText{tsLineBar, tsDepend};
        o->SetDrawTaskContexts(noText);
    }

    // A top-level task (or a child) of one segment.
    TGtTask* Task(TDateTime Start, int Hours, TGtTask* Parent = nullptr) {
        TGtTask* t = Parent ? Model.AddChildTask(Parent) : Model.AddTask();
        t->Durations()->First()->SetStartAndHours(Hours, Start);
        return t;
    }

    TGtRelationShip* Link(TGtTask* P, TGtTask* S, TGtTaskDependency Kind) {
        bool joined = false;
        TGtRelationShip* r = Model.JoinRelationship(P, S, joined, Kind);
        EXPECT_TRUE(joined);
        return r;
    }

    void Paint(int W = 800, int H = 300) { Img = RenderGantt(*Chart, W, H); }
    QRgb At(int X, int Y) const { return Img.pixel(X, Y) & 0xFFFFFF; }
    int X(TDateTime D) const { return Chart->DateToX(D); }
    // Top of row r in client pixels.
    int RowTop(int r) const { return HeaderHeight + r * RowHeight - Chart->VScrollBar()->Position(); }
    TRect Bar(TGtTask* T) {
        TRect r;
        Chart->Painter()->TaskBarRect(T, r);
        return r;
    }
    // Pixels of that colour inside a rectangle.
    int CountColour(const TRect& R, QRgb C) const {
        int n = 0;
        for (int y = std::max(0, R.Top); y < std::min(Img.height(), R.Bottom); ++y)
            for (int x = std::max(0, R.Left); x < std::min(Img.width(), R.Right); ++x)
                n += At(x, y) == C;
        return n;
    }

    TDateTime NowValue = Jan(3, 10);
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    std::unique_ptr<TkwGantt> Chart;
    QImage Img;
};

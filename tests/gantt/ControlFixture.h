#pragma once
// A shown chart bound to a model and a calendar (Monday to Friday, 8:00-12:00 and 13:00-17:00),
// with the demonstration row settings (rows 25 pixels high, bars 8) and the timeline starting
// on Monday 2024-01-08 at the default zoom (one day is 27 pixels). Row r spans
// y = 45 + 25r .. 70 + 25r; its bar spans y = 60 + 25r .. 68 + 25r.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/GtController.h"
#include "gantt/GtChart.h"
#include "model/GtModels.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

// Monday 2024-01-08 plus whole days, at a whole hour.
inline TDateTime Mon(int Hour, int Days = 0) { return kwg::EncodeDate(2024, 1, 8) + Days + Hour / 24.0; }
inline std::string Stamp(TDateTime Value) { return kwg::DateTimeToStr(Value); }

class ControlTest : public ::testing::Test {
protected:
    static constexpr int BarY(int Row) { return 64 + 25 * Row; }
    static constexpr int RowTop(int Row) { return 45 + 25 * Row; }

    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        Chart.SetClock([] { return Mon(0); });
        Chart.SetModel(&Model);
        Chart.SetDefaultCalendar(&Calendar);
        Chart.Options()->SetDefaultRowHeight(25);
        Chart.Options()->SetTaskBarHeight(8);
        Chart.Timeline()->SetStartDate(Mon(0));
        Chart.OnSelectedChange = TGtTaskNotify::FromCallable([this](TObject*, TGtTask* t) { Selections.push_back(t); });
        Chart.resize(800, 300);
        Chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Chart));
    }

    void TearDown() override {
        Chart.OnSelectedChange = nullptr;
        Chart.SetModel(nullptr);
    }

    // A top-level task with one segment of Hours working hours from Start.
    TGtTask* Task(TDateTime Start, int Hours, const std::string& Name = {}) {
        TGtTask* t = Model.AddTask();
        if (!Name.empty())
            t->SetText(Name);
        t->Durations()->First()->SetStartAndHours(Hours, Start);
        return t;
    }

    // Lets the chart paint, so that the painter's row records describe the model.
    void Paint() {
        Chart.RepaintChart();
        QApplication::processEvents();
    }

    TGtActionController& Controller() { return *Chart.Controller(); }

    // The points are client points of the chart; the widget's lie outside its border.
    QPoint At(int X, int Y) const { return QPoint(X, Y) + Chart.ChartOrigin(); }
    void Press(int X, int Y) { QTest::mousePress(&Chart, Qt::LeftButton, Qt::NoModifier, At(X, Y)); }
    void Move(int X, int Y) {
        QTest::mouseMove(&Chart, At(X, Y));
        QApplication::processEvents();
    }
    void Release(int X, int Y) { QTest::mouseRelease(&Chart, Qt::LeftButton, Qt::NoModifier, At(X, Y)); }
    void Drag(QPoint From, QPoint To) {
        Press(From.x(), From.y());
        Move(From.x() + (To.x() > From.x() ? 1 : To.x() < From.x() ? -1 : 0), From.y() + (To.x() == From.x() ? 1 : 0));
        Move(To.x(), To.y());
        Release(To.x(), To.y());
        QApplication::processEvents();
    }

    QImage Picture() const { return Chart.BackBuffer().copy(); }

    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TkwGantt Chart;
    std::vector<TGtTask*> Selections;
};

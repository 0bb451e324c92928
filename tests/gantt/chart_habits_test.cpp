// What a user meets at once: tasks shorter than a pixel, the completion handle of the selected
// task, links picked near their line, a changed identifier, the wheel on the time axis, a view
// that finds the tasks.
#include <QScrollBar>
#include <QWheelEvent>

#include "ChartFixture.h"
#include "ControlFixture.h"
#include "chart/GtViewCommands.h"

// At the widest zoom a one-day task is far narrower than a pixel: its bar is still one pixel
// wide, its label beside it; a milestone keeps its diamond. Nothing else of the geometry moves.
TEST_F(ChartTest, TasksNarrowerThanAPixelAreStillDrawn) {
    Chart->Options()->SetDrawTaskContexts({tsLineBar, tsText, tsDepend});
    Chart->Options()->SetTaskTextAlign(taRight);
    Chart->Timeline()->SetStartDate(Jan(1) - 120);
    Chart->SetViewZoom(vzHalfYear);
    TGtTask* t = Task(Jan(2, 8), 8);
    t->SetText("Short");
    TGtTask* m = Task(Jan(2, 8), 0);
    m->SetMilestone(true);
    Paint();
    const int x = X(t->StartTime());
    ASSERT_EQ(X(t->FinishTime()), x) << "the task must lie within one pixel";
    const TRect bar = Bar(t);
    EXPECT_EQ(bar.Right - bar.Left, 0) << "hit testing keeps the task's own width";
    EXPECT_EQ(CountColour(TRect{x, bar.Top, x + 1, bar.Bottom}, Rgb(clBlue)), bar.Bottom - bar.Top);
    EXPECT_EQ(CountColour(TRect{x + 1, bar.Top, x + 2, bar.Bottom}, Rgb(clBlue)), 0);
    // The label starts right of the bar, somewhere in the row.
    const TRect label{x + 1, RowTop(0), x + 40, RowTop(1)};
    const int area = (label.Right - label.Left) * (label.Bottom - label.Top);
    EXPECT_LT(CountColour(label, Rgb(Back)), area);
    // The milestone's diamond: black around its date, as wide as the bar is high.
    const int my = RowTop(1) + RowHeight - 2 - BarHeight / 2;
    EXPECT_EQ(At(X(m->StartTime()), my), Rgb(clBlack));
    EXPECT_EQ(At(X(m->StartTime()) + BarHeight / 2 + 1, my), Rgb(Back));
}

// The selected task shows where the completion gesture takes hold: a small red mark above the
// bar at the end of its completed part, or at its start when nothing is done. The mark is the
// rectangle the gesture grabs, also when the completed part is narrower than the mark.
TEST_F(ChartTest, TheSelectedTaskShowsItsCompletionHandle) {
    struct Case {
        int Rate;
        int HandleHours; // working hours from the start to the handle's right edge
    };
    for (const Case c : {Case{50, 8}, Case{0, -1}, Case{100, 16}, Case{7, 1}}) {
        SCOPED_TRACE(c.Rate);
        Model.Clear();
        TGtTask* t = Task(Jan(2, 8), 16);
        t->SetCompleteRate(c.Rate);
        Paint();
        const TRect bar = Bar(t);
        const TRect zone{bar.Left - 1, bar.Top - 3, bar.Right + 1, bar.Top};
        EXPECT_EQ(CountColour(zone, Rgb(clRed)), 0) << "not while unselected";
        Chart->SetSelected(t);
        Paint();
        TRect strip;
        Chart->Painter()->CompleteRateRect(t->Durations()->First(), strip);
        if (c.HandleHours == 1) {
            ASSERT_GT(strip.Right, strip.Left);
            ASSERT_LT(strip.Right - strip.Left, 4) << "the completed part must be narrower than the handle";
        }
        const int right = c.HandleHours < 0 ? bar.Left + 4 : strip.Right;
        const int left = c.HandleHours < 0 ? bar.Left : std::max(strip.Left, right - 4);
        const TRect handle{left, bar.Top - 3, right, bar.Top};
        EXPECT_EQ(Chart->Painter()->CompletionHandleRect(t->Durations()->First()), handle);
        EXPECT_EQ(CountColour(handle, Rgb(clRed)), 3 * (right - left));
        EXPECT_EQ(CountColour(zone, Rgb(clRed)), 3 * (right - left)) << "nothing red beside the handle";
    }
}

// The painter indexes its rows by identifier; after SetID the chart still finds the task at
// once, before any other change or paint.
TEST_F(ChartTest, ATaskKeepsItsRowAfterItsIdentifierChanges) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    TGtRelationShip* rel = Link(a, b, ndFS);
    Chart->SetSelected(b);
    Paint();
    const TRect before = Bar(b);
    ASSERT_GT(before.Right, before.Left);
    for (int id : {7, 5000000, -3}) {
        SCOPED_TRACE(id);
        b->SetID(id);
        EXPECT_EQ(Bar(b), before);
        EXPECT_EQ(Chart->Painter()->TaskAt(TPoint{before.Left + 2, before.Top + 2}), b);
        ASSERT_NE(Chart->Painter()->TaskInfoOf(b), nullptr);
        Paint();
        EXPECT_EQ(Bar(b), before);
        // The incoming link still shows in the highlight colour.
        const TRect ra = Bar(a);
        EXPECT_EQ(At(ra.Right + 3, (ra.Top + ra.Bottom) / 2), Rgb(clLime));
        EXPECT_EQ(Chart->Painter()->RelationshipAt({ra.Right + 3, (ra.Top + ra.Bottom) / 2}), rel);
    }
}

namespace {

using ChartWindowTest = ControlTest;

void Wheel(TCustomGantt& Chart, QPoint Delta, Qt::KeyboardModifiers Modifiers) {
    QWheelEvent wheel(QPointF(100, 100), Chart.mapToGlobal(QPointF(100, 100)), QPoint(), Delta, Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Chart, &wheel);
}

} // namespace

// Shift+wheel and a sideways scroll move the time axis three units a notch (a day a unit here);
// a touchpad's small steps add up; past the end of the range it keeps going and the range grows.
TEST_F(ChartWindowTest, ShiftWheelAndSidewaysScrollMoveTheTimeAxis) {
    struct Case {
        const char* Name;
        std::vector<QPoint> Deltas;
        Qt::KeyboardModifiers Modifiers;
        int Days;
    };
    const Case cases[] = {
        {"shift wheel up", {QPoint(0, 120)}, Qt::ShiftModifier, -3},
        {"shift wheel down", {QPoint(0, -120)}, Qt::ShiftModifier, 3},
        {"sideways", {QPoint(-120, 0)}, Qt::NoModifier, 3},
        {"touchpad steps", {QPoint(-30, 0), QPoint(-30, 0), QPoint(-30, 0), QPoint(-30, 0)}, Qt::NoModifier, 3},
        {"shift with a swapped delta", {QPoint(240, 0)}, Qt::ShiftModifier, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Away from the ends, where a step would be cut short.
        Chart.HScrollBar()->SetPosition(400);
        const TDateTime start = Chart.StartDate();
        const int rows = Chart.VScrollBar()->Position();
        const unsigned painted = Chart.BufferGeneration();
        for (const QPoint& d : c.Deltas)
            Wheel(Chart, d, c.Modifiers);
        EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(start + c.Days));
        EXPECT_EQ(Chart.VScrollBar()->Position(), rows);
        // Painted at once, and once for all the units of a step.
        EXPECT_EQ(Chart.BufferGeneration(), painted + (c.Deltas.size() == 1 ? 1 : 3));
    }
    // At the right end of the range the axis goes on and the range grows.
    TGtScrollBar* s = Chart.HScrollBar();
    s->SetPosition(s->Max());
    const int max = s->Max();
    const TDateTime start = Chart.StartDate();
    Wheel(Chart, QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(start + 3));
    EXPECT_GT(s->Max(), max);
    EXPECT_EQ(Chart.WindowScrollBar(sbHorizontal)->value(), s->Position());
}

// BorderStyle single draws a sunken frame around the chart, whose client pixels start inside
// it; none draws no frame and the client is the whole widget.
TEST_F(ChartWindowTest, BorderStyleSingleDrawsASunkenFrame) {
    Task(Mon(8), 8);
    for (TBorderStyle style : {bsSingle, bsNone}) {
        SCOPED_TRACE(static_cast<int>(style));
        Chart.SetBorderStyle(style);
        Paint();
        const int b = style == bsSingle ? 2 : 0;
        EXPECT_EQ(Chart.FrameWidth(), b);
        EXPECT_EQ(Chart.ClientRectangle().Width() + 2 * b + Chart.WindowScrollBar(sbVertical)->width(), Chart.width());
        const QImage widget = Chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& client = Chart.BackBuffer();
        ASSERT_EQ(client.width(), Chart.width() - 2 * b);
        // The picture inside the frame is the chart's own.
        int differing = 0;
        for (int y = 0; y < 250; y += 3)
            for (int x = 0; x < 700; x += 3)
                differing += widget.pixel(x + b, y + b) != client.pixel(x, y);
        EXPECT_EQ(differing, 0);
        const QPalette& pal = Chart.palette();
        const QRgb topLeft = widget.pixel(0, 100), bottomRight = widget.pixel(Chart.width() - 1, 100);
        if (style == bsSingle) {
            // Sunken: shadows above and left, light below and right.
            for (QPoint dark : {QPoint(0, 100), QPoint(1, 100), QPoint(300, 0), QPoint(300, 1)})
                EXPECT_LT(qGray(widget.pixel(dark)), qGray(pal.color(QPalette::Light).rgb())) << dark.x() << "," << dark.y();
            EXPECT_EQ(bottomRight, pal.color(QPalette::Light).rgb());
            EXPECT_EQ(widget.pixel(300, Chart.height() - 1), pal.color(QPalette::Light).rgb());
            EXPECT_NE(topLeft, client.pixel(0, 100));
        } else {
            EXPECT_EQ(topLeft, client.pixel(0, 100));
        }
        // A press lands on the client point under it.
        EXPECT_EQ(Chart.Painter()->TaskAt(TPoint{12, BarY(0)}), Model.Tasks(0));
        Press(12, BarY(0));
        Release(12, BarY(0));
        EXPECT_EQ(Chart.Selected(), Model.Tasks(0));
        Chart.SetSelected(nullptr);
    }
}

// Opening a project whose tasks all lie outside the chart's width scrolls to the earliest start
// (two units from the left edge); a task in view, even one wider than the view, keeps it.
TEST_F(ChartTest, AViewWithoutTasksScrollsToTheProjectsStart) {
    struct Case {
        const char* Name;
        std::vector<std::pair<TDateTime, int>> Tasks; // start, hours
        bool Scrolls;
    };
    const TDateTime far = Jan(1) + 400, before = Jan(1) - 400;
    const Case cases[] = {
        {"empty", {}, false},
        {"in view", {{far, 8}, {Jan(3, 8), 8}}, false},
        {"across the view", {{before, 8 * 600}}, false},
        {"later, the earliest not first", {{far + 10, 8}, {far, 8}, {far + 5, 8}}, true},
        {"earlier", {{before, 8}, {before + 2, 8}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Model.Clear();
        for (const auto& [start, hours] : c.Tasks)
            Task(start, hours);
        Chart->Timeline()->SetStartDate(Jan(1));
        Paint();
        EXPECT_EQ(GtShowTasksIfNoneInView(*Chart), c.Scrolls);
        if (!c.Scrolls) {
            EXPECT_EQ(Chart->Timeline()->StartDate(), Jan(1));
            continue;
        }
        TDateTime earliest = Model.Tasks(0)->StartTime();
        for (int i = 1; i < Model.Count(); ++i)
            earliest = std::min(earliest, Model.Tasks(i)->StartTime());
        const int unit = Chart->Timeline()->UnitWidth();
        const int x = Chart->DateToX(earliest) - Chart->GetChartRect().Left;
        EXPECT_GE(x, 2 * unit);
        EXPECT_LT(x, 3 * unit);
    }
}

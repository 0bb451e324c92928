// The windowed chart: its scroll bars in time and over rows, zoom around the middle of the
// chart, the cursor table, and which events repaint the chart's picture.
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

#include "ControlFixture.h"
#include "chart/GtCursors.h"

namespace {

using ChartControlTest = ControlTest;

// Gives null for a bar that is not visible, so the tests fetch it while it is shown.
QScrollBar* Bar(TCustomGantt& Chart, TScrollBarKind Kind) { return Chart.WindowScrollBar(Kind); }

} // namespace

// The bitmap shape tells a registered cursor from the arrow that unknown numbers get.
TEST_F(ChartControlTest, SevenCursorsOf32PixelsAreRegistered) {
    struct Case {
        TCursor Id;
        int HotX, HotY;
    };
    const Case cases[] = {{crGtLeftArrow, 12, 15}, {crGtRightArrow, 17, 15}, {crGtDropMove, 14, 14}, {crGtNewTask, 15, 16},
                          {crGtLink, 15, 14},      {crGtRate, 15, 15},       {crGtBlast, 10, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        ASSERT_TRUE(TGtScreenCursors::Contains(c.Id));
        const QCursor cursor = TGtScreenCursors::Cursor(c.Id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), QPoint(c.HotX, c.HotY));
    }
    EXPECT_EQ(TGtScreenCursors::Cursor(999).shape(), Qt::ArrowCursor) << "unknown cursors fall back to the arrow";
}

// QRect's bottom() and right() name the last pixel inside, hence the extra 1; the chart
// rectangle's Right and Bottom are exclusive, so they equal the first pixel of the bars once the
// border is added.
TEST_F(ChartControlTest, ScrollBarsSitAtTheEdgesAndLeaveTheChartRectangle) {
    QScrollBar* h = Bar(Chart, sbHorizontal);
    QScrollBar* v = Bar(Chart, sbVertical);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    // Inside the border; the chart rectangle (client pixels) ends where they begin.
    const int b = Chart.FrameWidth();
    EXPECT_EQ(h->geometry().bottom(), Chart.height() - 1 - b);
    EXPECT_EQ(v->geometry().right(), Chart.width() - 1 - b);
    const TRect chart = Chart.GetChartRect();
    EXPECT_EQ(chart.Right + b, v->geometry().left());
    EXPECT_EQ(chart.Bottom + b, h->geometry().top());
    // Without the bar the chart rectangle takes over its strip, leaving out just the upper and
    // lower border.
    Chart.HScrollBar()->SetVisible(false);
    EXPECT_EQ(Bar(Chart, sbHorizontal), nullptr);
    EXPECT_EQ(Chart.GetChartRect().Bottom, Chart.height() - 2 * b);
}

TEST_F(ChartControlTest, ArrowAtTheRightEndScrollsOneUnitAndGrowsTheRange) {
    QScrollBar* h = Bar(Chart, sbHorizontal);
    TGtScrollBar* s = Chart.HScrollBar();
    // At the end of the range the arrow has no room left, so the range has to grow by one unit for
    // the chart to move on. The start date is read after this call, so that the arrow's own step
    // is measured.
    s->SetPosition(s->Max());
    const int max = s->Max();
    const TDateTime start = Chart.StartDate();
    std::vector<int> scrolls;
    Chart.OnHScroll = TGtScrollEvent::FromCallable([&](TObject*, TScrollCode Code, int) { scrolls.push_back(Code); });
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One unit of 27 pixels at a day per unit: 24 hours.
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(start + 1));
    EXPECT_EQ(s->Max(), max + Chart.Timeline()->UnitWidth());
    EXPECT_EQ(scrolls, std::vector<int>{scLineDown});
    EXPECT_EQ(h->value(), s->Position());
}

// At position 0 there is no page to go back, so the chart steps one unit, a day, before the
// current start instead.
TEST_F(ChartControlTest, PagingLeftAtTheStartMovesOneUnitOnly) {
    QScrollBar* h = Bar(Chart, sbHorizontal);
    ASSERT_EQ(Chart.HScrollBar()->Position(), 0);
    const TDateTime start = Chart.StartDate();
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(start - 1));
}

TEST_F(ChartControlTest, DraggingTheThumbMovesTheStartByThePixels) {
    QScrollBar* h = Bar(Chart, sbHorizontal);
    Chart.HScrollBar()->SetPosition(100);
    const TDateTime start = Chart.StartDate();
    // A slider that is down makes Qt treat the new position as a drag of the thumb. From 100 to
    // 160 are 60 pixels, at 24 / 27 hours each.
    h->setSliderDown(true);
    h->setSliderPosition(160);
    // 60 pixels are 53.3 hours, so 53.
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(kwg::IncHour(start, 53)));
    EXPECT_EQ(Chart.HScrollBar()->Position(), 160);
    h->setSliderDown(false);
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(kwg::IncHour(start, 53))) << "releasing the thumb changes nothing more";
}

TEST_F(ChartControlTest, PagingDownShiftsTheRowsByAChartHeight) {
    for (int i = 0; i < 40; ++i)
        Task(Mon(8), 8);
    Paint();
    TGtScrollBar* s = Chart.VScrollBar();
    // The range is 40 rows of 25 pixels, 1000, plus one chart height and 10 pixels.
    EXPECT_EQ(s->Max(), 40 * 25 + Chart.ChartHeight() + 10);
    EXPECT_EQ(Chart.Painter()->TaskAt(TPoint{12, BarY(0)}), Model.Tasks(0));
    std::vector<int> positions;
    Chart.OnVScroll = TGtScrollEvent::FromCallable([&](TObject*, TScrollCode, int Pos) { positions.push_back(Pos); });
    Bar(Chart, sbVertical)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s->Position(), Chart.ChartHeight());
    EXPECT_EQ(positions, std::vector<int>{Chart.ChartHeight()});
    // The chart height of 255 - 45 - bar height is not a whole number of rows: row 8 and a part.
    const int shifted = Chart.ChartHeight();
    // Finds the row that now lies where row 0's bar was. With a chart height of 200, (200 + 64 -
    // 45) / 25 gives row 8, whose bar is then looked up at y = 264 - 200 = 64. The x of 12 is
    // inside the bar, as 8:00 to 17:00 spans about pixels 9 to 19.
    const int row = (shifted + BarY(0) - 45) / 25;
    EXPECT_EQ(Chart.Painter()->TaskAt(TPoint{12, BarY(row) - shifted}), Model.Tasks(row));
}

TEST_F(ChartControlTest, WheelScrollsTheRows) {
    for (int i = 0; i < 40; ++i)
        Task(Mon(8), 8);
    Paint();
    // An angle delta of -120 is one notch of a common wheel, turned towards the user. The distance
    // scrolled is left open.
    QWheelEvent wheel(QPointF(100, 100), Chart.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Chart, &wheel);
    EXPECT_GT(Chart.VScrollBar()->Position(), 0);
}

TEST_F(ChartControlTest, ZoomCommandsKeepTheDateUnderTheMiddle) {
    const TRect chart = Chart.GetChartRect();
    const int middle = (chart.Left + chart.Right) / 2;
    Chart.Timeline()->SetStartDate(Mon(0, 10));
    // Taken once, before the first zoom, so that drift adding up over the five zooms would show.
    const TDateTime centre = Chart.XToDate(middle);
    int zooms = 0;
    Chart.OnZoomChanged = TNotifyEvent::FromCallable([&](TObject*) { ++zooms; });
    for (TGtViewZoomType z : {vzDayHour, vzDaySixHour, vzWeekDay, vzSevenDay, vzMonthDay}) {
        SCOPED_TRACE(static_cast<int>(z));
        Chart.ZoomKeepingCentre(z);
        EXPECT_EQ(Chart.ViewZoom(), z);
        // Start dates are whole hours: the middle is kept to within half an hour.
        EXPECT_NEAR(Chart.DateToX(centre), middle, 0.5 / Chart.Timeline()->HoursPerPixel() + 1);
    }
    EXPECT_EQ(zooms, 5);
    Chart.ZoomKeepingCentre(vzMonthDay);
    EXPECT_EQ(zooms, 5) << "the same zoom again raises nothing";
}

// The first ZoomOut undoes the ZoomIn and the second goes one level beyond the default. At the
// coarsest and the finest level a further step leaves the zoom as it is.
TEST_F(ChartControlTest, ZoomInAndOutStepOneLevelAndStopAtTheEnds) {
    Chart.ZoomIn();
    EXPECT_EQ(Chart.ViewZoom(), vzWeekDay);
    Chart.ZoomOut();
    Chart.ZoomOut();
    EXPECT_EQ(Chart.ViewZoom(), vzThreeDay);
    Chart.SetViewZoom(vzHalfYear);
    Chart.ZoomOut();
    EXPECT_EQ(Chart.ViewZoom(), vzHalfYear);
    Chart.SetViewZoom(vzDayHour);
    Chart.ZoomIn();
    EXPECT_EQ(Chart.ViewZoom(), vzDayHour);
}

TEST_F(ChartControlTest, ZoomNearTheStartOfTheCalendarKeepsTheStart) {
    // The middle lies 349 hours after the first days of year 1; at half a year per unit the
    // start would fall before the calendar begins.
    Chart.Timeline()->SetStartDate(kwg::EncodeDate(1, 1, 2));
    // The zoom has to change even though the middle cannot be kept. The expected stamp has no time
    // part because the start is at midnight.
    EXPECT_NO_THROW(Chart.ZoomKeepingCentre(vzHalfYear));
    EXPECT_EQ(Chart.ViewZoom(), vzHalfYear);
    EXPECT_EQ(Stamp(Chart.StartDate()), "0001-01-02");
}

// Unlike ZoomKeepingCentre, these two calls hold the left edge of the chart in place.
TEST_F(ChartControlTest, ZoomPropertyKeepsTheStartDate) {
    Chart.Timeline()->SetStartDate(Mon(0, 10));
    Chart.SetViewZoom(vzDayHour);
    Chart.ChangeViewZoom(vzWeekDay);
    EXPECT_EQ(Stamp(Chart.StartDate()), Stamp(Mon(0, 10)));
}

TEST_F(ChartControlTest, HoverAndRubberBandsDoNotRepaintTheChart) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    const unsigned rendered = Chart.BufferGeneration();
    // The pointer goes over the bar, then 2 pixels above its top edge at y = 60, then over an
    // empty part of the chart.
    Move(17, BarY(0));
    Move(11, 58);
    Move(300, 200);
    EXPECT_EQ(Chart.BufferGeneration(), rendered);
    // The task is selected before the press, so the press brings no new selection and a repaint
    // during the drag could come only from the drag itself.
    Chart.SetSelected(t);
    QApplication::processEvents();
    const unsigned selected = Chart.BufferGeneration();
    EXPECT_GT(selected, rendered) << "a new selection repaints";
    Press(12, BarY(0));
    for (int x = 13; x < 80; x += 7)
        Move(x, BarY(0));
    EXPECT_EQ(Chart.BufferGeneration(), selected);
    Release(80, BarY(0));
    QApplication::processEvents();
    EXPECT_GT(Chart.BufferGeneration(), selected) << "the model's change repaints";
}

TEST_F(ChartControlTest, AFigureSurvivesNoRepaintButLeavesNoGhost) {
    Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Move(13, BarY(0));
    Move(40, BarY(0));
    // Something else repaints the chart in the middle of the drag.
    Chart.RepaintChart();
    // The reference is taken right after the repaint, in the middle of the drag. Escape then gives
    // the drag up, so remains of the figure, or holes left by erasing it, would show as a
    // difference.
    const QImage repainted = Picture();
    Move(50, BarY(0));
    Move(60, BarY(0));
    QTest::keyClick(&Chart, Qt::Key_Escape);
    EXPECT_EQ(Picture(), repainted) << "the erase after a repaint leaves the picture as painted";
    Release(60, BarY(0));
}

TEST_F(ChartControlTest, DeletingTheSelectedTaskClearsTheSelection) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Release(12, BarY(0));
    ASSERT_EQ(Chart.Selected(), t);
    Model.DeleteTask(t);
    EXPECT_EQ(Chart.Selected(), nullptr);
    // One notice comes from the click and one from the deletion. After DeleteTask, t serves only
    // as an address to compare.
    EXPECT_EQ(Selections, (std::vector<TGtTask*>{t, nullptr}));
}

TEST_F(ChartControlTest, ClearingTheModelPaintsOnceNotOncePerTask) {
    TGtTask* t = nullptr;
    for (int i = 0; i < 50; ++i)
        t = Task(Mon(8, i % 5), 8);
    Chart.SetSelected(t);
    // Carries out the repaint due for the selection, so that the count taken next is settled.
    Paint();
    const unsigned before = Chart.BufferGeneration();
    Model.Clear();
    EXPECT_EQ(Chart.Selected(), nullptr);
    QApplication::processEvents();
    // Dropping 50 tasks and the selection has to end in a single repaint once the events are
    // processed.
    EXPECT_EQ(Chart.BufferGeneration(), before + 1);
}

TEST_F(ChartControlTest, VerticalRangeFollowsCollapsingAndAdding) {
    Task(Mon(8), 8);
    TGtTask* second = Task(Mon(8), 8);
    Task(Mon(8), 8);
    // Second gets two children and one grandchild, so six rows show. Collapsing it hides those
    // three, which leaves 3 * 25 pixels of rows.
    TGtTask* child = Model.AddChildTask(second);
    Model.AddChildTask(second);
    Model.AddChildTask(child);
    Paint();
    const int ch = Chart.ChartHeight();
    EXPECT_EQ(Chart.VScrollBar()->Max(), 6 * 25 + ch + 10);
    second->SetExpanded(false);
    Paint();
    EXPECT_EQ(Chart.VScrollBar()->Max(), 3 * 25 + ch + 10);
    Task(Mon(8), 8);
    Paint();
    EXPECT_EQ(Chart.VScrollBar()->Max(), 4 * 25 + ch + 10);
    // Scrolling alone keeps the range.
    Bar(Chart, sbVertical)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Chart.VScrollBar()->Max(), 4 * 25 + ch + 10);
}

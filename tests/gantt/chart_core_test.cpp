// The chart control's own state: defaults, model and calendar binding, selection, zoom,
// row counting, the vertical range, attached items, and repainting on model changes.
#include <QApplication>

#include "ChartFixture.h"

namespace {

// Tests the chart by changing the model or a chart property and reading the result back from the
// chart, its painter, its timeline or its scroll bars. Most cases use the fixture's chart and
// model, while the two plain TEST cases build a bare TkwGantt. Events are caught by callables that
// record what they receive, so that both their number and the state at that moment can be
// compared. Where rows or pixels matter, a paint usually comes between the change and the check.
class ChartCoreTest : public ChartTest {};

} // namespace

TEST(ChartDefaults, ANewChart) {
    TkwGantt chart;
    EXPECT_EQ(chart.width(), 350);
    EXPECT_EQ(chart.height(), 200);
    EXPECT_EQ(chart.BorderStyle(), bsSingle);
    EXPECT_EQ(chart.ViewZoom(), vzMonthDay);
    EXPECT_EQ(chart.TaskDependency(), ndFS);
    EXPECT_EQ(chart.Model(), nullptr);
    EXPECT_EQ(chart.Selected(), nullptr);
    EXPECT_EQ(chart.GetVisibleTaskCount(), 0);
    EXPECT_EQ(chart.Painter()->Gantt(), &chart);
    EXPECT_NE(chart.Controller(), nullptr);
}

TEST_F(ChartCoreTest, VisibleTaskCountFollowsExpandedSubtrees) {
    Task(Jan(2, 8), 8);
    TGtTask* second = Task(Jan(2, 8), 8);
    Task(Jan(2, 8), 8);
    TGtTask* c1 = Task(Jan(2, 8), 8, second);
    Task(Jan(2, 8), 8, second);
    Task(Jan(2, 8), 8, c1);
    // Three root tasks, two children of second and one grandchild under c1 make 6. Collapsing
    // second hides all three descendants, the grandchild too although c1 itself stays expanded,
    // which leaves 3.
    EXPECT_EQ(Chart->GetVisibleTaskCount(), 6);
    second->SetExpanded(false);
    EXPECT_EQ(Chart->GetVisibleTaskCount(), 3);
}

TEST_F(ChartCoreTest, VerticalRangeFollowsTheRows) {
    Paint(800, 300);
    const int ch = Chart->ChartHeight();
    // The range reaches a full page plus 10 pixels beyond the rows, so an empty chart already has
    // Max at ch + 10. Four tasks then add exactly 4 * RowHeight.
    EXPECT_EQ(Chart->VScrollBar()->Max(), ch + 10);
    EXPECT_EQ(Chart->VScrollBar()->PageSize(), ch);
    EXPECT_EQ(Chart->VScrollBar()->SmallChange(), RowHeight);
    for (int i = 0; i < 4; ++i)
        Task(Jan(2, 8), 8);
    Paint(800, 300);
    EXPECT_EQ(Chart->VScrollBar()->Max(), 4 * RowHeight + ch + 10);
}

TEST_F(ChartCoreTest, HorizontalRangeGrowsOnlyForAWiderClient) {
    // The last two values are the small change and the maximum, as the checks after the first
    // update show. A 700 pixel wide chart fits within 1069, so the update leaves both alone.
    Chart->HScrollBar()->SetFieldsDirect(10, 10, 28, 1069);
    Chart->resize(700, 300);
    Chart->UpdateScrollBars();
    EXPECT_EQ(Chart->HScrollBar()->Max(), 1069);
    EXPECT_EQ(Chart->HScrollBar()->SmallChange(), 28);
    Chart->resize(1400, 300);
    Chart->UpdateScrollBars();
    const int cw = Chart->ClientRectangle().Width();
    // Guards the case itself: only a client wider than the old maximum makes the range grow, here
    // to the client width plus 100.
    EXPECT_GT(cw, 1069);
    EXPECT_EQ(Chart->HScrollBar()->Max(), cw + 100);
    EXPECT_EQ(Chart->HScrollBar()->PageSize(), cw);
}

TEST_F(ChartCoreTest, ZoomChangesRescaleOnceAndRefuseValuesOutsideTheLevels) {
    int events = 0;
    double scaleSeen = 0;
    Chart->OnZoomChanged = TNotifyEvent::FromCallable([&](TObject* s) {
        EXPECT_EQ(s, Chart.get());
        ++events;
        // Read inside the handler, so the check below proves that the timeline already has the new
        // scale when the event is raised.
        scaleSeen = Chart->Timeline()->HoursPerPixel();
    });
    // The chart is already at this level, so setting it again raises nothing.
    Chart->SetViewZoom(vzMonthDay);
    EXPECT_EQ(events, 0);
    Chart->SetViewZoom(vzDayHour);
    EXPECT_EQ(events, 1);
    EXPECT_NEAR(scaleSeen, 1.0 / 28, 1e-6);
    for (int bad : {14, 15, 200}) {
        // A refused value must leave no trace: the level stays at vzDayHour, and the count checked
        // after the loop is still 1.
        EXPECT_THROW(Chart->SetViewZoom(bad), ERangeError) << bad;
        EXPECT_EQ(Chart->ViewZoom(), vzDayHour);
    }
    EXPECT_EQ(events, 1);
    EXPECT_THROW(Chart->SetTaskDependency(static_cast<TGtTaskDependency>(4)), ERangeError);
    EXPECT_EQ(Chart->TaskDependency(), ndFS);
}

TEST_F(ChartCoreTest, SelectionRaisesItsEventOnlyOnAChange) {
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* b = Task(Jan(3, 8), 8);
    std::vector<TGtTask*> seen;
    Chart->OnSelectedChange = TGtTaskNotify::FromCallable([&](TObject*, TGtTask* t) { seen.push_back(t); });
    Chart->SetSelected(a);
    Chart->SetSelected(a);
    EXPECT_EQ(seen, std::vector<TGtTask*>{a});
    EXPECT_TRUE(a->Selected());
    Chart->SelectTaskByID(b->ID());
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    // No task has this identifier. The selection is cleared rather than left on b, and the event
    // reports the change with a null task.
    Chart->SelectTaskByID(9999);
    EXPECT_EQ(Chart->Selected(), nullptr);
    EXPECT_FALSE(b->Selected());
    EXPECT_EQ(seen, (std::vector<TGtTask*>{a, b, nullptr}));
    // Deleting any task clears the selection before the task is freed.
    Chart->SetSelected(a);
    // From here on a points to a freed task, so the checks compare only with null.
    Model.DeleteTask(a);
    EXPECT_EQ(Chart->Selected(), nullptr);
    EXPECT_EQ(seen.back(), nullptr);
}

TEST_F(ChartCoreTest, ModelAndCalendarGoingAwayLeaveTheChartUnbound) {
    {
        // Locals die in reverse order, so the model goes first and the calendar second, while the
        // chart is still bound to both. The chart has to drop both pointers and its selected task
        // by itself.
        TGtCalendar cal;
        TGtSimpleModel model;
        Chart->SetModel(&model);
        Chart->SetDefaultCalendar(&cal);
        TGtTask* t = model.AddTask();
        Chart->SetSelected(t);
    }
    EXPECT_EQ(Chart->Model(), nullptr);
    EXPECT_EQ(Chart->DefaultCalendar(), nullptr);
    EXPECT_EQ(Chart->Selected(), nullptr);
    EXPECT_NO_THROW(Paint());
}

TEST_F(ChartCoreTest, RebindingTheModelMovesTheListenerAndDropsTheSelection) {
    TGtTask* t = Task(Jan(2, 8), 8);
    Chart->SetSelected(t);
    TGtSimpleModel other;
    Chart->SetModel(&other);
    EXPECT_EQ(Chart->Selected(), nullptr);
    // The old model still owns t, so its own flag must be cleared along with the chart's pointer.
    EXPECT_FALSE(t->Selected());
    Paint();
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 0);
    // The old model's changes no longer reach the chart; the new one's do.
    Chart->show();
    QApplication::processEvents();
    Task(Jan(3, 8), 8);
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 0);
    other.AddTask();
    // Qt's repaint paints at once, but only a visible widget, which is why the chart is shown
    // first.
    Chart->repaint();
    EXPECT_EQ(Chart->Painter()->TaskInfoCount(), 1);
    // Unbinds the chart before the local model goes out of scope.
    Chart->SetModel(nullptr);
}

TEST_F(ChartCoreTest, ModelChangesRepaintTheBackBuffer) {
    Chart->resize(600, 200);
    Chart->show();
    QApplication::processEvents();
    Chart->repaint();
    const QImage before = Chart->BackBuffer().copy();
    TGtTask* t = Task(Jan(2, 8), 8);
    Chart->repaint();
    const QImage after = Chart->BackBuffer();
    EXPECT_NE(before, after);
    TRect b;
    Chart->Painter()->TaskBarRect(t, b);
    // Samples one pixel inside the bar's corner. The mask drops the alpha byte that QImage::pixel
    // also returns.
    EXPECT_EQ(after.pixel(b.Left + 1, b.Top + 1) & 0xFFFFFF, Rgb(clBlue));
}

TEST(ChartItems, AttachedItemsAreKeptOnceAndDeletedByIndex) {
    TkwGantt chart;
    int a = 0, b = 0;
    chart.AddItem(&a);
    chart.AddItem(&a);
    chart.AddItem(&b);
    EXPECT_FALSE(chart.DeleteItem(-1));
    // Adding a twice kept one entry, so the list holds a and b and index 2 is just past its end.
    // Each deletion at 0 moves the rest down: a goes, then b, and the third attempt finds nothing.
    EXPECT_FALSE(chart.DeleteItem(2));
    EXPECT_TRUE(chart.DeleteItem(0));
    EXPECT_TRUE(chart.DeleteItem(0));
    EXPECT_FALSE(chart.DeleteItem(0));
}

// Counting the rows lays them out without drawing; the paint that follows must still draw
// every row in view, at the place the count gave it.
TEST_F(ChartCoreTest, RowsCountedBeforeAPaintAreDrawnByIt) {
    Task(Jan(2, 8), 8);
    TGtTask* parent = Task(Jan(3, 8), 8);
    Task(Jan(3, 8), 8, parent);
    Task(Jan(3, 8), 8, parent);
    TGtTask* last = Task(Jan(4, 8), 8);
    Paint();
    parent->SetExpanded(false);
    ASSERT_EQ(Chart->GetVisibleTaskCount(), 3);
    Paint();
    const int top = RowTop(2);
    // With parent collapsed, last is the third row, index 2. Eight working hours from 8:00 end at
    // 17:00 because one hour in between is not worked.
    EXPECT_EQ(Bar(last), (TRect{X(Jan(4, 8)), top + 15, X(Jan(4, 17)), top + 23}));
    EXPECT_EQ(At(X(Jan(4, 12)), top + 18), Rgb(clBlue));
    EXPECT_EQ(Chart->VScrollBar()->Max(), 3 * RowHeight + Chart->ChartHeight() + 10);
}

// Mouse editing on a real chart widget: every gesture from press to release, with the model's
// resulting dates, the cursor feedback, the rubber band and the clean ends of a gesture.
#include <QWidget>

#include "ControlFixture.h"
#include "gantt/uLocalHintWindow.h"

namespace {

using ControllerTest = ControlTest;

int RelationshipCount(TGtSimpleModel& Model) { return Model.Relationships()->Count(); }

} // namespace

// Task at Mon 08:00 with 8 hours: x 9 .. 19 (one hour is 27/24 pixels), bar y 60 .. 68.
TEST_F(ControllerTest, DraggingABar56PixelsMovesItsSegmentKeepingItsHours) {
    TGtTask* t = Task(Mon(8), 8, "Dig");
    Paint();
    Press(12, BarY(0));
    ASSERT_EQ(Selections, std::vector<TGtTask*>{t});
    QApplication::processEvents();
    const QImage clean = Picture();
    Move(13, BarY(0));
    EXPECT_EQ(Controller().State(), asMove);
    EXPECT_EQ(Controller().CurrentCursor(), crGtDropMove);
    EXPECT_TRUE(Controller().IsClipping());
    Move(68, BarY(0));
    EXPECT_NE(Picture(), clean) << "the rubber band is drawn on the picture";
    Release(68, BarY(0));

    // x 9 + 56 = 65 is 57.8, so 58 hours after Monday 00:00: Wednesday 10:00.
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-10 10:00:00");
    EXPECT_EQ(Stamp(t->FinishTime()), "2024-01-11 10:00:00");
    EXPECT_EQ(t->TotalHours(), 8);
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_EQ(Controller().CurrentCursor(), crDefault);
    EXPECT_FALSE(Controller().IsClipping());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(Selections.size(), 1u);
}

TEST_F(ControllerTest, MoveDropsIntoWorkingTime) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    // x 9 + 100 = 109 is 96.9, so 97 hours: Friday 01:00, which moves to Friday 08:00.
    Drag({12, BarY(0)}, {112, BarY(0)});
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-12 08:00:00");
    EXPECT_EQ(t->TotalHours(), 8);
}

TEST_F(ControllerTest, AClickWithoutMovementOnlySelects) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Release(12, BarY(0));
    EXPECT_EQ(Chart.Selected(), t);
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 08:00:00");
    EXPECT_EQ(t->Durations()->Count(), 1);
    EXPECT_EQ(Model.Count(), 1);
    // A press on empty space clears the selection.
    Press(300, 200);
    Release(300, 200);
    EXPECT_EQ(Chart.Selected(), nullptr);
    EXPECT_EQ(Selections, (std::vector<TGtTask*>{t, nullptr}));
    EXPECT_EQ(Model.Count(), 1);
}

TEST_F(ControllerTest, FirstMoveChoosesTheGesture) {
    Task(Mon(8), 8);
    Paint();
    struct Case {
        QPoint Press, Move;
        TGtActionState State;
        TCursor Cursor;
    };
    const Case cases[] = {
        {{12, BarY(0)}, {13, BarY(0)}, asMove, crGtDropMove},     // sideways from a bar
        {{12, BarY(0)}, {12, BarY(0) + 1}, asLink, crGtLink},     // straight down from a bar
        {{17, BarY(0)}, {17, BarY(0) + 1}, asResizeFinish, crGtRightArrow}, // last 3 pixels
        {{300, BarY(0)}, {301, BarY(0)}, asNewTask, crGtNewTask}, // empty space
        {{10, 58}, {11, 58}, asRate, crGtRate},                   // the completion handle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at " << c.Press.x() << "," << c.Press.y());
        Press(c.Press.x(), c.Press.y());
        QApplication::processEvents();
        Move(c.Move.x(), c.Move.y());
        EXPECT_EQ(Controller().State(), c.State);
        EXPECT_EQ(Controller().CurrentCursor(), c.Cursor);
        // Further moves keep the gesture.
        Move(c.Move.x() + 5, c.Move.y() + 5);
        EXPECT_EQ(Controller().State(), c.State);
        Controller().Cancel();
        Release(c.Move.x() + 5, c.Move.y() + 5);
        EXPECT_EQ(Controller().State(), asNone);
    }
}

// Second task at Wed 08:00: x 63 .. 73 in row 1 (bar y 85 .. 93).
TEST_F(ControllerTest, DraggingDownFromABarLinksToTheTaskUnderTheRelease) {
    TGtTask* a = Task(Mon(8), 8, "A");
    TGtTask* b = Task(Mon(8, 2), 8, "B");
    Chart.SetTaskDependency(ndSS);
    Paint();
    Press(12, BarY(0));
    Move(12, BarY(0) + 1);
    Move(66, BarY(1));
    EXPECT_EQ(Controller().State(), asLink);
    Release(66, BarY(1));
    ASSERT_EQ(RelationshipCount(Model), 1);
    TGtRelationShip* r = Model.Relationships()->Items(0);
    EXPECT_EQ(r->Predecessor(), a);
    EXPECT_EQ(r->Successor(), b);
    EXPECT_EQ(r->DependType(), ndSS);
}

TEST_F(ControllerTest, LinkReleasedOverEmptySpaceJoinsNothing) {
    Task(Mon(8), 8);
    Task(Mon(8, 2), 8);
    Paint();
    Drag({12, BarY(0)}, {12, BarY(3)});
    EXPECT_EQ(RelationshipCount(Model), 0);
    Drag({12, BarY(0)}, {12, BarY(0) + 2});
    EXPECT_EQ(RelationshipCount(Model), 0) << "a task is not linked to itself by the mouse";
}

TEST_F(ControllerTest, DraggingTheLastPixelsSetsTheFinish) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    // x 45 is 40 hours: Tuesday 16:00.
    Drag({17, BarY(0)}, {45, BarY(0)});
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 08:00:00");
    EXPECT_EQ(Stamp(t->FinishTime()), "2024-01-09 16:00:00");
    EXPECT_EQ(t->TotalHours(), 15);
}

TEST_F(ControllerTest, DraggingTheFinishBeforeTheStartSwapsThem) {
    // Tue 08:00 for 8 hours: x 36 .. 46, finish zone 43 .. 45.
    TGtTask* t = Task(Mon(8, 1), 8);
    Paint();
    // x 10 is 9 hours: Monday 09:00 becomes the start, the old start the end.
    Drag({44, BarY(0)}, {10, BarY(0)});
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 09:00:00");
    EXPECT_EQ(t->TotalHours(), 7);
}

TEST_F(ControllerTest, DrawingInATasksRowAddsASegment) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    // x 100 .. 150: Thursday 17:00 .. Saturday 13:00, which is Friday's working day.
    Drag({100, BarY(0)}, {150, BarY(0)});
    ASSERT_EQ(t->Durations()->Count(), 2);
    EXPECT_EQ(Stamp(t->Durations()->Items(1)->StartTime()), "2024-01-12 08:00:00");
    EXPECT_EQ(Stamp(t->Durations()->Items(1)->FinishTime()), "2024-01-12 17:00:00");
    EXPECT_EQ(Model.Count(), 1);
}

TEST_F(ControllerTest, DrawingBelowTheRowsCreatesATask) {
    Task(Mon(8), 8);
    Paint();
    // Right to left: the segment swaps the ends.
    Drag({150, 150}, {100, 150});
    ASSERT_EQ(Model.Count(), 2);
    TGtTask* created = Model.Tasks(1);
    EXPECT_EQ(created->Durations()->Count(), 1);
    EXPECT_EQ(Stamp(created->StartTime()), "2024-01-12 08:00:00");
    EXPECT_EQ(Stamp(created->FinishTime()), "2024-01-12 17:00:00");
}

TEST_F(ControllerTest, CompletionHandleSitsAtTheEndOfTheCompletedPart) {
    TGtTask* t = Task(Mon(8), 8);
    t->SetCompleteRate(50);
    Paint();
    // 4 completed hours end at Mon 12:00, x 13: the handle is x 9 .. 12, y 57 .. 59.
    struct Case {
        int X, Y;
        bool Zone;
    };
    for (const Case c : {Case{12, 57, true}, Case{9, 59, true}, Case{13, 58, false}, Case{12, 60, false}, Case{12, 56, false},
                        Case{8, 58, false}}) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(Controller().IsRateZone(TPoint{c.X, c.Y}), c.Zone);
    }
    Move(11, 58);
    EXPECT_EQ(Controller().CurrentCursor(), crGtRate);
    Move(17, BarY(0));
    EXPECT_EQ(Controller().CurrentCursor(), crGtRightArrow);
    Move(12, BarY(0));
    EXPECT_EQ(Controller().CurrentCursor(), crDefault);
}

TEST_F(ControllerTest, NothingCompletedPutsTheHandleAtTheStart) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    EXPECT_TRUE(Controller().IsRateZone(TPoint{9, 58}));
    EXPECT_TRUE(Controller().IsRateZone(TPoint{12, 58}));
    EXPECT_FALSE(Controller().IsRateZone(TPoint{13, 58}));
    // To x 14, Mon 12:00: 4 of 8 hours.
    Drag({10, 58}, {14, 58});
    EXPECT_EQ(t->CompleteRate(), 50);
}

TEST_F(ControllerTest, DraggingCompletionBeyondTheFinishCompletesTheSegmentOnly) {
    TGtTask* t = Task(Mon(8), 8);
    t->Durations()->Add()->SetStartAndHours(8, Mon(8, 2));
    t->SetCompleteRate(25);
    Paint();
    // 2 hours completed end at Mon 10:00, x 11: the handle is x 7 .. 10 clipped to 9 .. 10.
    ASSERT_TRUE(Controller().IsRateZone(TPoint{10, 58}));
    Drag({10, 58}, {300, 58});
    EXPECT_EQ(t->CompletedHours(), 8);
    EXPECT_EQ(t->CompleteRate(), 50);
}

TEST_F(ControllerTest, HoveringOverASummaryLeavesTheCursor) {
    Task(Mon(8), 8);
    TGtTask* parent = Task(Mon(8), 8);
    Model.AddChildTask(parent);
    Paint();
    Move(11, 58);
    ASSERT_EQ(Controller().CurrentCursor(), crGtRate);
    Move(12, BarY(1));
    EXPECT_EQ(Controller().CurrentCursor(), crGtRate);
}

TEST_F(ControllerTest, BlastSplitsTheSegmentUnderThePress) {
    // Mon 08:00 for 16 hours: to Tue 17:00, x 9 .. 46.
    TGtTask* t = Task(Mon(8), 16);
    TGtTask* small = Task(Mon(8), 1);
    Paint();
    Chart.StartBlast();
    EXPECT_EQ(Controller().State(), asBlast);
    EXPECT_EQ(Controller().CurrentCursor(), crGtBlast);
    Move(30, BarY(0));
    // x 30 is 27 hours: Tuesday 03:00; the second part moves into Tuesday's working time.
    Press(30, BarY(0));
    Release(30, BarY(0));
    ASSERT_EQ(t->Durations()->Count(), 2);
    EXPECT_EQ(Stamp(t->Durations()->Items(0)->FinishTime()), "2024-01-08 17:00:00");
    EXPECT_EQ(Stamp(t->Durations()->Items(1)->StartTime()), "2024-01-09 08:00:00");
    EXPECT_EQ(t->TotalHours(), 16);
    EXPECT_EQ(Controller().State(), asNone);

    Paint();
    Chart.StartBlast();
    Press(9, BarY(1));
    Release(9, BarY(1));
    EXPECT_EQ(small->Durations()->Count(), 1) << "one working hour is not split";
    EXPECT_EQ(small->TotalHours(), 1);
}

TEST_F(ControllerTest, OnlyAPressMadeInTheSplitStateSplits) {
    TGtTask* t = Task(Mon(8), 16);
    Paint();
    // An earlier press leaves its point behind.
    Press(30, BarY(0));
    Release(30, BarY(0));
    Chart.StartBlast();
    QTest::mouseClick(&Chart, Qt::RightButton, Qt::NoModifier, QPoint(20, BarY(0)));
    EXPECT_EQ(t->Durations()->Count(), 1) << "a right click ends the split state without splitting";
    EXPECT_EQ(Controller().State(), asNone);
    Chart.StartBlast();
    QTest::keyClick(&Chart, Qt::Key_Escape);
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(t->Durations()->Count(), 1);
}

TEST_F(ControllerTest, EscapeEndsTheGestureCleanly) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    QApplication::processEvents();
    const QImage clean = Picture();
    Move(13, BarY(0));
    Move(60, BarY(0));
    ASSERT_NE(Picture(), clean);
    QTest::keyClick(&Chart, Qt::Key_Escape);
    EXPECT_EQ(Picture(), clean) << "the figure is erased";
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_EQ(Controller().CurrentCursor(), crDefault);
    EXPECT_FALSE(Controller().IsClipping());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    Release(60, BarY(0));
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 08:00:00");
}

// Escape ends the gesture for good: further moves with the button still down start nothing and
// the release applies nothing, until the next press.
TEST_F(ControllerTest, EscapeWithTheButtonDownEndsThePressForGood) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    const TDateTime start = t->StartTime();
    Press(12, BarY(0));
    Move(13, BarY(0));
    ASSERT_EQ(Controller().State(), asMove);
    QTest::keyClick(&Chart, Qt::Key_Escape);
    for (const QPoint& p : {QPoint(12, BarY(0) + 1), QPoint(90, BarY(0)), QPoint(140, BarY(0))}) {
        Move(p.x(), p.y());
        EXPECT_EQ(Controller().State(), asNone);
    }
    Release(140, BarY(0));
    EXPECT_EQ(Stamp(t->StartTime()), Stamp(start));
    // The next press starts gestures as usual.
    Drag(QPoint(12, BarY(0)), QPoint(12 + 27, BarY(0)));
    EXPECT_EQ(Stamp(t->StartTime()), Stamp(Mon(8, 1)));
}

TEST_F(ControllerTest, LosingTheFocusAbandonsTheGestureAndThePress) {
    TGtTask* t = Task(Mon(8), 8);
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    Chart.activateWindow();
    QApplication::setActiveWindow(&Chart);
    Paint();
    Press(12, BarY(0));
    Move(40, BarY(0));
    ASSERT_EQ(Controller().State(), asMove);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&Chart, &out);
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_FALSE(Controller().MouseIsDown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // A hover afterwards starts nothing, and the late release changes nothing.
    Move(80, BarY(0));
    EXPECT_EQ(Controller().State(), asNone);
    Release(80, BarY(0));
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 08:00:00");
}

TEST_F(ControllerTest, AModelChangeDuringADragCancelsIt) {
    TGtTask* a = Task(Mon(8), 8);
    TGtTask* b = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Move(13, BarY(0));
    Move(40, BarY(0));
    ASSERT_EQ(Controller().State(), asMove);
    // Something else deletes the pressed task: its row now shows b.
    Model.DeleteTask(a);
    EXPECT_EQ(Controller().State(), asNone);
    Paint();
    Move(60, BarY(0));
    Release(60, BarY(0));
    EXPECT_EQ(Stamp(b->StartTime()), "2024-01-08 08:00:00");
    EXPECT_EQ(b->Durations()->Count(), 1);
    EXPECT_EQ(Model.Count(), 1);
}

TEST_F(ControllerTest, PointerIsHeldInsideTheChart) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Move(13, BarY(0));
    ASSERT_TRUE(Controller().IsClipping());
    EXPECT_EQ(Controller().ClampToClip(TPoint{-40, 10}), (TPoint{0, 45}));
    EXPECT_EQ(Controller().ClampToClip(TPoint{5000, 5000}), (TPoint{Chart.GetChartRect().Right - 1, Chart.GetChartRect().Bottom - 1}));
    // A release far outside lands on the chart's edge, as a confined pointer would.
    Release(-200, BarY(0));
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Left edge x 0 - shift of the drag (12 - 0) moves the bar's left edge from 9 to -3.
    EXPECT_EQ(t->StartTime(), Calendar.WeekCalendar()->ToWorkTime(Chart.XToDate(-3)));
}

TEST_F(ControllerTest, DoubleClicksReachTaskAndLinkEvents) {
    TGtTask* a = Task(Mon(8), 8);
    TGtTask* b = Task(Mon(8, 2), 8);
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    Paint();
    std::vector<TGtTask*> tasks;
    std::vector<TGtRelationShip*> links;
    Chart.OnDblClickTask = TOnDblClickTask::FromCallable([&](TObject*, TGtTask* t) { tasks.push_back(t); });
    Chart.OnDblClickLink = TOnDblClickLink::FromCallable([&](TObject*, TGtRelationShip* l) { links.push_back(l); });
    QTest::mouseDClick(&Chart, Qt::LeftButton, Qt::NoModifier, QPoint(12, BarY(0)));
    EXPECT_EQ(tasks, std::vector<TGtTask*>{a});
    // The link leaves A's finish (x 19) at the bar's middle height (y 64).
    QTest::mouseDClick(&Chart, Qt::LeftButton, Qt::NoModifier, QPoint(21, BarY(0)));
    EXPECT_EQ(links, std::vector<TGtRelationShip*>{r});
    EXPECT_FALSE(Controller().MouseIsDown());
    EXPECT_EQ(Stamp(a->StartTime()), "2024-01-08 08:00:00");
}

TEST_F(ControllerTest, WithoutAModelReleasesChangeNothing) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    Press(12, BarY(0));
    Move(13, BarY(0));
    Chart.SetModel(nullptr);
    Move(60, BarY(0));
    Release(60, BarY(0));
    EXPECT_EQ(Controller().State(), asNone);
    EXPECT_EQ(Stamp(t->StartTime()), "2024-01-08 08:00:00");
}

TEST_F(ControllerTest, InformationWindowFollowsTheMouseOnlyWhenAsked) {
    Task(Mon(8), 8, "Dig");
    Paint();
    const auto infoWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == QStringLiteral("fmGtHintWindow") && w->isVisible();
        return n;
    };
    Move(12, BarY(0));
    EXPECT_EQ(Chart.TaskInfoWindow(), nullptr) << "no information window while AutoShowTaskInfo is off";
    Chart.Options()->SetAutoShowTaskInfo(true);
    Move(300, 200);
    EXPECT_EQ(Chart.TaskInfoWindow(), nullptr) << "only a bar under the mouse shows it";
    Move(13, BarY(0));
    EXPECT_EQ(infoWindows(), 1);
    ASSERT_NE(Chart.TaskInfoWindow(), nullptr);
    EXPECT_EQ(Chart.TaskInfoWindow()->parent(), &Chart);
}

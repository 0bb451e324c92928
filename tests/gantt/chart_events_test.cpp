// The chart's mouse and key events as a form sees them: the chart's own handling runs first,
// the user's handler after it; Tab stays in the chart, Ctrl+Tab leaves it; Escape cancels a
// gesture even where the window has a shortcut of its own on Escape.
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>

#include "ControlFixture.h"

namespace {

using ChartEventsTest = ControlTest;

// What a user's mouse handler found when it ran.
struct TSeen {
    std::string Kind;
    int X = 0;
    int Y = 0;
    // True when the controller already held this event's point, and the matching button state for
    // a press or release, at the time the user's handler ran.
    bool ControllerHasPoint = false;
};

} // namespace

TEST_F(ChartEventsTest, ControllerHearsTheChartRectangleFirstAndTheUserHearsEverything) {
    std::vector<TSeen> seen;
    Chart.OnMouseDown = TMouseEvent::FromCallable([&](TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        EXPECT_EQ(Sender, &Chart);
        EXPECT_EQ(Button, Qt::LeftButton);
        // The button state is checked as well as the point, so a press counts only if the
        // controller has really taken it.
        const TPoint down = Controller().DownPoint();
        seen.push_back({"down", X, Y, Controller().MouseIsDown() && down.X == X && down.Y == Y});
    });
    Chart.OnMouseMove = TMouseMoveEvent::FromCallable([&](TObject*, Qt::KeyboardModifiers, int X, int Y) {
        const TPoint at = Controller().CurrentPoint();
        seen.push_back({"move", X, Y, at.X == X && at.Y == Y});
    });
    Chart.OnMouseUp = TMouseEvent::FromCallable([&](TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
        const TPoint at = Controller().CurrentPoint();
        // For a release the controller must already consider the button up, not merely know the
        // point.
        seen.push_back({"up", X, Y, !Controller().MouseIsDown() && at.X == X && at.Y == Y});
    });
    // The header is the top 34 pixels: outside the chart rectangle.
    Move(101, 10);
    // Unlike the move before it, this one lies inside the chart rectangle, so the controller is
    // expected to have its point.
    Move(102, 200);
    Press(103, 10);
    // A release reaches the controller even over the header, where a move or press does not. That
    // is why "up" at 104, 12 expects true although the "down" before it expects false.
    Release(104, 12);
    Press(105, 200);
    Release(105, 200);

    const std::vector<std::tuple<std::string, int, int, bool>> expected = {
        {"move", 101, 10, false}, {"move", 102, 200, true}, {"down", 103, 10, false},
        {"up", 104, 12, true},    {"down", 105, 200, true}, {"up", 105, 200, true},
    };
    // Stops here on a missing or extra event, since the loop indexes seen by the length of
    // expected.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [kind, x, y, controller] = expected[i];
        EXPECT_EQ(seen[i].Kind, kind);
        EXPECT_EQ(seen[i].X, x);
        EXPECT_EQ(seen[i].Y, y);
        EXPECT_EQ(seen[i].ControllerHasPoint, controller);
    }
}

TEST_F(ChartEventsTest, UserHandlersSeeTheEditAlreadyMade) {
    TGtTask* t = Task(Mon(8), 8);
    Paint();
    TGtTask* selectedAtPress = nullptr;
    std::string startAtRelease;
    Chart.OnMouseDown = TMouseEvent::FromCallable(
        [&](TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { selectedAtPress = Chart.Selected(); });
    Chart.OnMouseUp = TMouseEvent::FromCallable(
        [&](TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { startAtRelease = Stamp(t->StartTime()); });
    // The press at x 12 falls on the task's bar and so selects it. The drag then carries the bar
    // 56 pixels to the right.
    Drag(QPoint(12, BarY(0)), QPoint(12 + 56, BarY(0)));
    EXPECT_EQ(selectedAtPress, t);
    EXPECT_NE(startAtRelease, Stamp(Mon(8))) << "the move was applied before the user's release handler";
    // The check before this one shows that the start had changed when the handler ran. This one
    // shows that nothing changed it again afterwards.
    EXPECT_EQ(startAtRelease, Stamp(t->StartTime()));
}

namespace {

// The chart in a window beside an edit, as a form holds it, with a window shortcut on Escape.
class ChartKeysTest : public ::testing::Test {
protected:
    // Builds the window with a fixed clock and timeline start, so that nothing depends on today's
    // date. A failed ASSERT in here makes googletest skip the test body, so no test runs without
    // the chart having focus.
    void SetUp() override {
        Model.SetDefaultCalendar(&Calendar);
        // The window is the chart's parent and deletes it, as it does the edit, the layout and the
        // action, so the fixture keeps plain pointers.
        Chart = new TkwGantt(nullptr, &Window);
        Chart->SetClock([] { return Mon(0); });
        Chart->SetModel(&Model);
        Chart->SetDefaultCalendar(&Calendar);
        Chart->Timeline()->SetStartDate(Mon(0));
        Next = new QLineEdit(&Window);
        auto* layout = new QHBoxLayout(&Window);
        layout->addWidget(Chart, 1);
        layout->addWidget(Next);
        auto* escape = new QAction(&Window);
        escape->setShortcut(QKeySequence(Qt::Key_Escape));
        QObject::connect(escape, &QAction::triggered, [this] { ++WindowEscapes; });
        Window.addAction(escape);
        Chart->OnKeyDown = TKeyEvent::FromCallable([this](TObject* Sender, int Key, Qt::KeyboardModifiers) {
            EXPECT_EQ(Sender, Chart);
            // The modifiers arrive as keys of their own.
            if (Key == Qt::Key_Shift || Key == Qt::Key_Control)
                return;
            Keys.push_back(Key);
            // Keeps the controller's state as it was when the user's handler ran, which the Escape
            // test compares with the state after the key.
            StateAtKey = Chart->Controller()->State();
        });
        Window.resize(900, 300);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Chart->setFocus();
        ASSERT_TRUE(Chart->hasFocus());
    }

    // Unbinds the model while the chart and model are both still alive.
    void TearDown() override { Chart->SetModel(nullptr); }

    TGtCalendar Calendar;
    TGtSimpleModel Model;
    // Declared after the calendar and model, so it is destroyed before them and takes the chart
    // with it while they still exist.
    QWidget Window;
    TkwGantt* Chart = nullptr;
    QLineEdit* Next = nullptr;
    int WindowEscapes = 0;
    std::vector<int> Keys;
    TGtActionState StateAtKey = asNone;
};

} // namespace

TEST_F(ChartKeysTest, TabStaysInTheChartAndCtrlTabLeavesIt) {
    QTest::keyClick(Chart, Qt::Key_Tab);
    EXPECT_TRUE(Chart->hasFocus());
    // Qt reports Shift+Tab as Key_Backtab, so this is the backward step.
    QTest::keyClick(Chart, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Chart->hasFocus());
    QTest::keyClick(Chart, Qt::Key_Left);
    EXPECT_TRUE(Chart->hasFocus());
    // All three keys reached the user's handler as well as staying in the chart. The Shift press
    // that came with Backtab is filtered out by the handler, so it does not appear.
    EXPECT_EQ(Keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Left}));

    QTest::keyClick(Chart, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(Next->hasFocus()) << "Ctrl+Tab moves on to the next control";
    Chart->setFocus();
    QTest::keyClick(Chart, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Next->hasFocus()) << "Ctrl+Shift+Tab moves back, round to the edit";
}

TEST_F(ChartKeysTest, EscapeCancelsTheGestureBeforeTheWindowOrTheUserSeesIt) {
    // Drawing a new task below the rows.
    QTest::mousePress(Chart, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    QTest::mouseMove(Chart, QPoint(101, 200));
    QTest::mouseMove(Chart, QPoint(160, 200));
    // Makes sure a gesture is really under way, as otherwise Escape would have nothing to cancel
    // and the checks below would prove little.
    ASSERT_EQ(Chart->Controller()->State(), asNewTask);

    QTest::keyClick(Chart, Qt::Key_Escape);
    EXPECT_EQ(Chart->Controller()->State(), asNone);
    // StateAtKey starts out as asNone, so this check matters to the next one: it shows that the
    // handler did run and stored the state.
    EXPECT_EQ(Keys, std::vector<int>{Qt::Key_Escape});
    EXPECT_EQ(StateAtKey, asNone) << "the chart cancels first, the user's handler runs after";
    EXPECT_EQ(WindowEscapes, 0) << "the window's shortcut does not take the chart's Escape";

    // The button is still down after Escape, so the release arrives late and must not complete the
    // cancelled task.
    QTest::mouseRelease(Chart, Qt::LeftButton, Qt::NoModifier, QPoint(160, 200));
    EXPECT_EQ(Model.Count(), 0) << "the cancelled drawing creates nothing";

    Next->setFocus();
    // Sent to the edit, Escape does trigger the window's action. This shows that the count of 0
    // above came from the chart keeping the key, not from a shortcut that never fires.
    QTest::keyClick(Next, Qt::Key_Escape);
    EXPECT_EQ(WindowEscapes, 1) << "elsewhere in the window the shortcut works";
}

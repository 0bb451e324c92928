// Each mouse gesture on the chart is one named undo step, and undoing it gives back the
// model as it was before the press.
#include <functional>

#include <QSpinBox>

#include "ControlFixture.h"
#include "gantt/uRelationshipSet.h"

namespace {

// Everything of the model a gesture can change, one line per task and dependency.
std::string Print(TGtSimpleModel& Model) {
    std::string out;
    // Prints follow the model's index order, so a task that comes back at another place makes the
    // text differ too.
    for (int i = 0; i < Model.Count(); ++i) {
        TGtTask* t = Model.Tasks(i);
        out += std::to_string(t->ID()) + " " + t->Text() + " " + std::to_string(t->CompleteRate()) + "%";
        for (int s = 0; s < t->Durations()->Count(); ++s)
            out += " [" + Stamp(t->Durations()->Items(s)->StartTime()) + " " +
                   std::to_string(t->Durations()->Items(s)->Hours()) + "h]";
        out += "\n";
    }
    // Of a link just the two ends are printed. A changed lag or kind shows up here only through
    // the dates it moves, so the lag itself is checked through Interval().
    for (int i = 0; i < Model.Relationships()->Count(); ++i) {
        TGtRelationShip* r = Model.Relationships()->Items(i);
        out += r->Predecessor()->Text() + "->" + r->Successor()->Text() + "\n";
    }
    return out;
}

class UndoGestures : public ControlTest {
protected:
    // The base fixture sets up first, then undo is enabled on its model. Stack is borrowed from
    // the model and never deleted here.
    void SetUp() override {
        ControlTest::SetUp();
        Stack = Model.EnableUndo();
    }
    TGtUndoStack* Stack = nullptr;
};

TEST_F(UndoGestures, EachGestureIsOneNamedStepThatUndoesAndRedoes) {
    struct Case {
        const char* Name;
        // The lambdas capture the fixture, so a plain function pointer could not hold them.
        std::function<void()> Gesture;
    };
    // "Dig" Mon 08:00, 16 hours: x 9 .. 46, row 0; "Fill" Wednesday 08:00 in row 1, after it.
    const Case cases[] = {
        {"Move \"Dig\"", [this] { Drag({12, BarY(0)}, {68, BarY(0)}); }},
        {"Resize \"Dig\"", [this] { Drag({44, BarY(0)}, {80, BarY(0)}); }},
        {"Link", [this] {
             // The release point lies on the bar of "Fill": 9 pixels for 8 hours make 27 a day, so
             // Wednesday 08:00 is at 2 * 27 + 9 = 63, and 66 is just inside.
             Press(12, BarY(0));
             Move(12, BarY(0) + 1);
             Move(66, BarY(1));
             Release(66, BarY(1));
         }},
        {"Set Completion \"Dig\"", [this] { Drag({10, 58}, {20, 58}); }},
        {"New Task", [this] { Drag({100, 150}, {150, 150}); }},
        {"Split \"Dig\"", [this] {
             Chart.StartBlast();
             Move(30, BarY(0));
             Press(30, BarY(0));
             Release(30, BarY(0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one model and one stack. Clearing the stack after the two tasks are
        // added keeps that set-up from counting as a step.
        Model.Clear();
        Task(Mon(8), 16, "Dig");
        Task(Mon(8, 2), 8, "Fill");
        Stack->Clear();
        Paint();
        const std::string before = Print(Model);
        c.Gesture();
        const std::string after = Print(Model);
        // A gesture that missed its target would let the undo check below pass for nothing, so the
        // test stops here.
        ASSERT_NE(after, before);
        EXPECT_EQ(Stack->Count(), 1u);
        EXPECT_EQ(Stack->UndoName(), c.Name);
        Stack->Undo();
        EXPECT_EQ(Print(Model), before);
        Stack->Redo();
        EXPECT_EQ(Print(Model), after);
        Paint();
    }
}

TEST_F(UndoGestures, AGestureThatChangesNothingLeavesNoStep) {
    Task(Mon(8), 16, "Dig");
    Stack->Clear();
    Paint();
    // A link released over empty space, and a press without a move.
    Drag({12, BarY(0)}, {12, BarY(3)});
    // The stack is not cleared between the two gestures, so the final count of 0 covers both.
    Press(12, BarY(0));
    Release(12, BarY(0));
    EXPECT_EQ(Stack->Count(), 0u);
}

TEST_F(UndoGestures, TheDependencyDialogsEditsAreSteps) {
    TGtTask* a = Task(Mon(8), 16, "Dig");
    TGtTask* b = Task(Mon(8, 2), 8, "Fill");
    bool joined = false;
    TGtRelationShip* r = Model.JoinRelationship(a, b, joined, ndFS);
    // Drops the steps of the set-up, so that the two Undo() calls below lead back exactly to the
    // print taken next.
    Stack->Clear();
    const std::string before = Print(Model);
    {
        TfmRelationshipSet dialog(&Chart);
        dialog.SetGantt(&Chart);
        dialog.LoadRelationship(r);
        dialog.UpDown1()->setValue(12);
        dialog.btnSetClick();
    }
    EXPECT_EQ(Stack->UndoName(), "Edit Dependency");
    EXPECT_EQ(r->Interval(), 12);
    const std::string lagged = Print(Model);
    EXPECT_NE(lagged, before) << "the lag pushed the successor";
    {
        TfmRelationshipSet dialog(&Chart);
        dialog.SetGantt(&Chart);
        dialog.LoadRelationship(r);
        dialog.btnDeleteClick();
    }
    EXPECT_EQ(Stack->UndoName(), "Delete Dependency");
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    Stack->Undo();
    ASSERT_EQ(Model.Relationships()->Count(), 1);
    // Undo has to put back the same object, not a copy: r is read again here after its link was
    // deleted.
    EXPECT_EQ(Model.Relationships()->Items(0), r);
    EXPECT_EQ(r->Interval(), 12);
    Stack->Undo();
    EXPECT_EQ(r->Interval(), 0);
    EXPECT_EQ(Print(Model), before);
}

} // namespace

// The undo stack's bookkeeping: steps and their names, the clean state, what is and is not
// a step, and the exact state of the tree after undo and redo.
#include <functional>

#include "ModelFixture.h"

namespace {

// Each test starts with undo enabled on a new fixture. Stack is obtained from the model and not
// deleted here. The selection lives in the fixture, and the stack reads and writes it through the
// two callbacks.
class UndoTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        Stack = Model.EnableUndo();
        Stack->OnChange = [this] { ++Changes; };
        Stack->GetSelection = [this] { return Selected; };
        Stack->SetSelection = [this](TGtTask* T) { Selected = T; };
    }

    // The step is open for as long as the local object lives, so Edit must run before the scope
    // ends. The object needs its name: an unnamed temporary would be destroyed before Edit is
    // called.
    void Step(const std::string& Name, const std::function<void()>& Edit) {
        TGtUndoStep step(&Model, Name);
        Edit();
    }

    TGtUndoStack* Stack = nullptr;
    TGtTask* Selected = nullptr;
    int Changes = 0;
};

TEST_F(UndoTest, StepsCarryTheirNamesAndFollowUndoAndRedo) {
    TGtTask* a = Task(Jan(1, 8), 4);
    // Starts the history after the set-up, so the names and counts below come from the test's own
    // steps.
    Stack->Clear();
    EXPECT_FALSE(Stack->CanUndo());
    EXPECT_EQ(Stack->UndoName(), "");
    Step("Rename", [&] { a->SetText("Alpha"); });
    Step("Move", [&] { a->MoveTo(Jan(3, 8)); });
    EXPECT_EQ(Stack->UndoName(), "Move");
    Stack->Undo();
    // Undo takes the top step over to the redo side: Rename is next to undo while Move waits to be
    // redone.
    EXPECT_EQ(Stack->UndoName(), "Rename");
    EXPECT_EQ(Stack->RedoName(), "Move");
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(1, 8)));
    Stack->Undo();
    EXPECT_EQ(a->Text(), "Task1");
    EXPECT_FALSE(Stack->CanUndo());
    Stack->Redo();
    Stack->Redo();
    EXPECT_EQ(a->Text(), "Alpha");
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(3, 8)));
    EXPECT_FALSE(Stack->CanRedo());
}

TEST_F(UndoTest, NestedStepsAreOneAndStepsThatChangeNothingLeaveNoTrace) {
    TGtTask* a = Task(Jan(1, 8), 4);
    Stack->Clear();
    Step("Outer", [&] {
        a->SetText("x");
        Step("Inner", [&] { a->SetCompleteRate(50); });
    });
    // The inner step joins the open one, so one entry remains and it carries the outer name.
    EXPECT_EQ(Stack->Count(), 1u);
    EXPECT_EQ(Stack->UndoName(), "Outer");
    // Setting an equal text is still reported to observers, but it leaves the state as it was and
    // therefore must not add a step.
    Step("Same name", [&] { a->SetText("x"); });
    Step("Nothing", [] {});
    EXPECT_EQ(Stack->Count(), 1u);
    // A change made and taken back within one step is no step either.
    Step("Back and forth", [&] {
        a->SetText("y");
        a->SetText("x");
    });
    EXPECT_EQ(Stack->Count(), 1u);
}

TEST_F(UndoTest, CleanStateFollowsTheStack) {
    TGtTask* a = Task(Jan(1, 8), 4);
    Stack->Clear();
    EXPECT_TRUE(Stack->IsClean());
    Step("Rename", [&] { a->SetText("A"); });
    EXPECT_FALSE(Stack->IsClean());
    Stack->SetClean(); // saved
    Step("Rename", [&] { a->SetText("B"); });
    EXPECT_FALSE(Stack->IsClean());
    Stack->Undo();
    EXPECT_TRUE(Stack->IsClean());
    Stack->Undo();
    EXPECT_FALSE(Stack->IsClean());
    Stack->Redo();
    EXPECT_TRUE(Stack->IsClean());
    // Undoing past the save and editing anew leaves the saved state out of reach.
    Stack->Undo();
    // The texts so far were Task1, then A, which was marked clean, then B. Two undos in all lead
    // back to Task1, and the new step replaces the redo path that led to A.
    Step("Rename", [&] { a->SetText("C"); });
    EXPECT_FALSE(Stack->IsClean());
    // This returns to Task1, which is not the saved state, so the stack stays unclean even with
    // nothing left to undo.
    Stack->Undo();
    EXPECT_FALSE(Stack->IsClean());
    EXPECT_EQ(Stack->RedoName(), "Rename");
}

TEST_F(UndoTest, AnEditOutsideAStepEndsTheHistoryButExpandingDoesNot) {
    TGtTask* a = Task(Jan(1, 8), 4);
    TGtTask* child = Model.AddChildTask(a);
    Stack->Clear();
    Step("Rename", [&] { child->SetText("c"); });
    // Made outside a step, yet it neither ends the history nor is taken back by the undo below.
    a->SetExpanded(false);
    EXPECT_TRUE(Stack->CanUndo());
    Stack->Undo();
    EXPECT_FALSE(a->Expanded()); // the later collapse stays
    Stack->Redo();
    // A change of content outside a step empties the history, since the recorded steps no longer
    // fit the state. The clean state is lost with it.
    a->SetText("outside");
    EXPECT_FALSE(Stack->CanUndo());
    EXPECT_FALSE(Stack->IsClean());
}

TEST_F(UndoTest, TheOldestStepsGoBeyondTheLimit) {
    TGtTask* a = Task(Jan(1, 8), 4);
    Stack->Clear();
    // Five steps set n0 to n4 and the limit keeps the last three. Undoing those goes from n4 over
    // n3 and n2 to n1, the text before the oldest step kept.
    Stack->SetLimit(3);
    for (int i = 0; i < 5; ++i)
        Step("Rename", [&] { a->SetText("n" + std::to_string(i)); });
    EXPECT_EQ(Stack->Count(), 3u);
    while (Stack->CanUndo())
        Stack->Undo();
    EXPECT_EQ(a->Text(), "n1");
    EXPECT_FALSE(Stack->IsClean()); // the saved state was dropped with the oldest steps
}

TEST_F(UndoTest, DeletingAndUndoingRestoresTheSameTasksIdsOrderAndLinks) {
    TGtTask* a = Task(Jan(1, 8), 4);
    TGtTask* b = Task(Jan(1, 8), 4);
    TGtTask* c = Task(Jan(1, 8), 4);
    TGtTask* b1 = Model.AddChildTask(b);
    TGtTask* b2 = Model.AddChildTask(b);
    TGtRelationShip* ab = Link(a, b1);
    TGtRelationShip* b2c = Link(b2, c, ndSS, 2);
    TGtRelationShip* ac = Link(a, c, ndFF);
    Stack->Clear();
    Selected = b;
    Step("Delete", [&] {
        // This takes three links' worth of context: b goes with both children, and the links ab
        // and b2c go with them, leaving ac as the only link.
        Model.DeleteTask(b);
        // Changed inside the step, so that the empty selection belongs to the state after it; the
        // redo below brings it back.
        Selected = nullptr;
    });
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_EQ(Model.Relationships()->Count(), 1);
    Stack->Undo();
    ASSERT_EQ(Model.Count(), 3);
    // Pointers are compared, not contents: undo must bring back the same objects, so that pointers
    // held from before the deletion are good again.
    EXPECT_EQ(Model.Tasks(1), b);
    EXPECT_EQ(Model.Next(a), b);
    EXPECT_EQ(Model.Next(b), c);
    ASSERT_EQ(b->ChildCount(), 2);
    EXPECT_EQ(b->Child(0), b1);
    EXPECT_EQ(b->Child(1), b2);
    EXPECT_EQ(Model.FindTaskByID(4), b1);
    EXPECT_EQ(Selected, b);
    ASSERT_EQ(Model.Relationships()->Count(), 3);
    // The links return to their old indexes, not to the end of the list, and the lists by task
    // below keep their order as well.
    EXPECT_EQ(Model.Relationships()->Items(0), ab);
    EXPECT_EQ(Model.Relationships()->Items(1), b2c);
    EXPECT_EQ(Model.Relationships()->Items(2), ac);
    EXPECT_EQ(Model.GetRelationshipsFrom(a), (TGtRelationshipDynArray{ab, ac}));
    EXPECT_EQ(Model.GetRelationshipsTo(c), (TGtRelationshipDynArray{b2c, ac}));
    EXPECT_EQ(b2c->Interval(), 2);
    Stack->Redo();
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_EQ(Selected, nullptr);
    EXPECT_FALSE(Model.ContainsTask(b1));
    EXPECT_EQ(Model.FindTaskByID(4), nullptr);
    // The next task gets the id it would have got without the undo.
    Stack->Undo();
    // Five tasks used the IDs 1 to 5. Undoing an addition also takes back the numbering, so the
    // second attempt gets 6 again.
    Step("New Task", [&] { EXPECT_EQ(Model.AddTask()->ID(), 6); });
    Stack->Undo();
    Step("New Task", [&] { EXPECT_EQ(Model.AddTask()->ID(), 6); });
}

TEST_F(UndoTest, ClearAllComesBackWholeAndNumberingFollows) {
    for (int i = 0; i < 50; ++i)
        Model.AddChildTask(i % 5 ? Model.Last() : nullptr)->SetText("t" + std::to_string(i));
    Stack->Clear();
    Step("Clear All Tasks", [&] { Model.Clear(); });
    EXPECT_EQ(Model.Count(), 0);
    Stack->Undo();
    // Every fifth task is at the top level and the other 40 are children. Count covers the top
    // level, hence 10 and not 50.
    EXPECT_EQ(Model.Count(), 10);
    EXPECT_EQ(Model.FindTaskByID(50)->Text(), "t49");
    EXPECT_EQ(Model.AddTask()->ID(), 51);
    EXPECT_FALSE(Stack->CanRedo()); // that addition was no step: history ends
}

TEST_F(UndoTest, UndoRestoresTheStateWithoutSchedulingAndTellsTheObserversOnce) {
    TGtTask* a = Task(Jan(1, 8), 4);
    TGtTask* b = Task(Jan(1, 8), 4);
    Link(a, b); // b now follows a
    Stack->Clear();
    const std::string before = Stamp(b->StartTime());
    Step("Move", [&] { a->MoveTo(Jan(8, 8)); });
    EXPECT_NE(Stamp(b->StartTime()), before);
    Log.clear();
    Stack->Undo();
    EXPECT_EQ(Stamp(b->StartTime()), before);
    EXPECT_EQ(Stamp(a->StartTime()), Stamp(Jan(1, 8)));
    // The whole log is compared, so a single further entry, such as a change reported for one of
    // the tasks, would fail the test.
    EXPECT_EQ(Log, (std::vector<std::string>{"kind2"}));
}

} // namespace

namespace {

// Whether any task of the tree holds a baseline, through a task given one, its deletion and
// the undo that brings it back.
TEST_F(UndoTest, AProjectKnowsWhetherAnyTaskOfItsTreeHoldsABaseline) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(a);
    EXPECT_FALSE(Model.HasBaselines());
    const TGtBaseline base{Jan(1, 8), Jan(1, 12), 4};
    b->SetBaseline(&base);
    EXPECT_TRUE(Model.HasBaselines());
    Stack->Clear();
    Step("Delete", [&] { Model.DeleteTask(b); });
    EXPECT_FALSE(Model.HasBaselines());
    Stack->Undo();
    EXPECT_TRUE(Model.HasBaselines());
    // The pointer can be used again because undo restored the same object; a null baseline removes
    // the one it held.
    b->SetBaseline(nullptr);
    EXPECT_FALSE(Model.HasBaselines());
}

TEST_F(UndoTest, SettingAndClearingBaselinesAreSteps) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 4);
    Stack->Clear();
    Step("Set Baseline", [&] { Model.SetBaselines(); });
    ASSERT_NE(b->Baseline(), nullptr);
    Step("Move", [&] { b->MoveTo(Jan(3, 8)); });
    Step("Clear Baseline", [&] { Model.ClearBaselines(); });
    EXPECT_FALSE(Model.HasBaselines());
    Stack->Undo();
    ASSERT_NE(b->Baseline(), nullptr);
    // The baseline keeps the dates from when it was set: 2 January, 8:00 to 12:00, although b has
    // since moved to the 3rd.
    EXPECT_EQ(*b->Baseline(), (TGtBaseline{Jan(2, 8), Jan(2, 12), 4}));
    Stack->Undo();
    // These two take back Move and then Set Baseline, so a single redo afterwards sets the
    // baselines again without the move.
    Stack->Undo();
    EXPECT_FALSE(Model.HasBaselines());
    EXPECT_EQ(a->Baseline(), nullptr);
    Stack->Redo();
    ASSERT_NE(a->Baseline(), nullptr);
    EXPECT_EQ(*a->Baseline(), (TGtBaseline{Jan(1, 8), Jan(1, 17), 8}));
}

} // namespace

// Edits of the tree by position: a new task at a place, indent, outdent, and shifting a subtree.
#include "ModelFixture.h"

#include <algorithm>
#include <functional>

namespace {

// Lists one level only, in sibling order: the top level for a null Parent, otherwise the direct
// children. Grandchildren are not visited.
std::vector<int> Ids(TGtCustomModel& M, TGtTask* Parent) {
    std::vector<int> out;
    for (TGtTask* t = Parent ? M.FirstChild(Parent) : M.First(); t; t = Parent ? M.NextChild(Parent, t) : M.Next(t))
        out.push_back(t->ID());
    return out;
}

class TreeEditTest : public ModelTest {
protected:
    // The base set-up comes first, since Reset already works on the model.
    void SetUp() override {
        ModelTest::SetUp();
        Reset();
    }
    // 1, 2 (with children 3, 4), 5, in a model counting from 1 again.
    void Reset() {
        // Clearing also restarts the numbering, which is why the tests can name tasks by ID and
        // expect 6 for the next one added.
        Model.Clear();
        A = Task(Jan(1, 8), 8);
        B = Task(Jan(2, 8), 8);
        C = Model.AddChildTask(B);
        D = Model.AddChildTask(B);
        E = Task(Jan(4, 8), 8);
        // Cleared last, so that building the tree does not show up in the counts of a test.
        Log.clear();
    }
    // Valid for the current tree only: Reset assigns all five anew, so a pointer copied before it
    // must not be used after it.
    TGtTask *A, *B, *C, *D, *E;
};

TEST_F(TreeEditTest, InsertNewTaskPlacesItAndNotifiesOnce) {
    struct Case {
        int Parent; // index into the tasks, -1 for the top level
        int Index;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {-1, 1, {1, 6, 2, 5}},
        {-1, 0, {6, 1, 2, 5}},
        {-1, 99, {1, 2, 5, 6}}, // clamped to the end
        {1, 1, {3, 6, 4}},
    };
    for (const Case& c : cases) {
        Reset();
        // Only the sign of the case's Parent is read; a value that is not negative selects B.
        TGtTask* parent = c.Parent < 0 ? nullptr : B;
        TGtTask* t = Model.InsertNewTask(parent, c.Index, Jan(3, 10), 8);
        EXPECT_EQ(Ids(Model, parent), c.Expected);
        // The position of 6 in the expected list is the index the task must report. For the
        // requested index 99 that is 3, the place after the three existing top-level tasks.
        EXPECT_EQ(Model.IndexOfTask(t), std::find(c.Expected.begin(), c.Expected.end(), 6) - c.Expected.begin());
        EXPECT_EQ(Stamp(t->StartTime()), Stamp(Jan(3, 10)));
        EXPECT_EQ(t->TotalHours(), 8);
        EXPECT_EQ(Count("kind1"), 1);
        EXPECT_EQ(Count("kind4"), 0) << "one notification for the whole insertion";
        EXPECT_EQ(Count("added:Task6"), 1);
        // The later siblings keep answering their places.
        const std::vector<int> ids = Ids(Model, parent);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(Model.IndexOfTask(Model.FindTaskByID(ids[i])), static_cast<int>(i));
    }
}

TEST_F(TreeEditTest, InsertedChildGrowsItsParent) {
    const TDateTime before = B->FinishTime();
    TGtTask* t = Model.InsertNewTask(B, 0, Jan(5, 8), 8);
    EXPECT_EQ(t->Parent(), B);
    // B first ends on 2 January. The child starts on the 5th, so B has to stretch until both
    // finish together.
    EXPECT_GT(B->FinishTime(), before);
    EXPECT_EQ(Stamp(B->FinishTime()), Stamp(t->FinishTime()));
}

TEST_F(TreeEditTest, IndentMakesTheLastChildOfThePreviousSibling) {
    // The sibling before E is B, which already holds 3 and 4, so 5 is placed behind them.
    EXPECT_TRUE(Model.IndentTask(E));
    EXPECT_EQ(E->Parent(), B);
    EXPECT_EQ(Ids(Model, B), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Ids(Model, nullptr), (std::vector<int>{1, 2}));
    EXPECT_GE(B->FinishTime(), E->FinishTime()) << "the new parent grows over its child";
    EXPECT_EQ(Count("kind4"), 1) << "observers hear of an indent once";
    // A collapsed new parent opens, so that the task stays in view.
    B->SetExpanded(false);
    EXPECT_TRUE(Model.IndentTask(B));
    EXPECT_EQ(B->Parent(), A);
    EXPECT_TRUE(A->Expanded());
}

TEST_F(TreeEditTest, OutdentKeepsTheFollowingSiblingsWithTheOldParent) {
    TGtTask* F = Model.AddChildTask(B); // 3, 4, 6 under 2
    EXPECT_TRUE(Model.OutdentTask(D));
    EXPECT_EQ(D->Parent(), nullptr);
    // D lands directly behind its old parent, between 2 and 5, and not at the end of the level.
    EXPECT_EQ(Ids(Model, nullptr), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(Ids(Model, B), (std::vector<int>{3, 6}));
    EXPECT_EQ(F->Parent(), B);
    // Indent takes back an outdent of the last child.
    EXPECT_TRUE(Model.OutdentTask(F));
    // F also goes directly behind 2 and so ahead of 4, which left earlier. That makes 2 its
    // previous sibling again, and the indent below returns it to the end of B's children.
    EXPECT_EQ(Ids(Model, nullptr), (std::vector<int>{1, 2, 6, 4, 5}));
    EXPECT_TRUE(Model.IndentTask(F));
    EXPECT_EQ(Ids(Model, B), (std::vector<int>{3, 6}));
}

TEST_F(TreeEditTest, RefusedIndentsAndOutdentsChangeNothing) {
    // X -> E links E's new parent with E; C -> A ... A would become the parent of B, reachable from C.
    struct Case {
        // Arrange adds the links that make the edit illegal, Edit tries it and passes on the
        // reason, and Says is a part of the reason to look for.
        const char* Name;
        std::function<void()> Arrange;
        std::function<bool(std::string&)> Edit;
        const char* Says;
    };
    // The lambdas reach the tasks through the fixture, so they see the tree of the latest Reset.
    // In the case with the descent, C leads to E and E to A; B under A would also put C under A,
    // closing a circle although no link joins C and A directly.
    const Case cases[] = {
        {"first of its level", [] {}, [&](std::string& W) { return Model.IndentTask(A, &W); }, "first of its level"},
        {"first child", [] {}, [&](std::string& W) { return Model.IndentTask(C, &W); }, "first of its level"},
        {"linked to the new parent", [&] { Link(B, E); }, [&](std::string& W) { return Model.IndentTask(E, &W); },
         "would become its ancestor"},
        {"child linked to the new grandparent", [&] { Link(C, A, ndSS); }, [&](std::string& W) { return Model.IndentTask(B, &W); },
         "would become its ancestor"},
        {"new parent follows from the task", [&] { Link(B, E); Link(E, A, ndSS); },
         [&](std::string& W) { return Model.IndentTask(E, &W); }, "would become its ancestor"},
        {"cycle through the descent", [&] { Link(C, E); Link(E, A, ndSS); },
         [&](std::string& W) { return Model.IndentTask(B, &W); }, "cycle"},
        {"top level outdent", [] {}, [&](std::string& W) { return Model.OutdentTask(A, &W); }, "top level"},
    };
    for (const Case& c : cases) {
        Reset();
        c.Arrange();
        // Both levels are recorded after Arrange, and Log is emptied after it too, so the checks
        // below measure the refused edit alone.
        const std::vector<int> top = Ids(Model, nullptr), under = Ids(Model, B);
        Log.clear();
        std::string why;
        EXPECT_FALSE(c.Edit(why)) << c.Name;
        EXPECT_NE(why.find(c.Says), std::string::npos) << c.Name << ": " << why;
        EXPECT_EQ(Ids(Model, nullptr), top) << c.Name;
        EXPECT_EQ(Ids(Model, B), under) << c.Name;
        EXPECT_TRUE(Log.empty()) << c.Name;
    }
}

TEST_F(TreeEditTest, MoveSubtreeShiftsEveryTaskByOneAmount) {
    // C starts together with B and D one day later. The different starts show that the move adds
    // the same seven days to each and does not set them all to the target time.
    C->Durations()->First()->SetStartAndHours(4, Jan(2, 8));
    D->Durations()->First()->SetStartAndHours(4, Jan(3, 8));
    Log.clear();
    Model.MoveSubtreeTo(B, Jan(9, 8)); // one week later
    EXPECT_EQ(Stamp(B->StartTime()), Stamp(Jan(9, 8)));
    EXPECT_EQ(Stamp(C->StartTime()), Stamp(Jan(9, 8)));
    EXPECT_EQ(Stamp(D->StartTime()), Stamp(Jan(10, 8)));
    EXPECT_EQ(C->TotalHours(), 4);
    EXPECT_EQ(Count("kind4"), 1);
    // Into a weekend: the task snaps into working time (Monday 8:00).
    Model.MoveSubtreeTo(A, Jan(6, 10));
    EXPECT_EQ(Stamp(A->StartTime()), Stamp(Jan(8, 8)));
    EXPECT_EQ(A->TotalHours(), 8);
}

} // namespace

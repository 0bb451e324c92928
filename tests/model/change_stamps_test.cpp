// The model's two change stamps, and its operations: one notification per user edit.
#include <functional>
#include <stdexcept>

#include "tests/model/ModelFixture.h"

namespace {

// Checks how the model reports edits: which of its two stamps moves, how often observers are
// notified and what the returned TGtChange says. The fixture links A to B, gives A a child and
// ends with an empty log, because Link clears it last. Tests that count notifications clear the
// log again just before the edit they measure. The table of single edits uses Plan instead, so
// that no case sees the stamps or tasks left by another.
class ChangeStamps : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        A = Task(Jan(1, 8), 8);
        B = Task(Jan(3, 8), 8);
        C = Model.AddChildTask(A);
        AB = Link(A, B);
    }
    TGtTask* A = nullptr;
    TGtTask* B = nullptr;
    TGtTask* C = nullptr;
    TGtRelationShip* AB = nullptr;
};

// Two tasks linked A -> B, A with a child C, on a fresh model per case.
struct Plan {
    // Comes before the model so that it is destroyed after it.
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    TGtTask* A;
    TGtTask* B;
    TGtTask* C;
    TGtRelationShip* AB;
    Plan() {
        Model.SetDefaultCalendar(&Calendar);
        A = Model.AddTask();
        A->Durations()->First()->SetStartAndHours(8, Jan(1, 8));
        B = Model.AddTask();
        B->Durations()->First()->SetStartAndHours(8, Jan(3, 8));
        C = Model.AddChildTask(A);
        bool joined = false;
        AB = Model.JoinRelationship(A, B, joined, ndFS);
    }
};

TEST(ModelStamps, EachEditAdvancesTheStampOfWhatItChanged) {
    struct Case {
        const char* Edit;
        std::function<void(Plan&)> Run;
        // Both flags are exact: false means that the stamp must stay put. Collapsing a parent
        // counts as structure, completion and lag count as dates, and a new text moves neither
        // stamp.
        bool Structure;
        bool Dates;
    };
    const Case cases[] = {
        {"add a task", [](Plan& p) { p.Model.AddTask(); }, true, false},
        {"delete a task", [](Plan& p) { p.Model.DeleteTask(p.B); }, true, false},
        {"re-parent a task", [](Plan& p) { p.B->SetParent(p.A); }, true, false},
        {"collapse a parent", [](Plan& p) { p.A->SetExpanded(false); }, true, false},
        {"change an id", [](Plan& p) { p.B->SetID(40); }, true, false},
        {"add a dependency", [](Plan& p) { bool j = false; p.Model.JoinRelationship(p.C, p.B, j, ndSS); }, true, false},
        {"remove a dependency", [](Plan& p) { p.Model.DeleteRelationship(p.AB); }, true, false},
        {"move a segment", [](Plan& p) { p.B->Durations()->First()->SetStartAndHours(8, Jan(10, 8)); }, false, true},
        {"change hours", [](Plan& p) { p.B->Durations()->First()->SetHours(3); }, false, true},
        {"set completion", [](Plan& p) { p.B->SetCompleteRate(50); }, false, true},
        {"change a lag", [](Plan& p) { p.AB->SetInterval(4); }, false, true},
        {"change a kind", [](Plan& p) { p.AB->SetDependType(ndSS); }, false, true},
        {"change the calendar", [](Plan& p) { p.Calendar.Changed(); }, false, true},
        {"rename a task", [](Plan& p) { p.B->SetText("renamed"); }, false, false},
    };
    for (const Case& c : cases) {
        Plan p;
        // Taken after the plan is built, as building it advances the stamps too. Only the
        // difference matters, not the values.
        const auto structure = p.Model.StructureStamp();
        const auto dates = p.Model.DatesStamp();
        c.Run(p);
        EXPECT_EQ(p.Model.StructureStamp() != structure, c.Structure) << c.Edit;
        EXPECT_EQ(p.Model.DatesStamp() != dates, c.Dates) << c.Edit;
    }
}

TEST_F(ChangeStamps, AnOperationTellsObserversOnceAndReportsWhatChanged) {
    // The fourth task made on this model, after A, B and C, which is why its default text is
    // looked up as Task4 below.
    TGtTask* D = Task(Jan(5, 8), 8);
    Link(B, D);
    Log.clear();
    // Moving A pushes B and D: three tasks change, the observers hear of it once.
    TGtChange moved = Model.MoveSegment(A->Durations()->First(), Jan(4, 8));
    EXPECT_EQ(Count("kind4"), 1);
    // A task may be reported more than once while the dates settle, so these are lower bounds;
    // only the count for observers is exact.
    EXPECT_GE(Count("changed:Task2"), 1);
    EXPECT_GE(Count("changed:Task4"), 1);
    EXPECT_TRUE(moved.Dates);
    EXPECT_FALSE(moved.Structure);
    EXPECT_EQ(moved.Task, A);
    // A now starts on 4 January, so its successor B cannot stay on 3 January.
    EXPECT_GT(B->StartTime(), Jan(3, 8));

    Log.clear();
    TGtTask* seen = nullptr;
    TDateTime startWhenSeen = 0;
    // The callback keeps the start it saw, which lets the checks below tell whether it ran before
    // or after the period was set.
    TGtChange added = Model.AddTaskWithPeriod(Jan(8, 8), Jan(9, 12), [&](TGtTask* t) {
        seen = t;
        startWhenSeen = t->StartTime();
    });
    ASSERT_NE(added.Task, nullptr);
    EXPECT_EQ(seen, added.Task);
    EXPECT_NE(startWhenSeen, Jan(8, 8)); // the hook runs before the period is given
    EXPECT_EQ(Stamp(added.Task->StartTime()), Stamp(Jan(8, 8)));
    EXPECT_TRUE(added.Structure);
    EXPECT_TRUE(added.Dates);
    EXPECT_EQ(added.Kind, mcTaskAdded);
    // Together the two counts rule out a separate kind4 notification: adding the task and giving
    // it dates is reported as one addition.
    EXPECT_EQ(Count("kind1") + Count("kind4"), 1);
    EXPECT_EQ(Count("kind1"), 1);

    Log.clear();
    TGtChange linked = Model.LinkTasks(A, added.Task, ndFS);
    EXPECT_EQ(linked.Kind, mcRelationships);
    EXPECT_TRUE(linked.Structure);
    // Joining may also reschedule, but whichever kind is reported there must be a single
    // notification.
    EXPECT_EQ(Count("kind5") + Count("kind4"), 1);
    EXPECT_EQ(Model.LastChangeKind(), mcRelationships);
}

// The exception has to reach the caller and still close the operation. The second edit, made
// without the handler, then shows that the model works as usual: 8 completed hours of an 8-hour
// task give 100 percent and one notification.
TEST_F(ChangeStamps, AFailingHandlerEndsTheOperation) {
    Model.OnTaskChanged = TGtTaskNotify::FromCallable([](TObject*, TGtTask*) { throw std::runtime_error("handler"); });
    EXPECT_THROW(Model.SetCompletedHours(B, 4), std::runtime_error);
    EXPECT_FALSE(Model.InOperation());
    Model.OnTaskChanged = {};
    Log.clear();
    Model.SetCompletedHours(B, 8);
    EXPECT_EQ(B->CompleteRate(), 100);
    EXPECT_EQ(Count("kind4"), 1);
}

// Tries a segment of another model, a null segment and a task of another model. Each call must
// return a change without dates instead of throwing, and leave both stamps where they were.
TEST_F(ChangeStamps, OperationsOnSegmentsOfNoTaskOfTheModelDoNothing) {
    TGtSimpleModel other;
    TGtTask* foreign = other.AddTask();
    const auto structure = Model.StructureStamp();
    const auto dates = Model.DatesStamp();
    EXPECT_FALSE(Model.MoveSegment(foreign->Durations()->First(), Jan(9)).Dates);
    EXPECT_FALSE(Model.SetSegmentFinish(nullptr, Jan(9)).Dates);
    EXPECT_FALSE(Model.AddSegment(foreign, Jan(9), Jan(10)).Dates);
    EXPECT_EQ(Model.StructureStamp(), structure);
    EXPECT_EQ(Model.DatesStamp(), dates);
    // The log was empty after SetUp and the other model has no handlers here, so an entry could
    // only come from the three calls above.
    EXPECT_TRUE(Log.empty());
}

} // namespace

/*
 * Checks a task and its list of segments: defaults, completion rate, merging, milestones, moves
 * and visibility. The tests build tasks in the fixture's Model, edit them through their setters,
 * and read back periods, hours and the notifications gathered in Log. Several tests clear Log
 * after the setup, so that what it holds afterwards comes from the edit under test. Expected hours
 * are working hours, not clock hours: 8:00 to 15:00 counts as 6, because one hour around midday is
 * not worked.
 */
#include "ModelFixture.h"

namespace {

using Segments = std::vector<std::pair<TDateTime, TDateTime>>;

// Keeps the order of the list, so one comparison of the result checks the number, order and bounds
// of the segments. Hours are not part of it and need their own check.
Segments PeriodsOf(const TGtTask* T) {
    Segments s;
    for (int i = 0; i < T->Durations()->Count(); ++i)
        s.push_back({T->Durations()->Items(i)->StartTime(), T->Durations()->Items(i)->FinishTime()});
    return s;
}

class TaskTest : public ModelTest {};

TEST_F(TaskTest, NewTaskHasOneEmptySegmentAndDefaultText) {
    TGtTask* t = Model.AddTask();
    ASSERT_EQ(t->Durations()->Count(), 1);
    EXPECT_EQ(t->StartTime(), 0.0);
    EXPECT_EQ(t->FinishTime(), 0.0);
    EXPECT_EQ(t->TotalHours(), 0);
    // While no text has been set, the text is built from the current ID, so changing the ID
    // changes it too.
    t->SetID(12);
    EXPECT_EQ(t->Text(), "Task12");
    t->SetText("Design");
    EXPECT_EQ(t->Text(), "Design");
}

TEST_F(TaskTest, OwnerMustBeAModel) {
    TComponent other;
    // A plain try block is used because the message is compared as well as the type. An exception
    // of another type passes the handler and fails the test through the framework.
    try {
        TGtTask t(&other);
        FAIL() << "no exception";
    } catch (const EGtError& e) {
        EXPECT_STREQ(e.what(), "Owner is not inherits from TkwCustomTaskPool!");
    }
}

TEST_F(TaskTest, CompletionRateAndHours) {
    TGtTask* t = Task(Jan(1, 8), 10);
    t->SetCompleteRate(35);
    EXPECT_EQ(t->CompletedHours(), 3); // Trunc(3.5)
    Log.clear();
    t->SetCompleteRate(101);           // ignored, nothing reported
    EXPECT_EQ(t->CompleteRate(), 35);
    EXPECT_TRUE(Log.empty());
    t->SetCompleteRate(-5);            // no lower bound
    EXPECT_EQ(t->CompleteRate(), -5);

    TGtTask* nine = Task(Jan(2, 8), 9);
    // 7 of 9 hours is 77.78 percent; the rate is cut to 77, not rounded to 78.
    nine->SetCompletedHours(7);
    EXPECT_EQ(nine->CompleteRate(), 77);
}

TEST_F(TaskTest, CompletedHoursOfATaskWithoutHoursLeavesTheRate) {
    TGtTask* milestone = Task(Jan(1, 8), 0);
    milestone->SetCompleteRate(40);
    Log.clear();
    // With zero hours there is nothing to divide by, so the call must leave the rate at 40 and
    // report nothing.
    milestone->SetCompletedHours(3);
    EXPECT_EQ(milestone->CompleteRate(), 40);
    EXPECT_TRUE(Log.empty());
}

TEST_F(TaskTest, SetPeriodExchangesAReversedPairAndAlignsToTheCalendar) {
    TGtTask* t = Task(Jan(1, 8), 1);
    TGtDuration* d = t->Durations()->First();
    // Given backwards, the pair is stored as 10:00 to 15:00: five clock hours, of which 4 are
    // worked.
    d->SetPeriod(Jan(1, 15), Jan(1, 10));
    EXPECT_EQ(d->StartTime(), Jan(1, 10));
    EXPECT_EQ(d->FinishTime(), Jan(1, 15));
    EXPECT_EQ(d->Hours(), 4);
}

// Name becomes part of the test's name, so it must be unique and hold only letters and digits.
// Input is in the order of assignment, Expected in the order of time.
struct NormalizeCase {
    const char* Name;
    Segments Input;
    Segments Expected;
    int Hours;
};

// The fixture already derives from the framework's test class, so only the parameter interface is
// added; TestWithParam would bring in a second test base.
class NormalizeTest : public TaskTest, public ::testing::WithParamInterface<NormalizeCase> {};

TEST_P(NormalizeTest, SortsAndMerges) {
    const NormalizeCase& c = GetParam();
    TGtTask* t = Model.AddTask();
    TGtDurations* list = t->Durations();
    // Build the list quietly, then normalise through one reported change.
    for (size_t i = 1; i < c.Input.size(); ++i)
        list->Add();
    // The loop addresses segments by index up to the size of the input, so it relies on the list
    // not merging or sorting until the lambda has returned.
    list->ChangeIfMoved([&] {
        for (size_t i = 0; i < c.Input.size(); ++i)
            list->Items(static_cast<int>(i))->SetPeriod(c.Input[i].first, c.Input[i].second);
    });
    EXPECT_EQ(PeriodsOf(t), c.Expected);
    EXPECT_EQ(t->TotalHours(), c.Hours);
}

// Touching shows that a finish equal to the next start is enough to merge: 8 to 10 and 10 to 11
// become one segment of 3 hours. OutOfOrder merges nothing and only sorts, giving 2 + 1 + 2 = 5
// hours.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTest,
    ::testing::Values(
        NormalizeCase{"Overlapping", {{Jan(1, 8), Jan(1, 12)}, {Jan(1, 10), Jan(1, 15)}}, {{Jan(1, 8), Jan(1, 15)}}, 6},
        NormalizeCase{"Contained", {{Jan(1, 8), Jan(1, 16)}, {Jan(1, 9), Jan(1, 11)}}, {{Jan(1, 8), Jan(1, 16)}}, 7},
        NormalizeCase{"ContainingLater", {{Jan(1, 9), Jan(1, 11)}, {Jan(1, 8), Jan(1, 16)}}, {{Jan(1, 8), Jan(1, 16)}}, 7},
        NormalizeCase{"Identical", {{Jan(1, 8), Jan(1, 10)}, {Jan(1, 8), Jan(1, 10)}}, {{Jan(1, 8), Jan(1, 10)}}, 2},
        NormalizeCase{"Touching", {{Jan(1, 8), Jan(1, 10)}, {Jan(1, 10), Jan(1, 11)}}, {{Jan(1, 8), Jan(1, 11)}}, 3},
        NormalizeCase{"OutOfOrder",
                      {{Jan(2, 8), Jan(2, 10)}, {Jan(1, 8), Jan(1, 10)}, {Jan(1, 14), Jan(1, 15)}},
                      {{Jan(1, 8), Jan(1, 10)}, {Jan(1, 14), Jan(1, 15)}, {Jan(2, 8), Jan(2, 10)}}, 5}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TaskTest, CompletedAndCurrentSegments) {
    TGtTask* t = Task(Jan(1, 8), 4);
    TGtDuration* second = t->Durations()->Add();
    second->SetPeriod(Jan(2, 8), Jan(2, 12));
    TGtDuration* first = t->Durations()->First();
    ASSERT_EQ(t->Durations()->Count(), 2);
    struct Row {
        int Rate;
        TGtDuration* Completed;
        TGtDuration* Current;
    };
    // Two segments of 4 hours make 8. At 25 percent 2 hours are done, inside the first; at 50
    // percent exactly 4, which completes the first and makes the second current; at 100 percent no
    // segment is current.
    for (const Row& r : {Row{0, nullptr, first}, Row{25, nullptr, first}, Row{50, first, second},
                         Row{75, first, second}, Row{100, second, nullptr}}) {
        t->SetCompleteRate(r.Rate);
        EXPECT_EQ(t->LastCompletedDuration(), r.Completed) << r.Rate;
        EXPECT_EQ(t->CurrentDuration(), r.Current) << r.Rate;
    }
}

TEST_F(TaskTest, MilestoneKeepsOneSegmentOfNoHours) {
    TGtTask* t = Task(Jan(1, 8), 2);
    t->Durations()->Add()->SetPeriod(Jan(2, 8), Jan(2, 10));
    t->Durations()->Add()->SetPeriod(Jan(3, 8), Jan(3, 10));
    ASSERT_EQ(t->Durations()->Count(), 3);
    t->SetMilestone(true);
    EXPECT_EQ(t->Durations()->Count(), 1);
    EXPECT_EQ(t->TotalHours(), 0);
    // Leaving the milestone state gives the remaining segment one hour; the earlier total of 6
    // does not come back.
    t->SetMilestone(false);
    EXPECT_EQ(t->TotalHours(), 1);
}

TEST_F(TaskTest, MoveToShiftsEverySegmentAndReportsOnce) {
    TGtTask* t = Task(Jan(1, 8), 2);
    t->Durations()->Add()->SetPeriod(Jan(2, 14), Jan(2, 16));
    Log.clear();
    t->MoveTo(Jan(8, 8)); // the next Monday
    // Both segments move by seven days, so the gap between them and the 14:00 start of the second
    // are kept.
    EXPECT_EQ(PeriodsOf(t), (Segments{{Jan(8, 8), Jan(8, 10)}, {Jan(9, 14), Jan(9, 16)}}));
    EXPECT_EQ(Count("changed:" + t->Text()), 1);
}

TEST_F(TaskTest, SplitSegmentHoursAndNeighbours) {
    TGtTask* t = Task(Jan(1, 8), 2);
    TGtDuration* b = t->Durations()->Add();
    b->SetPeriod(Jan(2, 8), Jan(2, 11));
    TGtDuration* a = t->Durations()->First();
    EXPECT_EQ(a->HoursThrough(), 2);
    // The count runs from the start of the task through the segment itself: 2 + 3 = 5.
    EXPECT_EQ(b->HoursThrough(), 5);
    EXPECT_EQ(t->Durations()->Next(a), b);
    EXPECT_EQ(t->Durations()->Prior(a), nullptr);
    EXPECT_EQ(t->Durations()->Next(b), nullptr);
    t->Durations()->Delete(1);
    t->Durations()->Delete(0); // the last segment stays
    EXPECT_EQ(t->Durations()->Count(), 1);
}

TEST_F(TaskTest, VisibilityFollowsEveryAncestor) {
    TGtTask* top = Task(Jan(1, 8), 8);
    TGtTask* mid = Model.AddChildTask(top);
    TGtTask* leaf = Model.AddChildTask(mid);
    EXPECT_TRUE(leaf->IsVisible());
    top->SetExpanded(false);
    EXPECT_FALSE(leaf->IsVisible());
    // Collapsing the top hides the leaf without touching the flag of the task between them, so
    // visibility has to be worked out along the whole chain of parents.
    EXPECT_TRUE(mid->Expanded());
    EXPECT_TRUE(top->IsAncestorOf(leaf));
    EXPECT_FALSE(leaf->IsAncestorOf(top));
    EXPECT_EQ(leaf->ParentID(), mid->ID());
    EXPECT_EQ(top->ParentID(), -1);
}

TEST_F(TaskTest, SecondSegmentOverlappingTheFirstMergesThroughItsSetter) {
    TGtTask* t = Task(Jan(1, 8), 4); // 8:00 .. 12:00
    // Outside a batch, the setter merges at once. The result is read from the list, which now
    // holds one segment.
    t->Durations()->Add()->SetPeriod(Jan(1, 10), Jan(1, 15));
    EXPECT_EQ(PeriodsOf(t), (Segments{{Jan(1, 8), Jan(1, 15)}}));
    EXPECT_EQ(t->TotalHours(), 6);
}

TEST_F(TaskTest, TextIsReportedEvenWhenEqual) {
    TGtTask* t = Task(Jan(1, 8), 2);
    t->SetText("x");
    t->SetText("x"); // reported again
    EXPECT_EQ(Count("changed:x"), 2);
    Log.clear();
    t->SetExpanded(true); // unchanged
    EXPECT_TRUE(Log.empty());
}

} // namespace

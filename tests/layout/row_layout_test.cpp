// The chart's rows without any drawing: which tasks get rows, and the project span kept up to
// date through edits of dates without a pass over the tree.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layout/GtRowLayout.h"
#include "rtl/DateUtils.h"

namespace {

TDateTime Day(int N) { return kwg::EncodeDate(2027, 3, 1) + N + 8.0 / 24; }

// Three groups of four tasks on a working week calendar, linked along each group: with
// Nested, the groups are summary tasks over their four; without, all twelve are top-level
// (so that any of them can hold an end of the span).
struct Plan {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    std::vector<TGtTask*> Groups;
    std::vector<TGtTask*> Leaves;
    explicit Plan(bool Nested = false) {
        Model.SetDefaultCalendar(&Calendar);
        for (int g = 0; g < 3; ++g) {
            TGtTask* group = nullptr;
            if (Nested) {
                group = Model.AddTask();
                group->Durations()->First()->SetStartAndHours(8, Day(g * 7));
                Groups.push_back(group);
            }
            TGtTask* prev = nullptr;
            for (int c = 0; c < 4; ++c) {
                TGtTask* t = Nested ? Model.AddChildTask(group) : Model.AddTask();
                t->Durations()->First()->SetStartAndHours(8, Day(g * 7 + c));
                if (prev) {
                    bool joined = false;
                    Model.JoinRelationship(prev, t, joined, ndFS);
                }
                prev = t;
                Leaves.push_back(t);
            }
        }
    }
};

void ExpectSpanOfAFreshLayout(const TGtRowLayout& Kept, TGtCustomModel& Model, const char* After) {
    TGtRowLayout fresh;
    fresh.Rebuild(&Model);
    EXPECT_DOUBLE_EQ(Kept.ProjectStart(), fresh.ProjectStart()) << After;
    EXPECT_DOUBLE_EQ(Kept.ProjectFinish(), fresh.ProjectFinish()) << After;
}

TEST(RowLayout, RowsAreTheVisibleTasksInPreOrder) {
    Plan p(true);
    TGtRowLayout layout;
    layout.Rebuild(&p.Model);
    ASSERT_EQ(layout.Count(), 15);
    EXPECT_EQ(layout.Task(0), p.Groups[0]);
    EXPECT_EQ(layout.Task(5), p.Groups[1]);
    EXPECT_EQ(layout.RowOf(&p.Model, p.Leaves[4]), 6);
    EXPECT_TRUE(layout.ValidFor(&p.Model));

    p.Groups[1]->SetExpanded(false);
    EXPECT_FALSE(layout.ValidFor(&p.Model)); // the structure stamp moved
    layout.Rebuild(&p.Model);
    EXPECT_EQ(layout.Count(), 11);
    EXPECT_EQ(layout.RowOf(&p.Model, p.Leaves[4]), -1);
    EXPECT_EQ(layout.RowOf(&p.Model, p.Groups[2]), 6);

    int first = 0, last = 0;
    layout.RowsInSpan(100, 150, 25, 50, first, last); // rows 2..4 meet it, one more each side
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
}

TEST(RowLayout, TheSpanFollowsEditsOfDatesWithoutLosingTheRows) {
  for (bool nested : {false, true}) {
    Plan p(nested);
    TGtRowLayout layout;
    layout.Rebuild(&p.Model);
    const std::vector<TGtTask*> rows = layout.Rows();
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        TGtTask* t = p.Leaves[random() % p.Leaves.size()];
        const int shift = static_cast<int>(random() % 41) - 20;
        p.Model.MoveSegment(t->Durations()->First(), Day(shift + static_cast<int>(random() % 30)));
        ASSERT_TRUE(layout.ValidFor(&p.Model)) << "step " << step;
        layout.UpdateSpan(&p.Model);
        ExpectSpanOfAFreshLayout(layout, p.Model, "a move");
    }
    EXPECT_EQ(layout.Rows(), rows);
  }
}

TEST(RowLayout, TheSpanIsTakenAfreshWhenTheRecordOfChangesCannotTell) {
    struct Case {
        const char* Edit;
        void (*Run)(Plan&);
    };
    const Case cases[] = {
        // The first task moves inwards: the span's start now lies with another task.
        {"the earliest task moves later", [](Plan& p) { p.Model.MoveSegment(p.Leaves[0]->Durations()->First(), Day(9)); }},
        {"the latest task moves earlier",
         [](Plan& p) { p.Model.MoveSegment(p.Leaves.back()->Durations()->First(), Day(1)); }},
        {"the calendar changes", [](Plan& p) { p.Calendar.Changed(); }},
        {"more changes than the record holds",
         [](Plan& p) {
             for (int i = 0; i < 600; ++i)
                 p.Leaves[static_cast<size_t>(i) % p.Leaves.size()]->Durations()->First()->SetHours(1 + i % 5);
         }},
        {"a lag changes", [](Plan& p) { p.Model.Relationships()->Items(0)->SetInterval(40); }},
    };
    for (const Case& c : cases) {
        Plan p;
        TGtRowLayout layout;
        layout.Rebuild(&p.Model);
        c.Run(p);
        layout.UpdateSpan(&p.Model);
        ExpectSpanOfAFreshLayout(layout, p.Model, c.Edit);
    }
}

TEST(RowLayout, LinksNearRowsComeInTheSetsOrder) {
    Plan p(true);
    bool joined = false;
    p.Model.JoinRelationship(p.Leaves[0], p.Leaves[11], joined, ndSS); // a long one, rows 1 .. 14
    TGtRowLayout layout;
    layout.Rebuild(&p.Model);
    std::vector<int> near;
    ASSERT_TRUE(layout.LinksNear(&p.Model, 12, 13, near));
    std::vector<int> orders;
    for (int code : near)
        orders.push_back(layout.LinkEntry(code).Order);
    // The links of the third group (set items 6 .. 8) that reach rows 12 and 13, and the long one.
    EXPECT_EQ(orders, (std::vector<int>{6, 7, 8, 9}));
    p.Model.DeleteRelationship(p.Model.Relationships()->Items(9));
    EXPECT_FALSE(layout.LinksNear(&p.Model, 12, 13, near)); // the set changed since
}

} // namespace

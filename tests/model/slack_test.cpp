/*
 * Checks the slack analysis by building small schedules, computing, and comparing total and free
 * slack with hand-worked figures in working hours. Total slack is measured to the project's finish
 * through the successors; free slack is measured to the nearest demand of a link, or to the
 * project's finish when nothing follows. Most tests go through a fixture helper that recomputes
 * before every read, while the test of change detection reads the analysis directly. The last
 * tests build forests from fixed random seeds and check that figures do not depend on sibling
 * order and that tasks are listed in pre-order.
 */
#include <algorithm>
#include <random>

#include "ModelFixture.h"

#include "model/GtSlack.h"

// Slack figures below are derived by hand on the fixture's 8-hour days (8-12, 13-17).
namespace {

class SlackTest : public ModelTest {
protected:
    // Recomputes on every call, so a test may change the model between two expectations without
    // reading stale figures. The result is a copy, which a later Compute cannot alter.
    TGtTaskSlack Of(TGtTask* T) {
        Analysis.Compute(Model);
        const TGtTaskSlack* s = Analysis.Of(T);
        EXPECT_NE(s, nullptr);
        // With no record for the task, -1 stands in for both figures: the test has already failed
        // above, and it goes on without dereferencing null.
        return s ? *s : TGtTaskSlack{-1, -1};
    }
    // An unlinked task that puts the project's finish at Thursday 11 January 17:00.
    TGtTask* Horizon() { return Task(Jan(1, 8), 72); }

    TGtSlackAnalysis Analysis;
};

// The links push b to 2 January and c to 3 January, which ends the project at 17:00. The unlinked
// d ends on 1 January at 17:00, so two working days, 16 hours, remain. With no successor its free
// slack equals its total.
TEST_F(SlackTest, ChainIsCriticalAndALoneShortTaskIsNot) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(1, 8), 8);
    TGtTask* c = Task(Jan(1, 8), 8);
    TGtTask* d = Task(Jan(1, 8), 8);
    Link(a, b);
    Link(b, c);
    ASSERT_EQ(Stamp(c->StartTime()), Stamp(Jan(3, 8)));
    for (TGtTask* t : {a, b, c}) {
        EXPECT_EQ(Of(t).Total, 0) << t->Text();
        EXPECT_EQ(Of(t).Free, 0) << t->Text();
        EXPECT_TRUE(Of(t).Critical());
    }
    EXPECT_EQ(Of(d).Total, 16);
    EXPECT_EQ(Of(d).Free, 16);
    EXPECT_FALSE(Of(d).Critical());
}

// After a, b fills 2 January while c fills 2 and 3 January, so d starts on the 4th. Only b can
// slip, by the 8 hours of 3 January, and d does not move meanwhile, so free equals total.
TEST_F(SlackTest, DiamondHasOneSlackPath) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(1, 8), 8);
    TGtTask* c = Task(Jan(1, 8), 16);
    TGtTask* d = Task(Jan(1, 8), 8);
    Link(a, b);
    Link(a, c);
    Link(b, d);
    Link(c, d);
    ASSERT_EQ(Stamp(d->StartTime()), Stamp(Jan(4, 8)));
    EXPECT_EQ(Of(a).Total, 0);
    EXPECT_EQ(Of(c).Total, 0);
    EXPECT_EQ(Of(d).Total, 0);
    EXPECT_EQ(Of(b).Total, 8);
    EXPECT_EQ(Of(b).Free, 8);
}

struct KindCase {
    const char* Name;
    TGtTaskDependency Kind;
    // Working hours the link adds to its demand; they come off the allowance, as 8 becomes 6 in
    // the FSLag2 case.
    int Lag;
    TDateTime SuccessorStart;
    int Allowance;     // free slack of the predecessor
    int SuccessorSlack; // the successor's distance to the project's finish
};

class SlackKindTest : public SlackTest, public ::testing::WithParamInterface<KindCase> {};

// The predecessor runs on 1 January; the successor is placed later than its link asks.
TEST_P(SlackKindTest, LinkAllowanceAddsToTheSuccessorsSlack) {
    const KindCase& k = GetParam();
    Horizon();
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* s = Task(k.SuccessorStart, 8);
    Link(p, s, k.Kind, k.Lag);
    // The expected allowances are gaps measured from this start date. If the link moved the
    // successor, the figures would belong to another schedule.
    ASSERT_EQ(Stamp(s->StartTime()), Stamp(k.SuccessorStart)) << "the link must not push";
    EXPECT_EQ(Of(s).Total, k.SuccessorSlack);
    EXPECT_EQ(Of(p).Free, k.Allowance);
    // The 64 is the predecessor's own distance to the finish, eight working days from 1 to 11
    // January. It caps the sum: SFLag4 gives 12 + 56 = 68, so 64 is expected, while FS gives 8 +
    // 48 = 56 and stays below the cap.
    EXPECT_EQ(Of(p).Total, std::min(64, k.Allowance + k.SuccessorSlack));
}

// Each allowance is the gap between the two ends the kind ties together, less the lag. SF runs
// from the predecessor's start to the successor's finish, 16 hours over two days, less 4 is 12. FF
// runs from finish to finish, 8 hours, less 2 is 6. SS runs from start to start, 8 less 4 is 4.
INSTANTIATE_TEST_SUITE_P(Kinds, SlackKindTest,
                         ::testing::Values(KindCase{"FS", ndFS, 0, Jan(3, 8), 8, 48},
                                           KindCase{"FSLag2", ndFS, 2, Jan(3, 8), 6, 48},
                                           KindCase{"SSLag4", ndSS, 4, Jan(2, 8), 4, 56},
                                           KindCase{"SFLag4", ndSF, 4, Jan(2, 8), 12, 56},
                                           KindCase{"FFLag2", ndFF, 2, Jan(2, 8), 6, 56}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Each successor offers its gap plus its own total, and the least wins: s1 gives 0 + 64 and s2
// gives 8 + 0, so p has 8. Free slack takes the least gap alone, so the two figures are decided by
// different successors.
TEST_F(SlackTest, TheTighterOfTwoSuccessorsDecides) {
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* s1 = Task(Jan(2, 8), 8);
    TGtTask* s2 = Task(Jan(3, 8), 8);
    TGtTask* x = Task(Jan(4, 8), 56); // ends 12 January 17:00, the project's finish
    Link(p, s1);
    Link(p, s2);
    Link(s2, x);
    EXPECT_EQ(Of(s1).Total, 64);
    EXPECT_EQ(Of(s2).Total, 0);
    EXPECT_EQ(Of(p).Total, 8);  // through s2
    EXPECT_EQ(Of(p).Free, 0);   // s1 follows at once
}

// The gap to s is 4 January alone, 8 hours, because p ends with its second segment on the 3rd.
// Measured from the first segment it would be 24. Adding the 32 hours s has left gives p's total
// of 40.
TEST_F(SlackTest, SplitTaskIsMeasuredFromItsLastSegment) {
    Horizon();
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtDuration* second = p->Durations()->Add();
    second->SetStartAndHours(8, Jan(3, 8));
    ASSERT_EQ(p->Durations()->Count(), 2);
    ASSERT_EQ(Stamp(p->FinishTime()), Stamp(Jan(3, 17)));
    TGtTask* s = Task(Jan(5, 8), 8);
    Link(p, s);
    EXPECT_EQ(Of(s).Total, 32);
    EXPECT_EQ(Of(p).Free, 8);
    EXPECT_EQ(Of(p).Total, 40);
}

// The parent spans 2 to 3 January, leaving 8 hours before z, and 8 + 32 = 40. Both children take
// over that allowance: c1 ends a day before the parent, yet its free slack is still 8, not the 16
// hours between its own finish and z. In the other direction, a has no gap before the parent
// starts and so passes on the parent's 40.
TEST_F(SlackTest, ParentsLinksHoldBackItsChildren) {
    Horizon();
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* parent = Task(Jan(2, 8), 8);
    TGtTask* c1 = Model.AddChildTask(parent);
    c1->Durations()->First()->SetStartAndHours(8, Jan(2, 8));
    TGtTask* c2 = Model.AddChildTask(parent);
    c2->Durations()->First()->SetStartAndHours(8, Jan(3, 8));
    TGtTask* z = Task(Jan(5, 8), 8);
    Link(a, parent);
    Link(parent, z);
    ASSERT_EQ(Stamp(parent->FinishTime()), Stamp(Jan(3, 17)));
    ASSERT_EQ(Stamp(z->StartTime()), Stamp(Jan(5, 8)));
    EXPECT_EQ(Of(z).Total, 32);
    EXPECT_EQ(Of(parent).Total, 40);
    EXPECT_EQ(Of(parent).Free, 8);
    EXPECT_EQ(Of(c1).Total, 40); // would be 56 by its own finish
    EXPECT_EQ(Of(c1).Free, 8);
    EXPECT_EQ(Of(c2).Total, 40);
    EXPECT_EQ(Of(a).Total, 40);
    EXPECT_EQ(Of(a).Free, 0);
}

// A walk over every task (as the command line's dump makes) reads the figures by position.
TEST_F(SlackTest, TasksComeInPreOrderWithTheirFiguresByPosition) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* parent = Task(Jan(2, 8), 8);
    TGtTask* c1 = Model.AddChildTask(parent);
    TGtTask* g = Model.AddChildTask(c1);
    TGtTask* c2 = Model.AddChildTask(parent);
    TGtTask* z = Task(Jan(5, 8), 8);
    Link(a, c2);
    Analysis.Compute(Model);
    const std::vector<TGtTask*> Expected = {a, parent, c1, g, c2, z};
    ASSERT_EQ(Analysis.Tasks(), Expected);
    // These are pointer comparisons: both lookups must reach the same record, not merely equal
    // figures. That is why Compute runs once above and the recomputing helper is not used here.
    for (std::size_t i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Analysis.At(i), Analysis.Of(Expected[i])) << i;
    EXPECT_EQ(Analysis.At(Expected.size()), nullptr);
}

// By its own finish on 2 January the parent would have 8 hours. The expected 0 can only come from
// c1, whose successor starts at once and runs to the project's finish.
TEST_F(SlackTest, ParentTakesTheLeastOfItsChildren) {
    TGtTask* parent = Task(Jan(1, 8), 8);
    TGtTask* c1 = Model.AddChildTask(parent);
    c1->Durations()->First()->SetStartAndHours(8, Jan(1, 8));
    TGtTask* c2 = Model.AddChildTask(parent);
    c2->Durations()->First()->SetStartAndHours(8, Jan(2, 8));
    TGtTask* s = Task(Jan(2, 8), 16);
    Link(c1, s);
    // s finishes the project on 3 January; c1 holds it, c2 has a day to spare.
    EXPECT_EQ(Of(c1).Total, 0);
    EXPECT_EQ(Of(c2).Total, 8);
    EXPECT_EQ(Of(parent).Total, 0);
}

// The milestone lands on 2 January at 8:00, while b ends on 1 January at 17:00. No working time
// lies between, so b has 0 although the clock times differ, and a, ending at 12:00, has just the 4
// afternoon hours.
TEST_F(SlackTest, MilestoneHoldsTheProjectsFinish) {
    TGtTask* a = Task(Jan(1, 8), 4);
    TGtTask* b = Task(Jan(1, 8), 8);
    TGtTask* m = Task(Jan(1, 8), 0);
    m->SetMilestone(true);
    Link(b, m);
    ASSERT_EQ(Stamp(m->FinishTime()), Stamp(Jan(2, 8)));
    EXPECT_EQ(Of(m).Total, 0);
    EXPECT_EQ(Of(b).Total, 0);
    EXPECT_EQ(Of(a).Total, 4);
}

// The loop closes through the hierarchy: parent leads to a, and a leads back to the parent's own
// child. Its members must come out at 0, while the unrelated task keeps its slack against the
// horizon, so one loop does not spoil the rest.
TEST_F(SlackTest, CycleThroughAParentGetsNoSlack) {
    Horizon();
    TGtTask* parent = Task(Jan(1, 8), 8);
    TGtTask* child = Model.AddChildTask(parent);
    child->Durations()->First()->SetStartAndHours(8, Jan(1, 8));
    TGtTask* a = Task(Jan(2, 8), 8);
    TGtTask* outside = Task(Jan(1, 8), 8);
    Link(parent, a);
    bool joined = false;
    Model.JoinRelationship(a, child, joined, ndSS);
    if (!joined)
        GTEST_SKIP() << "the join test refuses this arrangement";
    for (TGtTask* t : {parent, child, a})
        EXPECT_EQ(Of(t).Total, 0) << t->Text();
    EXPECT_GT(Of(outside).Total, 0);
}

TEST_F(SlackTest, UnknownKindsConstrainNothingAndEmptyModelsAreFine) {
    Analysis.Compute(Model);
    EXPECT_EQ(Analysis.Count(), 0u);
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    Link(a, b);
    // As a finish-to-start link this would leave a with 0, since b starts on the next working day.
    // With a kind outside the known ones the link is ignored, and a is measured to the project's
    // finish, 8 hours on.
    Model.Relationships()->Items(0)->SetDependType(static_cast<TGtTaskDependency>(7));
    EXPECT_EQ(Of(a).Total, 8);
    EXPECT_EQ(Of(b).Total, 0);
}

// A chain of 100001 tasks: an analysis that recursed from link to link would go as deep as the
// chain is long.
TEST_F(SlackTest, LongChainNeedsNoDeepStack) {
    TGtTask* prev = Task(Jan(1, 8), 1);
    TGtTask* first = prev;
    for (int i = 0; i < 100000; ++i) {
        TGtTask* t = Model.AddTask();
        t->Durations()->First()->SetStartAndHours(1, Jan(1, 8));
        Model.Relationships()->Add(prev, t, ndFS);
        prev = t;
    }
    Log.clear();
    EXPECT_EQ(Of(first).Total, 0);
    EXPECT_EQ(Of(prev).Total, 0);
}

} // namespace

namespace {

TEST_F(SlackTest, UpdateComputesAgainOnlyAfterAChange) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(1, 8), 16);
    EXPECT_TRUE(Analysis.Update(Model));
    EXPECT_FALSE(Analysis.Update(Model));
    // Read straight from the analysis, because the fixture's helper calls Compute and would hide
    // an Update that failed to refresh the figures.
    EXPECT_EQ(Analysis.Of(a)->Total, 8);
    a->Durations()->First()->SetStartAndHours(16, Jan(1, 8)); // dates
    EXPECT_TRUE(Analysis.Update(Model));
    EXPECT_EQ(Analysis.Of(a)->Total, 0);
    Link(a, b); // structure
    EXPECT_TRUE(Analysis.Update(Model));
    EXPECT_EQ(Analysis.Of(a)->Total, 0);
    EXPECT_EQ(Analysis.Of(b)->Total, 0);
    Model.Relationships()->Items(0)->SetInterval(2); // a lag
    EXPECT_TRUE(Analysis.Update(Model));
    EXPECT_FALSE(Analysis.Update(Model));
}

} // namespace

namespace {

// A random plan: a forest (each task's parent comes before it), whole-hour segments, and links.
struct TPlan {
    // Plan index of the parent, or -1 for a top-level task.
    std::vector<int> Parent;
    // Start day in January, start hour and length in hours; applied only to tasks without
    // children.
    std::vector<int> Day, Hour, Hours;
    struct TLinkSpec {
        int From, To;
        TGtTaskDependency Kind;
        int Lag;
    };
    std::vector<TLinkSpec> Links;
};

// Builds the plan with every list of children in the plan's order or reversed, joins the links
// in the plan's order, and returns per task (by plan index) its dates and its figures.
std::vector<std::string> Figures(const TPlan& P, bool Reversed) {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    Model.SetDefaultCalendar(&Calendar);
    const int N = static_cast<int>(P.Parent.size());
    std::vector<TGtTask*> Tasks(static_cast<std::size_t>(N));
    // Shifted by one, so that slot 0 holds the top-level tasks, whose parent is -1, and slot i + 1
    // the children of task i.
    std::vector<std::vector<int>> Kids(static_cast<std::size_t>(N) + 1);
    for (int i = 0; i < N; ++i)
        Kids[static_cast<std::size_t>(P.Parent[i] + 1)].push_back(i);
    // A stack of parents whose children are still to be created. A task is pushed only after it
    // has been added to the model, so its pointer is ready when its own children need it.
    std::vector<int> Pending = {-1};
    while (!Pending.empty()) {
        const int p = Pending.back();
        Pending.pop_back();
        std::vector<int> Order = Kids[static_cast<std::size_t>(p + 1)];
        if (Reversed)
            std::reverse(Order.begin(), Order.end());
        for (int c : Order)
            Tasks[static_cast<std::size_t>(c)] = Model.AddChildTask(p < 0 ? nullptr : Tasks[static_cast<std::size_t>(p)]);
        Pending.insert(Pending.end(), Order.rbegin(), Order.rend());
    }
    // Summaries are left out, since their dates follow from their children. Going by plan index
    // keeps the order of these calls the same in both builds, so only the sibling order differs.
    for (int i = 0; i < N; ++i)
        if (Kids[static_cast<std::size_t>(i + 1)].empty())
            Tasks[static_cast<std::size_t>(i)]->Durations()->First()->SetStartAndHours(P.Hours[i], Jan(P.Day[i], P.Hour[i]));
    for (const TPlan::TLinkSpec& L : P.Links) {
        bool Joined = false;
        if (TGtRelationShip* d = Model.JoinRelationship(Tasks[static_cast<std::size_t>(L.From)],
                                                        Tasks[static_cast<std::size_t>(L.To)], Joined, L.Kind))
            d->SetInterval(L.Lag);
    }
    TGtSlackAnalysis Analysis;
    Analysis.Compute(Model);
    std::vector<std::string> Out;
    // Output goes by plan index, not by place in the model's list, which is what makes the two
    // builds comparable line by line.
    for (TGtTask* T : Tasks) {
        const TGtTaskSlack* S = Analysis.Of(T);
        Out.push_back(Stamp(T->StartTime()) + " " + Stamp(T->FinishTime()) + " total " + std::to_string(S->Total) +
                      " free " + std::to_string(S->Free));
    }
    return Out;
}

// Slack does not depend on the order of siblings. Reversing every list turns links that run
// down the list into links that run up it, which the analysis has to order another way.
TEST(SlackOrder, ReversedListsGiveTheSameFigures) {
    // The fixed seed repeats the same plans on every run. All rounds draw from one generator, so
    // adding or reordering a draw changes every plan after it.
    std::mt19937 Rnd(7);
    auto Pick = [&](int From, int To) { return std::uniform_int_distribution<int>(From, To)(Rnd); };
    for (int Round = 0; Round < 60; ++Round) {
        TPlan P;
        const int N = Pick(2, 30);
        for (int i = 0; i < N; ++i) {
            P.Parent.push_back(i > 0 && Pick(0, 2) == 0 ? Pick(0, i - 1) : -1);
            P.Day.push_back(Pick(1, 12));
            P.Hour.push_back(Pick(8, 16));
            P.Hours.push_back(Pick(0, 24));
        }
        // Every other round only links that run down the list as it is built first.
        const bool Down = Round % 2 == 0;
        // Position is a task's place in pre-order and Last the place of the final task in its
        // subtree, so a subtree is the range from one to the other.
        std::vector<int> Position(static_cast<std::size_t>(N)), Last(static_cast<std::size_t>(N));
        {
            std::vector<std::vector<int>> Kids(static_cast<std::size_t>(N) + 1);
            for (int i = 0; i < N; ++i)
                Kids[static_cast<std::size_t>(P.Parent[i] + 1)].push_back(i);
            int Next = 0;
            // The lambda receives itself as an argument because it cannot name itself; with at
            // most 30 tasks the recursion stays shallow.
            auto Walk = [&](auto& Self, int t) -> void {
                Position[static_cast<std::size_t>(t)] = Next++;
                for (int c : Kids[static_cast<std::size_t>(t + 1)])
                    Self(Self, c);
                Last[static_cast<std::size_t>(t)] = Next - 1;
            };
            for (int r : Kids[0])
                Walk(Walk, r);
        }
        for (int k = Pick(0, 2 * N); k > 0; --k) {
            const int From = Pick(0, N - 1), To = Pick(0, N - 1);
            // Drops links to the task itself, to its ancestors or descendants, and to anything
            // earlier. With From at 2 and Last at 4, To must be at 5 or later. What remains joins
            // separate subtrees, so reversing the lists turns each of these links upward.
            if (Down && Position[static_cast<std::size_t>(To)] <= Last[static_cast<std::size_t>(From)])
                continue;
            P.Links.push_back({From, To, static_cast<TGtTaskDependency>(Pick(0, 3)), Pick(-2, 12)});
        }
        ASSERT_EQ(Figures(P, false), Figures(P, true)) << "round " << Round;
    }
}

} // namespace

namespace {

// A large forest is listed on several threads, piece by piece: the list is the plain walk's.
TEST(SlackOrder, LargeForestsComeInPreOrder) {
    TGtCalendar Calendar;
    TGtSimpleModel Model;
    Model.SetDefaultCalendar(&Calendar);
    std::mt19937 Rnd(11);
    std::vector<TGtTask*> All;
    // A few wide summaries, one deep branch, and many lone tasks, mixed.
    for (int i = 0; i < 60000; ++i) {
        // Of ten values, 0 to 5 choose a parent among the first 41 tasks, which makes those wide;
        // 6 and 7 hang the task under the one just added, which makes runs go deep; 8 and 9 leave
        // it at top level.
        const int Pick = std::uniform_int_distribution<int>(0, 9)(Rnd);
        TGtTask* Parent = nullptr;
        if (!All.empty() && Pick < 6)
            Parent = All[std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(All.size() - 1, 40))(Rnd)];
        else if (!All.empty() && Pick < 8)
            Parent = All.back();
        All.push_back(Model.AddChildTask(Parent));
    }
    std::vector<TGtTask*> Expected;
    std::vector<TGtTask*> Pending;
    // The reference walk uses its own stack and pushes siblings last to first, so the first is
    // popped, and listed, first.
    for (int i = Model.Count(); i-- > 0;)
        Pending.push_back(Model.Tasks(i));
    while (!Pending.empty()) {
        TGtTask* T = Pending.back();
        Pending.pop_back();
        Expected.push_back(T);
        for (std::size_t k = T->Children().size(); k-- > 0;)
            Pending.push_back(T->Children()[k]);
    }
    TGtSlackAnalysis Analysis;
    Analysis.Compute(Model);
    EXPECT_TRUE(Analysis.Tasks() == Expected);
    // Samples about sixty positions spread over the whole list.
    for (std::size_t i = 0; i < Expected.size(); i += 997)
        EXPECT_EQ(Analysis.At(i), Analysis.Of(Expected[i])) << i;
}

} // namespace

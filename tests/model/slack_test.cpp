#include "ModelFixture.h"

#include "model/GtSlack.h"

// Slack figures below are derived by hand on the fixture's 8-hour days (8-12, 13-17).
namespace {

class SlackTest : public ModelTest {
protected:
    TGtTaskSlack Of(TGtTask* T) {
        Analysis.Compute(Model);
        const TGtTaskSlack* s = Analysis.Of(T);
        EXPECT_NE(s, nullptr);
        return s ? *s : TGtTaskSlack{-1, -1};
    }
    // An unlinked task that puts the project's finish at Thursday 11 January 17:00.
    TGtTask* Horizon() { return Task(Jan(1, 8), 72); }

    TGtSlackAnalysis Analysis;
};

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
    ASSERT_EQ(Stamp(s->StartTime()), Stamp(k.SuccessorStart)) << "the link must not push";
    EXPECT_EQ(Of(s).Total, k.SuccessorSlack);
    EXPECT_EQ(Of(p).Free, k.Allowance);
    EXPECT_EQ(Of(p).Total, std::min(64, k.Allowance + k.SuccessorSlack));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlackKindTest,
                         ::testing::Values(KindCase{"FS", ndFS, 0, Jan(3, 8), 8, 48},
                                           KindCase{"FSLag2", ndFS, 2, Jan(3, 8), 6, 48},
                                           KindCase{"SSLag4", ndSS, 4, Jan(2, 8), 4, 56},
                                           KindCase{"SFLag4", ndSF, 4, Jan(2, 8), 12, 56},
                                           KindCase{"FFLag2", ndFF, 2, Jan(2, 8), 6, 56}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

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
    for (std::size_t i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Analysis.At(i), Analysis.Of(Expected[i])) << i;
    EXPECT_EQ(Analysis.At(Expected.size()), nullptr);
}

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
    Model.Relationships()->Items(0)->SetDependType(static_cast<TGtTaskDependency>(7));
    EXPECT_EQ(Of(a).Total, 8);
    EXPECT_EQ(Of(b).Total, 0);
}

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

/*
 * Checks the dependencies between tasks: which joins are accepted, how a link places its
 * successor, how pushes travel on, and what the set of links answers after changes. A join first
 * asks the veto handler, then refuses kin, duplicates and cycles, and only then stores the link
 * and pushes the successor. Later moves of a task ripple along its links, through growing parents
 * and down into the children of a pushed summary. The fixture's Link makes a link that a test
 * needs, while TryJoin reports whether one was accepted. PushTest runs the placing rules from a
 * table.
 */
#include "ModelFixture.h"

#include <algorithm>
#include <functional>
#include <random>

namespace {

class LinkTest : public ModelTest {
protected:
    bool TryJoin(TGtTask* P, TGtTask* S, TGtTaskDependency Kind = ndFS) {
        // Starts as true, so a refusal is seen only if JoinRelationship writes false.
        bool joined = true;
        Model.JoinRelationship(P, S, joined, Kind);
        return joined;
    }
};

TEST_F(LinkTest, JoinRefusesKinDuplicatesAndCycles) {
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* s = Task(Jan(3, 8), 8);
    TGtTask* x = Task(Jan(4, 8), 8);
    TGtTask* parent = Task(Jan(8, 8), 8);
    TGtTask* child = Model.AddChildTask(parent);
    TGtTask* grandchild = Model.AddChildTask(child);
    ASSERT_TRUE(TryJoin(p, s));
    ASSERT_TRUE(TryJoin(s, x));
    // The two accepted joins raise reports of their own; from here on no refused join may add one.
    Log.clear();
    struct Row {
        const char* Name;
        TGtTask* P;
        TGtTask* S;
        TGtTaskDependency Kind;
    };
    // With p > s > x in place, the rows try the reverse of a link, a longer cycle, a second link
    // for a linked pair, a missing end, and kin at one and two levels in both directions. The name
    // is printed for the row that fails.
    for (const Row& r : {Row{"reverse", s, p, ndFS}, Row{"closes a cycle", x, p, ndSS},
                         Row{"second kind for a pair", p, s, ndSS}, Row{"same pair again", p, s, ndFS},
                         Row{"itself", p, p, ndFS}, Row{"no predecessor", nullptr, p, ndFS},
                         Row{"no successor", p, nullptr, ndFS}, Row{"parent to child", parent, child, ndFS},
                         Row{"child to parent", child, parent, ndFS}, Row{"grandchild to grandparent", grandchild, parent, ndSS},
                         Row{"grandparent to grandchild", parent, grandchild, ndFF}}) {
        EXPECT_FALSE(TryJoin(r.P, r.S, r.Kind)) << r.Name;
    }
    EXPECT_EQ(Model.Relationships()->Count(), 2);
    EXPECT_EQ(Count("kind5"), 0);
    // A summary leads on through the dependencies of its descendants.
    TGtTask* y = Task(Jan(9, 8), 8);
    // grandchild lies under parent, so parent now leads to y, and a link from y back to parent
    // would close a cycle although parent has no link itself.
    ASSERT_TRUE(TryJoin(grandchild, y));
    EXPECT_FALSE(TryJoin(y, parent));
}

TEST_F(LinkTest, JoinRefusesTasksOfAnotherModel) {
    TGtSimpleModel other;
    TGtTask* stranger = other.AddTask();
    TGtTask* mine = Task(Jan(1, 8), 8);
    // Both directions are tried, as the foreign task has to be noticed at either end.
    EXPECT_FALSE(TryJoin(mine, stranger));
    EXPECT_FALSE(TryJoin(stranger, mine));
}

// One row of the table: where both tasks lie before the join, the kind and lag of the link in
// working hours, and where the successor must lie afterwards. Name becomes part of the test's
// name, so it must be unique and hold letters and digits only.
struct PushCase {
    const char* Name;
    TGtTaskDependency Kind;
    int Lag;
    TDateTime PStart;
    int PHours;
    TDateTime SStart;
    int SHours;
    TDateTime ExpectStart, ExpectFinish;
};

class PushTest : public LinkTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, SuccessorIsPlacedAfterItsAnchor) {
    const PushCase& c = GetParam();
    TGtTask* p = Task(c.PStart, c.PHours);
    TGtTask* s = Task(c.SStart, c.SHours);
    ASSERT_TRUE(TryJoin(p, s, c.Kind));
    // Setting the lag applies the link again, so it is left out for 0 and those rows test what the
    // join does by itself.
    if (c.Lag != 0)
        Model.Relationships()->Items(0)->SetInterval(c.Lag);
    EXPECT_EQ(Stamp(s->StartTime()), Stamp(c.ExpectStart));
    EXPECT_EQ(Stamp(s->FinishTime()), Stamp(c.ExpectFinish));
    // A push moves the task and does not stretch it: its working hours stay the same.
    EXPECT_EQ(s->TotalHours(), c.SHours);
}

// Lags count working hours. In FSLagOfADay, 8 hours after Monday 17:00 use up Tuesday, so the
// successor starts Wednesday 8:00. In SSWithLag, 3 hours from Tuesday 10:00 are 10:00-12:00 and
// 13:00-14:00, so it starts at 14:00. For FF and SF the anchor fixes the finish and the start is
// counted back from it: two hours ending at 17:00 start at 15:00.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PushTest,
    ::testing::Values(
        // P: Monday 8:00 .. 17:00.
        PushCase{"FSToNextMorning", ndFS, 0, Jan(1, 8), 8, Jan(1, 8), 2, Jan(2, 8), Jan(2, 10)},
        PushCase{"FSAlreadyLater", ndFS, 0, Jan(1, 8), 8, Jan(3, 8), 2, Jan(3, 8), Jan(3, 10)},
        PushCase{"FSLagOfADay", ndFS, 8, Jan(1, 8), 8, Jan(1, 8), 2, Jan(3, 8), Jan(3, 10)},
        PushCase{"FSNegativeLagIsNone", ndFS, -4, Jan(1, 8), 8, Jan(1, 8), 2, Jan(2, 8), Jan(2, 10)},
        PushCase{"SSToTheSameStart", ndSS, 0, Jan(2, 10), 4, Jan(1, 8), 3, Jan(2, 10), Jan(2, 14)},
        PushCase{"SSWithLag", ndSS, 3, Jan(2, 10), 4, Jan(1, 8), 3, Jan(2, 14), Jan(2, 17)},
        PushCase{"FFEndsTogether", ndFF, 0, Jan(2, 8), 8, Jan(1, 8), 2, Jan(2, 15), Jan(2, 17)},
        PushCase{"SFEndsAtTheStart", ndSF, 0, Jan(2, 10), 8, Jan(1, 8), 2, Jan(2, 8), Jan(2, 10)},
        PushCase{"SFLaterSuccessorStays", ndSF, 0, Jan(2, 10), 8, Jan(3, 8), 2, Jan(3, 8), Jan(3, 10)},
        // Kinds beyond the four (as a file may hold them) schedule nothing.
        PushCase{"Kind4StaysPut", static_cast<TGtTaskDependency>(4), 8, Jan(2, 8), 8, Jan(1, 8), 2, Jan(1, 8), Jan(1, 10)},
        PushCase{"Kind258StaysPut", static_cast<TGtTaskDependency>(258), 0, Jan(2, 8), 8, Jan(1, 8), 2, Jan(1, 8),
                 Jan(1, 10)},
        PushCase{"KindMinus1StaysPut", static_cast<TGtTaskDependency>(-1), 0, Jan(2, 8), 8, Jan(1, 8), 2, Jan(1, 8),
                 Jan(1, 10)}),
    [](const auto& info) { return std::string(info.param.Name); });

// A dependency that pushes a summary moves every segment of every descendant by the working
// hours the push moved the summary's anchor (start for FS/SS, finish for FF/SF), so the
// summary still covers its sub-tasks; their own successors follow.
TEST_F(LinkTest, APushedSummaryTakesItsDescendantsAlong) {
    auto Seg = [](TGtTask* T, int I) {
        TGtDuration* D = T->Durations()->Items(I);
        return Stamp(D->StartTime()) + " .. " + Stamp(D->FinishTime());
    };
    struct Case {
        const char* Name;
        TGtTaskDependency Kind;
        TDateTime PStart;
        std::vector<std::string> Expected; // S, C, G's two segments, X
    };
    const Case cases[] = {
        // S starts Monday 8:00 and is pushed to Tuesday 8:00: 8 working hours.
        {"FS", ndFS, Jan(1, 8),
         {Stamp(Jan(2, 8)) + " .. " + Stamp(Jan(2, 14)), Stamp(Jan(2, 10)) + " .. " + Stamp(Jan(2, 14)),
          Stamp(Jan(2, 10)) + " .. " + Stamp(Jan(2, 11)), Stamp(Jan(2, 12)) + " .. " + Stamp(Jan(2, 14)),
          Stamp(Jan(2, 14)) + " .. " + Stamp(Jan(2, 15))}},
        // S's finish goes from Monday 14:00 to Wednesday 17:00: 3 + 8 + 8 working hours.
        {"FF", ndFF, Jan(3, 8),
         {Stamp(Jan(3, 11)) + " .. " + Stamp(Jan(3, 17)), Stamp(Jan(3, 14)) + " .. " + Stamp(Jan(3, 17)),
          Stamp(Jan(3, 14)) + " .. " + Stamp(Jan(3, 15)), Stamp(Jan(3, 16)) + " .. " + Stamp(Jan(3, 17)),
          Stamp(Jan(4, 8)) + " .. " + Stamp(Jan(4, 9))}},
    };
    // Each case makes its own tasks. Those of the case before stay in the model, but no link joins
    // them to the new ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGtTask* P = Task(c.PStart, 8);
        // S (Monday 8:00-12:00) > C (10:00-12:00) > G (10:00-11:00 and 13:00-14:00): the
        // sub-tasks grow C and S to 14:00. X follows C.
        TGtTask* S = Task(Jan(1, 8), 4);
        TGtTask* C = Model.AddChildTask(S);
        C->Durations()->First()->SetStartAndHours(2, Jan(1, 10));
        TGtTask* G = Model.AddChildTask(C);
        G->Durations()->First()->SetStartAndHours(1, Jan(1, 10));
        // This second segment makes G end at 14:00, past C's 12:00, so C grows to three hours and
        // S grows with it.
        G->Durations()->Add()->SetStartAndHours(1, Jan(1, 13));
        TGtTask* X = Task(Jan(1, 8), 1);
        Link(C, X, ndFS);
        ASSERT_EQ(Seg(S, 0), Stamp(Jan(1, 8)) + " .. " + Stamp(Jan(1, 14)));
        ASSERT_EQ(Seg(X, 0), Stamp(Jan(1, 14)) + " .. " + Stamp(Jan(1, 15)));
        // Only S is linked to P. C and G move because they lie under S, and X because it follows
        // C.
        Link(P, S, c.Kind);
        // The counts are checked first, since Seg(G, 1) below needs a second segment to be there.
        ASSERT_EQ(S->Durations()->Count(), 1);
        ASSERT_EQ(G->Durations()->Count(), 2);
        // In the FF case everything moves by 19 working hours. G's first segment starts Monday
        // 10:00: 6 hours are left that day, Tuesday takes 8 and Wednesday 5, which gives 14:00.
        EXPECT_EQ((std::vector<std::string>{Seg(S, 0), Seg(C, 0), Seg(G, 0), Seg(G, 1), Seg(X, 0)}), c.Expected);
        EXPECT_EQ(G->TotalHours(), 2);
        EXPECT_EQ(C->TotalHours(), 3);
    }
}

// Nothing moves for a summary that is not pushed, or for a link into a task without children.
TEST_F(LinkTest, AnUnpushedSummaryKeepsItsDescendants) {
    TGtTask* P = Task(Jan(1, 8), 2);
    TGtTask* S = Task(Jan(3, 8), 4);
    TGtTask* C = Model.AddChildTask(S);
    C->Durations()->First()->SetStartAndHours(2, Jan(3, 9));
    // P ends Monday 10:00, long before S starts on Wednesday, so the link is satisfied as it
    // stands and C keeps its place inside S.
    Link(P, S, ndFS);
    EXPECT_EQ(Stamp(C->StartTime()), Stamp(Jan(3, 9)));
    EXPECT_EQ(Stamp(S->StartTime()), Stamp(Jan(3, 8)));
}

TEST_F(LinkTest, FinishToFinishMovesOnlyTheLastSegment) {
    TGtTask* p = Task(Jan(3, 8), 8); // Wednesday
    TGtTask* s = Task(Jan(1, 8), 2);
    s->Durations()->Add()->SetPeriod(Jan(1, 14), Jan(1, 16));
    ASSERT_EQ(s->Durations()->Count(), 2);
    // p ends Wednesday 17:00, so the last segment, two hours long, moves to 15:00-17:00 that day.
    // The first stays on Monday and the gap between them grows.
    ASSERT_TRUE(TryJoin(p, s, ndFF));
    ASSERT_EQ(s->Durations()->Count(), 2);
    EXPECT_EQ(s->Durations()->First()->StartTime(), Jan(1, 8));
    EXPECT_EQ(s->Durations()->Last()->StartTime(), Jan(3, 15));
    EXPECT_EQ(s->FinishTime(), Jan(3, 17));
}

TEST_F(LinkTest, StartToStartMovesTheFirstSegmentAndMergesIntoTheNext) {
    TGtTask* p = Task(Jan(1, 10), 2);
    TGtTask* s = Task(Jan(1, 8), 2);
    s->Durations()->Add()->SetPeriod(Jan(1, 11), Jan(1, 15));
    ASSERT_EQ(s->Durations()->Count(), 2);
    // The first segment moves from 8:00-10:00 to 10:00-12:00 and so runs into the one at
    // 11:00-15:00. The two become a single segment, 10:00-15:00.
    ASSERT_TRUE(TryJoin(p, s, ndSS));
    ASSERT_EQ(s->Durations()->Count(), 1);
    EXPECT_EQ(s->StartTime(), Jan(1, 10));
    EXPECT_EQ(s->FinishTime(), Jan(1, 15));
}

TEST_F(LinkTest, PushesRippleLaterButNeverPullEarlier) {
    TGtTask* a = Task(Jan(1, 8), 4); // 8:00 .. 12:00
    TGtTask* b = Task(Jan(1, 14), 4);
    TGtTask* c = Task(Jan(2, 10), 4);
    Link(a, b);
    Link(b, c);
    // b now has two hours on Monday and two on Tuesday, ending at 10:00. That is just where c
    // starts, so c need not move.
    a->MoveTo(Jan(1, 10)); // a ends 15:00, past b's start
    EXPECT_EQ(Stamp(b->StartTime()), Stamp(Jan(1, 15)));
    EXPECT_EQ(Stamp(b->FinishTime()), Stamp(Jan(2, 10)));
    EXPECT_EQ(Stamp(c->StartTime()), Stamp(Jan(2, 10)));
    a->MoveTo(Jan(4, 10)); // Thursday: both follow
    EXPECT_EQ(Stamp(b->StartTime()), Stamp(Jan(4, 15)));
    EXPECT_EQ(Stamp(c->StartTime()), Stamp(Jan(5, 10)));
    // The gap this opens in front of b is kept: links only push later.
    a->MoveTo(Jan(1, 8)); // earlier: nobody follows
    EXPECT_EQ(Stamp(b->StartTime()), Stamp(Jan(4, 15)));
    EXPECT_EQ(Stamp(c->StartTime()), Stamp(Jan(5, 10)));
}

TEST_F(LinkTest, SettingTheLagAgainReappliesAndReports) {
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* s = Task(Jan(3, 8), 2);
    TGtRelationShip* d = Link(p, s, ndFS, 8);
    EXPECT_EQ(s->StartTime(), Jan(3, 8));
    // p ends Monday 17:00 and the lag takes up Tuesday, so s may not start before Wednesday 8:00.
    // A move to an earlier place is corrected within the call.
    s->MoveTo(Jan(1, 8)); // pushed straight back
    EXPECT_EQ(s->StartTime(), Jan(3, 8));
    d->SetDependType(ndSS); // stored only
    EXPECT_EQ(s->StartTime(), Jan(3, 8));
    Log.clear();
    // The value is the same as before, yet the link is applied again and a change reported. The
    // kind set above must survive it.
    d->SetInterval(8);
    EXPECT_EQ(Log.back(), "kind5");
    EXPECT_EQ(d->DependType(), ndSS);
}

TEST_F(LinkTest, VetoedJoinsCreateNothingAndTheVetoIsAskedFirst) {
    std::vector<std::string> asked;
    Model.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
        [&](TObject* sender, TGtTask*, TGtTask*, TGtRelationOperation op, TGtTaskDependency, bool& apply) {
            EXPECT_EQ(sender, &Model);
            // The handler is given true, so one that does nothing lets the change through.
            EXPECT_TRUE(apply);
            asked.push_back(op == roJoin ? "join" : "remove");
            apply = false;
        });
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(1, 8), 8);
    EXPECT_FALSE(TryJoin(a, b));
    EXPECT_FALSE(TryJoin(a, a)); // asked although it would be refused anyway
    // Two entries show that the handler is asked before the join itself is checked, even for a
    // task joined to itself.
    EXPECT_EQ(asked, (std::vector<std::string>{"join", "join"}));
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    // A vetoed join must not push either: b still overlaps a.
    EXPECT_EQ(b->StartTime(), Jan(1, 8));
}

TEST_F(LinkTest, VetoedRemovalKeepsTheLinkButStillReports) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtRelationShip* d = Link(a, b);
    bool veto = true;
    Model.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
        [&](TObject*, TGtTask*, TGtTask*, TGtRelationOperation op, TGtTaskDependency, bool& apply) {
            if (op == roRemove && veto)
                apply = false;
        });
    Model.DeleteRelationship(d);
    EXPECT_TRUE(Model.Relationships()->Contains(d));
    // The link stays, but observers get the same report as after a real deletion.
    EXPECT_EQ(Log, (std::vector<std::string>{"kind5"}));
    // Deleting all links of a task asks the handler too, and keeps those it refuses. Deleting the
    // task itself does not let a veto stand, as the next test shows.
    Model.DeleteTaskRelationships(a);
    EXPECT_TRUE(Model.Relationships()->Contains(d));
    // The handler reads this flag by reference, so the next deletion goes through without setting
    // a new handler.
    veto = false;
    Model.DeleteRelationship(d);
    EXPECT_FALSE(Model.Relationships()->Contains(d));
    EXPECT_TRUE(Model.GetRelationshipsFrom(a).empty());
}

TEST_F(LinkTest, DeletingATaskTakesItsLinksAlongDespiteAVeto) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtTask* c = Task(Jan(3, 8), 8);
    Link(a, b);
    Link(b, c);
    int asked = 0;
    Model.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
        [&](TObject*, TGtTask*, TGtTask*, TGtRelationOperation, TGtTaskDependency, bool& apply) {
            ++asked;
            apply = false;
        });
    Model.DeleteTask(b);
    // One call for the link that enters b and one for the link that leaves it. The answer is
    // ignored, because a link cannot outlive one of its tasks.
    EXPECT_EQ(asked, 2); // told about both
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    EXPECT_TRUE(Model.GetRelationshipsFrom(a).empty());
    EXPECT_TRUE(Model.GetRelationshipsTo(c).empty());
    a->MoveTo(Jan(8, 8)); // no link left to follow a freed task
    EXPECT_EQ(c->StartTime(), Jan(3, 8));
}

TEST_F(LinkTest, QueriesKeepSetOrderAndIndexes) {
    TGtTask* a = Task(Jan(1, 8), 1);
    TGtTask* b = Task(Jan(5, 8), 1);
    TGtTask* c = Task(Jan(5, 8), 1);
    TGtTask* d = Task(Jan(5, 8), 1);
    TGtRelationShip* ab = Link(a, b, ndSS);
    TGtRelationShip* ac = Link(a, c, ndFS);
    TGtRelationShip* ad = Link(a, d, ndSS);
    TGtRelationShip* bd = Link(b, d, ndFF);
    // The links come in the order in which they stand in the set, here the order of joining.
    // Asking for one kind only leaves some out.
    EXPECT_EQ(Model.GetRelationshipsFrom(a), (TGtRelationshipDynArray{ab, ac, ad}));
    EXPECT_EQ(Model.GetRelationshipsFrom(a, ndSS), (TGtRelationshipDynArray{ab, ad}));
    EXPECT_EQ(Model.GetRelationshipsTo(d), (TGtRelationshipDynArray{ad, bd}));
    EXPECT_EQ(Model.GetRelationshipsTo(d, ndFF), (TGtRelationshipDynArray{bd}));
    EXPECT_EQ(Model.Relationships()->FindRelationship(a, c), ac);
    // The pair is linked, but not with the kind asked for, so nothing is found.
    EXPECT_EQ(Model.Relationships()->FindRelationship(a, c, ndSS), nullptr);
    Model.DeleteRelationship(ac);
    // The links behind the removed one close up: ad goes from index 2 to 1 and bd from 3 to 2.
    EXPECT_EQ(ad->Index(), 1);
    EXPECT_EQ(Model.Relationships()->Items(2), bd);
    // The identifier was given at the join and does not follow the index, which is 2 by now.
    EXPECT_EQ(bd->ID(), 3);
    TGtRelationShip copy;
    // Copies the two tasks and the kind, but does not put the copy into any set.
    copy.Assign(bd);
    EXPECT_EQ(copy.Predecessor(), b);
    EXPECT_EQ(copy.Successor(), d);
    EXPECT_EQ(copy.DependType(), ndFF);
    EXPECT_FALSE(Model.Relationships()->Contains(&copy));
    // Copying onto an item of the set files it under its new tasks.
    ab->Assign(bd);
    EXPECT_EQ(Model.GetRelationshipsFrom(a), (TGtRelationshipDynArray{ad}));
    // ab now runs from b to d as well. It keeps index 0, so it comes before ad and bd although it
    // reached d last.
    EXPECT_EQ(Model.GetRelationshipsTo(d), (TGtRelationshipDynArray{ab, ad, bd}));
    EXPECT_TRUE(Model.GetRelationshipsTo(b).empty());
}

// A successor placed to end at a day's first working hour lands at the previous day's end,
// still before the anchor; applying again must see that nothing moves and stop.
TEST_F(LinkTest, RemovalsInAnyOrderKeepTheSetAndEveryTasksLinksInOrder) {
    // A hub with predecessors and successors, and links between those; removed in a
    // scattered order, with joins and a re-filing copy in between.
    TGtTask* hub = Task(Jan(1, 8), 1);
    std::vector<TGtTask*> preds, succs;
    for (int i = 0; i < 6; ++i)
        preds.push_back(Task(Jan(1, 8), 1));
    for (int i = 0; i < 10; ++i)
        succs.push_back(Task(Jan(10, 8), 1));
    std::vector<TGtRelationShip*> set; // what the set should hold, in its order
    // Ten links leave hub, six lead into it, and six go from the predecessors straight to
    // successors 4 to 9: 22 in all, mixed so that the links of one task are scattered over the
    // set.
    for (size_t i = 0; i < succs.size(); ++i) {
        set.push_back(Link(hub, succs[i], ndSS));
        if (i < preds.size())
            set.push_back(Link(preds[i], hub, ndSS));
        if (i >= 4)
            set.push_back(Link(preds[i - 4], succs[i], ndSS));
    }
    std::vector<TGtTask*> all{hub};
    all.insert(all.end(), preds.begin(), preds.end());
    all.insert(all.end(), succs.begin(), succs.end());
    // Works out the links of each task by going through the whole expected set, then compares them
    // with the lists the model keeps per task. The order has to match as well.
    auto expectLinks = [&] {
        for (TGtTask* t : all) {
            TGtRelationshipDynArray from, to;
            for (TGtRelationShip* d : set) {
                if (d->Predecessor() == t)
                    from.push_back(d);
                if (d->Successor() == t)
                    to.push_back(d);
            }
            EXPECT_EQ(Model.GetRelationshipsFrom(t), from) << t->Text();
            EXPECT_EQ(Model.GetRelationshipsTo(t), to) << t->Text();
            for (TGtTask* u : all) {
                // If a pair should have two links, the one earlier in the set is the answer
                // expected.
                TGtRelationShip* found = nullptr;
                for (TGtRelationShip* d : from)
                    if (d->Successor() == u && !found)
                        found = d;
                EXPECT_EQ(Model.Relationships()->FindRelationship(t, u), found);
            }
        }
        EXPECT_EQ(Model.Relationships()->Count(), static_cast<int>(set.size()));
    };
    // Checks position and index together, since each link has to know its own place in the set.
    auto expectSet = [&] {
        ASSERT_EQ(Model.Relationships()->Count(), static_cast<int>(set.size()));
        for (size_t i = 0; i < set.size(); ++i) {
            EXPECT_EQ(Model.Relationships()->Items(static_cast<int>(i)), set[i]);
            EXPECT_EQ(set[i]->Index(), static_cast<int>(i));
        }
    };
    auto remove = [&](std::initializer_list<size_t> positions) {
        for (size_t at : positions) {
            SCOPED_TRACE("removing the link at " + std::to_string(at));
            TGtRelationShip* d = set[at];
            // Taken out of the expected set before the model deletes it, because expectLinks reads
            // the tasks of each link still listed.
            set.erase(set.begin() + static_cast<std::ptrdiff_t>(at));
            Model.DeleteRelationship(d);
            EXPECT_FALSE(Model.Relationships()->Contains(d));
            expectLinks();
        }
    };
    expectSet();
    // The positions count in the set as it is at that moment, so 5 twice removes two neighbours.
    // Seven removals leave 15 of the 22 links.
    remove({0, 5, 5, 1, 10, 0, 3});
    set.push_back(Link(succs[0], succs[9], ndFS));
    expectLinks();
    remove({8, 2});
    expectSet();
    // The size is read before the first removal: 13, the last of the fourteen links left.
    remove({set.size() - 1, 0, 4, 1, 0});
    // Copying onto an item files it under its new tasks at its own place in the set.
    ASSERT_GE(set.size(), 3u);
    TGtRelationShip source;
    // A copy outside the set keeps the last link's tasks, so the two assignments below swap the
    // links at the back and at index 1. Both keep their places while their tasks change.
    source.Assign(set.back());
    set.back()->Assign(set[1]);
    set[1]->Assign(&source);
    expectLinks();
    expectSet();
    remove({1, 0});
    expectSet();
    // Empties the set from the middle, so that links on both sides stay to be checked until the
    // end.
    while (!set.empty())
        remove({set.size() / 2});
    expectSet();
    for (TGtTask* t : all)
        EXPECT_TRUE(Model.GetRelationshipsFrom(t).empty() && Model.GetRelationshipsTo(t).empty());
}

TEST_F(LinkTest, PlacingAtTheFirstWorkingHourEnds) {
    struct Row {
        TGtTaskDependency Kind;
        int PHours; // 0: a milestone, whose finish is its start
    };
    // Both rows put the anchor on Monday 8:00: SF takes the predecessor's start, and FF its
    // finish, which for a task of no hours is the same moment.
    for (const Row& r : {Row{ndSF, 4}, Row{ndFF, 0}}) {
        // Clearing restarts the identifiers, so s is Task2 in both rows, as the count below
        // expects.
        Model.Clear();
        TGtTask* p = Task(Jan(8, 8), r.PHours); // Monday 8:00
        TGtTask* s = Task(Jan(1, 8), 2);
        ASSERT_EQ(p->FinishTime(), r.PHours ? Jan(8, 12) : Jan(8, 8));
        ASSERT_TRUE(TryJoin(p, s, r.Kind));
        // Two working hours that end by Monday 8:00 are Friday 15:00-17:00. The finish stays
        // before the anchor, so comparing the two alone would call for the same push again and
        // again.
        EXPECT_EQ(s->StartTime(), Jan(5, 15)) << r.Kind;
        EXPECT_EQ(s->FinishTime(), Jan(5, 17)) << r.Kind;
        // A single change shows that the link was applied once and then found to be settled.
        EXPECT_EQ(Count("changed:Task2"), 1) << r.Kind;
        Log.clear();
        p->SetText("again"); // not a segment change: nothing is re-applied
        s->MoveTo(Jan(2, 8));
        EXPECT_EQ(s->FinishTime(), Jan(5, 17));
    }
}

// X is a summary over B; X -> A and A -> B. Every push of B grows X, which pushes A, which
// pushes B again: the propagation must notice it has come round and stop.
TEST_F(LinkTest, GrowingAParentOverItsOwnSuccessorsChainEnds) {
    TGtTask* x = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(x);
    TGtTask* a = Task(Jan(2, 8), 8);
    Link(x, a);
    ASSERT_TRUE(TryJoin(a, b));
    // Times are fractions of a day, so a billionth of a day, under a tenth of a millisecond, is
    // allowed for rounding.
    EXPECT_GE(b->StartTime(), a->FinishTime() - 1e-9);
    b->MoveTo(Jan(15, 8));
    // Only lower bounds are checked. Each round of pushes moves the goal again, so there is no
    // final place to expect, only that the call returns with A -> B kept.
    EXPECT_GE(a->StartTime(), Jan(15, 8));
    EXPECT_GE(b->StartTime(), a->FinishTime() - 1e-9);
    EXPECT_GE(x->FinishTime(), Jan(15, 9));
}

TEST_F(LinkTest, HandlersMayDeleteTasksWhilePushesAreUnderWay) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtTask* c = Task(Jan(3, 8), 8);
    Link(a, b);
    Link(b, c);
    // With this link c can be due for a push from a as well as from b when the handler deletes it,
    // so a push still waiting must not touch the freed task.
    Link(a, c, ndSS);
    Model.OnTaskChanged = TGtTaskNotify::FromCallable([&](TObject*, TGtTask* t) {
        if (t == b)
            Model.DeleteTask(c);
    });
    a->MoveTo(Jan(8, 8));
    EXPECT_EQ(b->StartTime(), Jan(9, 8));
    EXPECT_EQ(Model.Count(), 2);
    // Both links into c went with it, and the one from a to b remains.
    EXPECT_EQ(Model.Relationships()->Count(), 1);
}

TEST_F(LinkTest, AnEditMadeByAHandlerIsScheduledBeforeTheHandlerReturns) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtTask* x = Task(Jan(1, 8), 8);
    TGtTask* y = Task(Jan(2, 8), 8);
    Link(a, b);
    Link(x, y);
    bool once = false;
    Model.OnTaskChanged = TGtTaskNotify::FromCallable([&](TObject*, TGtTask* t) {
        // The handler acts on the first change of b only. Its own move of x raises further
        // changes, which come back in here.
        if (t != b || once)
            return;
        once = true;
        // This happens in the middle of the push started by moving a. It must not wait for that
        // one to finish: y has to be in place when the call returns.
        x->MoveTo(Jan(15, 8));
        EXPECT_EQ(y->StartTime(), Jan(16, 8)); // already pushed
    });
    a->MoveTo(Jan(8, 8));
    EXPECT_TRUE(once);
    EXPECT_EQ(b->StartTime(), Jan(9, 8));
}

TEST_F(LinkTest, AFailingPushLeavesTheModelUsable) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    Link(a, b);
    TGtWeekCalendar* week = Calendar.WeekCalendar();
    for (TGtWeekDay d : {wdMonday, wdTuesday, wdWesday, wdThursday, wdFriday})
        week->Days(d)->SetDayKind(dkRestDay);
    // With only rest days left there is no place for the task, and the error comes out through the
    // push. This is the state the next move must recover from.
    EXPECT_ANY_THROW(a->MoveTo(Jan(8, 8))); // no working time left anywhere
    for (TGtWeekDay d : {wdMonday, wdTuesday, wdWesday, wdThursday, wdFriday})
        week->Days(d)->SetDayKind(dkWorkDay);
    // Anything left over from the broken push, such as a mark that one is still running, would
    // show here as b not following a.
    a->MoveTo(Jan(15, 8));
    EXPECT_EQ(b->StartTime(), Jan(16, 8));
}

// A linked pair made kin afterwards: the successor moved under its own predecessor.
TEST_F(LinkTest, LinkedTaskMovedUnderItsPredecessorStillSettles) {
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* s = Task(Jan(2, 8), 8);
    Link(p, s);
    // A join between the two would now be refused as kin, but the link made earlier stays in
    // force.
    Model.MoveTask(s, p);
    s->MoveTo(Jan(3, 8));
    // Moving s makes p grow to cover it, and p's later finish pushes s again. As in the chain
    // above, the call must come to an end with the link kept.
    EXPECT_GE(s->StartTime(), p->FinishTime() - 1e-9);
    EXPECT_GE(p->FinishTime(), Jan(3, 17));
}

TEST_F(LinkTest, ReachabilityOnDiamondsIsLinear) {
    // Fifty layers of two tasks, each linked to both of the next layer: 2^50 paths.
    std::vector<TGtTask*> layer{Task(Jan(1, 8), 1), Task(Jan(1, 8), 1)};
    TGtTask* first = layer[0];
    // Observers are held back while the layers are built, with four joins for each of the fifty.
    Model.BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        std::vector<TGtTask*> next{Task(Jan(1, 8), 1), Task(Jan(1, 8), 1)};
        for (TGtTask* p : layer)
            for (TGtTask* s : next)
                ASSERT_TRUE(TryJoin(p, s));
        layer = next;
    }
    Model.EndUpdate();
    // The target comes first and the start second: the last layer is reached from the first, but
    // not the other way round.
    EXPECT_TRUE(Model.Relationships()->IsReachable(layer[1], first));
    EXPECT_FALSE(Model.Relationships()->IsReachable(first, layer[1]));
    EXPECT_FALSE(TryJoin(layer[1], first));
    TGtTask* loose = Task(Jan(1, 8), 1);
    // A task outside the diamonds can still be linked, so the refusal above is due to the cycle
    // alone.
    EXPECT_TRUE(TryJoin(layer[1], loose));
}

// The search runs from both ends; whatever the shape, it must answer as a plain walk from
// the start does: some task reached along dependencies and from parents to children has a
// dependency to the target (a child reached is no target itself). Random trees with random
// links, cycles among them (Add checks nothing) and a subtree taken out of the tree, which
// keeps its parent field but no longer hangs in its parent's list.
TEST(LinkSearchTest, ReachabilityAgreesWithAWalkFromTheStart) {
    TGtSimpleModel Model; // no calendar: cycles of links push nothing
    // The plain walk that gives the expected answers. The target is tested before the list of seen
    // tasks is asked, so a cycle back to the start counts: with p > s and s > p, p is reachable
    // from itself.
    auto walk = [&](const TGtTask* ATarget, const TGtTask* AFrom) {
        std::vector<const TGtTask*> pending{AFrom}, seen{AFrom};
        while (!pending.empty()) {
            const TGtTask* t = pending.back();
            pending.pop_back();
            std::vector<const TGtTask*> next;
            for (const TGtRelationShip* d : Model.GetRelationshipsFrom(t)) {
                if (d->Successor() == ATarget)
                    return true;
                next.push_back(d->Successor());
            }
            for (const TGtTask* c : t->Children())
                next.push_back(c);
            for (const TGtTask* n : next)
                if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
                    seen.push_back(n);
                    pending.push_back(n);
                }
        }
        return false;
    };
    // A fixed seed gives the same trees and links in each run, so a round that fails can be
    // repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        Model.Clear();
        std::vector<TGtTask*> tasks;
        for (int i = 0; i < 24; ++i) {
            // About a third of the tasks go under an earlier one. The first has none to choose
            // from, and the test of i keeps the remainder by an empty list's size from being
            // taken.
            TGtTask* parent = i > 0 && random() % 3 == 0 ? tasks[random() % tasks.size()] : nullptr;
            tasks.push_back(parent ? Model.AddChildTask(parent) : Model.AddTask());
        }
        const int links = 10 + static_cast<int>(random() % 30);
        for (int i = 0; i < links; ++i) {
            TGtTask* p = tasks[random() % tasks.size()];
            TGtTask* s = tasks[random() % tasks.size()];
            if (p != s)
                Model.Relationships()->Add(p, s, ndFS);
        }
        // In the odd rounds a subtree is taken out, but its tasks stay in the list and are asked
        // about like the rest.
        if (round % 2 == 1)
            Model.DetachTask(tasks[random() % tasks.size()]);
        // All 576 pairs of the 24 tasks are compared, a task with itself included.
        for (const TGtTask* target : tasks)
            for (const TGtTask* from : tasks)
                ASSERT_EQ(Model.Relationships()->IsReachable(target, from), walk(target, from))
                    << "round " << round << ", target " << target->ID() << ", from " << from->ID();
    }
}

TEST_F(LinkTest, LongChainIsPushedWithoutDeepRecursion) {
    constexpr int N = 100000;
    Model.OnTaskChanged = nullptr;
    Model.BeginUpdate();
    std::vector<TGtTask*> chain{Task(Jan(1, 8), 1)};
    for (int i = 1; i < N; ++i) {
        chain.push_back(Task(Jan(1, 8), 1));
        bool joined = false;
        // The new task has no successor yet, so each join pushes one task only and building the
        // chain stays cheap. The long push comes with the move below.
        Model.JoinRelationship(chain[i - 1], chain[i], joined);
        ASSERT_TRUE(joined);
    }
    Model.EndUpdate();
    const TDateTime lastBefore = chain.back()->StartTime();
    // One day counts as 1, so this adds seven. The push then has to run through 99999 links, too
    // many for a call nested at each one.
    chain.front()->MoveTo(chain.front()->StartTime() + 7); // a week later
    // The end of the chain has to move by about the same week; a day is left as slack.
    EXPECT_GT(chain.back()->StartTime(), lastBefore + 6);
    // Samples eleven neighbouring pairs spread over the chain instead of testing them all.
    for (int i = 1; i < N; i += 9973)
        EXPECT_GE(chain[i]->StartTime(), chain[i - 1]->FinishTime() - 1e-9) << i;
}

} // namespace

/*
 * Checks a model's task tree: creating, moving, detaching and deleting tasks, finding them by
 * identifier, splitting them, following calendar changes and freeing them with the model. The
 * fixture supplies Model, Calendar and Log, a list of event strings, besides helpers that make
 * tasks and links. Many tests lay out a small tree, make one call and compare the events raised
 * and the tree that is left. Texts and identifiers follow the order of creation, so the first task
 * of a fresh model is Task1 with identifier 1. January 1 is a Monday, and working days run
 * 8:00-12:00 and 13:00-17:00.
 */
#include "ModelFixture.h"

#include <algorithm>

namespace {

class TreeTest : public ModelTest {
protected:
    // Pre-order through the model's own navigation.
    std::vector<TGtTask*> PreOrder() {
        std::vector<TGtTask*> out;
        // Holds the ancestors of t whose children are being walked, the nearest one last.
        std::vector<TGtTask*> stack;
        TGtTask* t = Model.First();
        while (t) {
            out.push_back(t);
            if (TGtTask* c = Model.FirstChild(t)) {
                stack.push_back(t);
                t = c;
                continue;
            }
            // Next and NextChild serve different lists: a task with a parent finds its sibling
            // through that parent, a top-level task through Next.
            TGtTask* next = t->Parent() ? Model.NextChild(t->Parent(), t) : Model.Next(t);
            // After a last sibling the walk climbs until some ancestor has a following sibling.
            // With a > (b > b1, c), b1 has none, so b is popped and c comes next. An empty stack
            // and no next task end the walk.
            while (!next && !stack.empty()) {
                TGtTask* up = stack.back();
                stack.pop_back();
                next = up->Parent() ? Model.NextChild(up->Parent(), up) : Model.Next(up);
            }
            t = next;
        }
        return out;
    }
};

TEST_F(TreeTest, IdentifiersCountFromOneAndRestartAfterClear) {
    EXPECT_EQ(Model.AddTask()->ID(), 1);
    EXPECT_EQ(Model.AddTask()->ID(), 2);
    Model.Clear();
    EXPECT_EQ(Model.Count(), 0);
    EXPECT_EQ(Model.AddTask()->ID(), 1);
}

TEST_F(TreeTest, ChildStartsWithOneHourAtItsParentsStart) {
    TGtTask* p = Task(Jan(1, 8), 8);
    TGtTask* c = Model.AddChildTask(p);
    EXPECT_EQ(c->StartTime(), Jan(1, 8));
    // The new child gets one working hour whatever the parent's length: 8:00 to 9:00 under a
    // parent of eight hours.
    EXPECT_EQ(c->FinishTime(), Jan(1, 9));
    EXPECT_EQ(c->TotalHours(), 1);
    // The log is compared whole, so the order counts: the child's change is reported before its
    // addition.
    EXPECT_EQ(Log, (std::vector<std::string>{"changed:Task2", "kind4", "kind1", "added:Task2"}));
}

TEST_F(TreeTest, AddChildTaskRefusesAParentOfAnotherModel) {
    TGtSimpleModel other;
    TGtTask* stranger = other.AddTask();
    // The parent has to be checked before anything is created, since neither an event, a task nor
    // an identifier may be left behind by the refused call.
    EXPECT_THROW(Model.AddChildTask(stranger), EGtError);
    EXPECT_EQ(Model.Count(), 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Model.AddTask()->ID(), 1); // no identifier was used up
}

TEST_F(TreeTest, DeletingASubtreeRaisesEventsParentFirstAndDropsItsLinks) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(a);
    TGtTask* b1 = Model.AddChildTask(b);
    TGtTask* c = Model.AddChildTask(a);
    TGtTask* other = Task(Jan(3, 8), 8);
    // The two links cross the edge of the subtree in opposite directions, so deleting a must also
    // clear them from the lists of other, which stays.
    Link(b1, other);
    Link(other, c, ndFF);
    ASSERT_EQ(Model.Relationships()->Count(), 2);
    Log.clear();
    Model.DeleteTask(a);
    std::vector<std::string> deleted;
    for (const auto& e : Log)
        if (e.rfind("deleted:", 0) == 0)
            deleted.push_back(e);
    // Created in the order a, b, b1, c, the tasks are Task1 to Task4, and this is also their
    // pre-order: a child is reported after its parent and before its parent's next sibling.
    EXPECT_EQ(deleted, (std::vector<std::string>{"deleted:Task1", "deleted:Task2", "deleted:Task3", "deleted:Task4"}));
    EXPECT_EQ(Model.Count(), 1);
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    EXPECT_TRUE(Model.GetRelationshipsTo(other).empty());
    EXPECT_EQ(Model.FindTaskByID(3), nullptr);
    EXPECT_EQ(Model.LastChangeKind(), 2);
    (void)b;
    (void)c;
}

TEST_F(TreeTest, DeletingAForeignOrDeletedTaskDoesNothing) {
    TGtSimpleModel other;
    TGtTask* stranger = other.AddTask();
    TGtTask* t = Task(Jan(1, 8), 1);
    Model.DeleteTask(stranger);
    EXPECT_EQ(other.Count(), 1);
    Model.DeleteTask(t);
    Log.clear();
    // t left the model in the call before, so this one has to notice that and return without
    // raising an event.
    Model.DeleteTask(t);
    EXPECT_TRUE(Log.empty());
}

// Handlers that call back into the model while a subtree goes must leave nothing dangling.
TEST_F(TreeTest, HandlersMayTouchTheModelWhileASubtreeIsDeleted) {
    TGtTask* root = Task(Jan(1, 8), 8);
    TGtTask* child = Model.AddChildTask(root);
    TGtTask* grandchild = Model.AddChildTask(child);
    TGtTask* loose = Task(Jan(2, 8), 8);
    TGtTask* other = Task(Jan(3, 8), 8);
    std::vector<std::string> seen;
    Model.OnDeleteTask = TGtTaskNotify::FromCallable([&](TObject*, TGtTask* t) {
        seen.push_back(t->Text());
        Model.DeleteTask(t);    // again: ignored
        Model.DeleteTask(root); // an ancestor of what is being deleted: refused
        // Deleting loose from here runs this same handler again, nested inside the call for
        // grandchild. That is why Task4 comes last in seen, and why only root and other, two
        // top-level tasks, remain.
        if (t == grandchild)
            Model.DeleteTask(loose);
        // Starts as true, so the check below passes only if the refused join writes false.
        bool joined = true;
        Model.JoinRelationship(t, other, joined); // the dying task takes no new links
        EXPECT_FALSE(joined);
    });
    Model.DeleteTask(child);
    EXPECT_EQ(seen, (std::vector<std::string>{"Task2", "Task3", "Task4"}));
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_FALSE(root->HasChildren());
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    // Taken off before Clear, so that the handler's own deletions and its reference to root play
    // no part in emptying the model.
    Model.OnDeleteTask = nullptr;
    Model.Clear();
    EXPECT_EQ(Model.Count(), 0);
}

TEST_F(TreeTest, DeepTreeIsDeletedWithoutRecursion) {
    TGtTask* t = Task(Jan(1, 8), 1);
    // With 100001 tasks, the fixture's handlers would only add work and log entries. The depth is
    // what matters here: a deletion that called itself once per level could run out of stack.
    Model.OnTaskChanged = nullptr;
    Model.OnAddTask = nullptr;
    Model.OnDeleteTask = nullptr;
    Model.BeginUpdate();
    for (int i = 0; i < 100000; ++i)
        t = Model.AddChildTask(t);
    // The top task has identifier 1 and the loop adds 100000 more, so the deepest one has 100001.
    EXPECT_EQ(Model.FindTaskByID(100001), t);
    Model.DeleteTask(Model.First());
    EXPECT_EQ(Model.Count(), 0);
}

TEST_F(TreeTest, MovingATaskKeepsItInTheTreeOnce) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 8);
    TGtTask* c = Task(Jan(3, 8), 8);
    Model.MoveTask(a, c);
    // Count covers the top level only, so it falls from 3 to 2 although a is still in the tree.
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_EQ(a->Parent(), c);
    EXPECT_EQ(PreOrder(), (std::vector<TGtTask*>{b, c, a}));
    EXPECT_EQ(Model.Next(b), c);
    EXPECT_EQ(Model.Prior(c), b);
    EXPECT_EQ(Model.Next(c), nullptr);
    EXPECT_EQ(Model.NextChild(b, a), nullptr); // not b's child
    // A null parent means the top level, and the task goes to its end: a was first to begin with
    // and is now last.
    Model.MoveTask(a, nullptr);
    EXPECT_EQ(PreOrder(), (std::vector<TGtTask*>{b, c, a}));
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(Model.Last(), a);
}

TEST_F(TreeTest, SiblingsKeepTheirOrderWhicheverPlaceATaskLeavesFrom) {
    // Tasks leave from the front, the back and the middle, often enough that the lists
    // drop their unused fronts along the way.
    TGtTask* p = Task(Jan(1, 8), 8);
    std::vector<TGtTask*> kids, top{p};
    for (int i = 0; i < 12; ++i)
        kids.push_back(Model.AddChildTask(p));
    // Compares the model with kids and top, the expected lists, both by position and by neighbour;
    // the first task must have no prior and the last no next. An ASSERT that fails in here leaves
    // the lambda only, and the calling loop goes on.
    auto expectLists = [&] {
        ASSERT_EQ(std::vector<TGtTask*>(p->Children().begin(), p->Children().end()), kids);
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(Model.PriorChild(p, kids[i]), i > 0 ? kids[i - 1] : nullptr);
            EXPECT_EQ(Model.NextChild(p, kids[i]), i + 1 < kids.size() ? kids[i + 1] : nullptr);
        }
        ASSERT_EQ(Model.Count(), static_cast<int>(top.size()));
        for (size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(Model.Tasks(static_cast<int>(i)), top[i]);
            EXPECT_EQ(Model.Prior(top[i]), i > 0 ? top[i - 1] : nullptr);
            EXPECT_EQ(Model.Next(top[i]), i + 1 < top.size() ? top[i + 1] : nullptr);
        }
    };
    // Each position counts in the list as it is by then. It shrinks from 12 to 2, so 9 is the last
    // of ten children, while 4 is the middle of nine.
    for (size_t at : {0, 0, 9, 4, 1, 0, 0, 3, 2, 0}) {
        SCOPED_TRACE("child leaving from " + std::to_string(at));
        TGtTask* t = kids[at];
        Model.MoveTask(t, nullptr);
        // The expected lists are changed by hand in the way MoveTask should do it: out of the old
        // place, and in at the end of the new list.
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(at));
        top.push_back(t);
        expectLists();
    }
    // Position 0 is p itself, which cannot go under itself, so the positions start at 1. The list
    // holds 11 tasks at first and 6 at the end.
    for (size_t at : {1, 1, 7, 5, 1}) {
        SCOPED_TRACE("top-level task leaving from " + std::to_string(at));
        TGtTask* t = top[at];
        Model.MoveTask(t, p);
        top.erase(top.begin() + static_cast<std::ptrdiff_t>(at));
        kids.push_back(t);
        expectLists();
    }
}

TEST_F(TreeTest, DeletingAWideParentWithLinksKeepsItsOrderOfEvents) {
    TGtTask* p = Task(Jan(1, 8), 8);
    std::vector<TGtTask*> kids;
    for (int i = 0; i < 30; ++i)
        kids.push_back(Model.AddChildTask(p));
    TGtTask* before = Task(Jan(1, 8), 1);
    TGtTask* after = Task(Jan(20, 8), 1);
    TGtTask* other = Task(Jan(21, 8), 1);
    bool joined = false;
    // Links of the children in an order that is not the tree's, and one that stays.
    for (int i = 29; i >= 0; i -= 3) {
        Model.JoinRelationship(kids[static_cast<size_t>(i)], after, joined, ndFS);
        Model.JoinRelationship(before, kids[static_cast<size_t>(29 - i)], joined, ndSS);
    }
    TGtRelationShip* stays = Model.JoinRelationship(after, other, joined, ndFF);
    // The loop runs for i = 29, 26, .. 2, ten rounds of two links. Children 2, 5, .. 29 lead to
    // after, children 0, 3, .. 27 follow before, and those between have no link. With the one that
    // stays, this makes 21.
    ASSERT_EQ(Model.Relationships()->Count(), 21);
    // Built before the deletion, because the links and texts it reads are gone afterwards. The
    // parent comes first, then for each child the removal of its links followed by the child
    // itself.
    std::vector<std::string> expected{"deleted:" + p->Text()};
    for (TGtTask* k : kids) {
        std::vector<TGtRelationShip*> mine = Model.GetRelationshipsFrom(k);
        for (TGtRelationShip* d : Model.GetRelationshipsTo(k))
            mine.push_back(d);
        std::sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->Index() > b->Index(); });
        for (TGtRelationShip* d : mine)
            expected.push_back("remove:" + d->Predecessor()->Text() + ">" + d->Successor()->Text());
        expected.push_back("deleted:" + k->Text());
    }
    std::vector<std::string> log;
    size_t next = 0; // the child being deleted
    // Set after the joins above, so the log receives nothing but the removals.
    Model.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
        [&](TObject*, TGtTask* a, TGtTask* b, TGtRelationOperation, TGtTaskDependency, bool&) {
            log.push_back("remove:" + a->Text() + ">" + b->Text());
        });
    Model.OnDeleteTask = TGtTaskNotify::FromCallable([&](TObject*, TGtTask* t) {
        log.push_back("deleted:" + t->Text());
        if (t == p)
            return;
        // The children before it are gone; it is still the first child.
        EXPECT_EQ(t, kids[next]);
        EXPECT_EQ(Model.FirstChild(p), t);
        // The child being reported still counts: 30 at the first call, when next is 0, and 1 at
        // the last.
        EXPECT_EQ(p->ChildCount(), static_cast<int>(kids.size() - next));
        ++next;
    });
    Model.DeleteTask(p);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Model.Count(), 3);
    EXPECT_EQ(Model.Relationships()->Count(), 1);
    EXPECT_EQ(Model.Relationships()->Items(0), stays);
    // It was joined as the 21st link, at index 20. With the twenty before it gone it must have
    // moved to the front.
    EXPECT_EQ(stays->Index(), 0);
    EXPECT_EQ(Model.GetRelationshipsTo(after), (TGtRelationshipDynArray{}));
    EXPECT_TRUE(Model.GetRelationshipsFrom(before).empty());
    EXPECT_EQ(Model.GetRelationshipsFrom(after), (TGtRelationshipDynArray{stays}));
}

TEST_F(TreeTest, MovingATaskUnderItselfOrItsSubtreeIsRefused) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(a);
    TGtTask* c = Model.AddChildTask(b);
    const std::vector<TGtTask*> before = PreOrder();
    // The same rule is tried through each way of moving: MoveTask under itself and under a
    // grandchild, SetParentID with the identifier of a child, and SetParent with a child. Letting
    // one through would cut a ring of tasks off from the tree.
    Model.MoveTask(a, a);
    Model.MoveTask(a, c);
    b->SetParentID(c->ID());
    a->SetParent(b);
    EXPECT_EQ(PreOrder(), before);
    EXPECT_TRUE(Model.ContainsTask(c));
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Parent(), a);
    // A proper move through SetParentID and SetParent still works.
    c->SetParentID(-1);
    // The parent identifier -1 brought c to the top level, beside a.
    EXPECT_EQ(Model.Count(), 2);
    Log.clear();
    c->SetParent(a);
    EXPECT_EQ(c->Parent(), a);
    EXPECT_EQ(Count("changed:Task3"), 1);
}

TEST_F(TreeTest, FindTaskByIDSearchesCollapsedSubtreesAndPrefersPreOrder) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(a);
    TGtTask* c = Task(Jan(2, 8), 8);
    // A collapsed task hides its children from view, but the search must still go into them.
    a->SetExpanded(false);
    EXPECT_EQ(Model.FindTaskByID(2), b);
    EXPECT_EQ(Model.FindTaskByID(-1), nullptr);
    EXPECT_EQ(Model.FindTaskByID(99), nullptr);
    // Identifiers set by a loader may repeat: the first in pre-order wins.
    c->SetID(7);
    b->SetID(7);
    EXPECT_EQ(Model.FindTaskByID(7), b);
    Model.MoveTask(b, c); // now after c in pre-order
    EXPECT_EQ(Model.FindTaskByID(7), c);
    // No task has 2 any more: b gave it up when it took 7.
    EXPECT_EQ(Model.FindTaskByID(2), nullptr);
    // No task has identifier 42. As joined starts as true, the refusal has to write false.
    bool joined = true;
    Model.JoinRelationshipByID(1, 42, joined);
    EXPECT_FALSE(joined);
}

// Identifiers live in a table up to a few times the number of tasks, the rest (repeats, far
// identifiers) beside it: a task must be found wherever its identifier was put, also after
// the table grew over an identifier kept beside it, and a repeat steps in for a deleted task.
TEST_F(TreeTest, TasksAreFoundByIdentifierWhereverTheIndexKeepsThem) {
    TGtTask* a = Model.AddTask();
    TGtTask* b = Model.AddTask();
    TGtTask* c = Model.AddTask();
    c->SetID(2000000000);
    EXPECT_EQ(Model.FindTaskByID(2000000000), c);
    EXPECT_EQ(Model.FindTaskByID(3), nullptr);
    // b now repeats the identifier of a. The lookup goes on answering a, which is earlier in
    // pre-order, until a is deleted and b steps in.
    b->SetID(1);
    EXPECT_EQ(Model.FindTaskByID(1), a);
    Model.DeleteTask(a);
    EXPECT_EQ(Model.FindTaskByID(1), b);
    // 3 is free since c took its far identifier. The entry under 1 must go at the same time.
    b->SetID(3);
    EXPECT_EQ(Model.FindTaskByID(1), nullptr);
    EXPECT_EQ(Model.FindTaskByID(3), b);

    TGtTask* far = Model.AddTask();
    far->SetID(5000); // beyond the table of a few tasks
    std::vector<TGtTask*> more;
    for (int i = 0; i < 2000; ++i)
        more.push_back(Model.AddTask());
    more.back()->SetID(8000); // the table grows over 5000
    EXPECT_EQ(Model.FindTaskByID(5000), far);
    EXPECT_EQ(Model.FindTaskByID(8000), more.back());
    // A repeat of an identifier that far already holds; it has to be remembered though the lookup
    // does not answer it yet.
    more.front()->SetID(5000);
    EXPECT_EQ(Model.FindTaskByID(5000), far); // earlier in pre-order
    // Here the repeat steps in because the first holder changes its identifier, not because it is
    // deleted.
    far->SetID(5001);
    EXPECT_EQ(Model.FindTaskByID(5000), more.front());
    EXPECT_EQ(Model.FindTaskByID(5001), far);
    Model.DeleteTask(far);
    EXPECT_EQ(Model.FindTaskByID(5001), nullptr);
    EXPECT_EQ(Model.FindTaskByID(2000000000), c);
    EXPECT_EQ(Model.FindTaskByID(more[1]->ID()), more[1]);
}

TEST_F(TreeTest, DetachedSubtreeIsNoLongerContained) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Model.AddChildTask(a);
    EXPECT_TRUE(Model.DetachTask(a));
    EXPECT_FALSE(Model.ContainsTask(a));
    EXPECT_FALSE(Model.ContainsTask(b));
    EXPECT_EQ(Model.FindTaskByID(2), nullptr);
    // Detaching twice is harmless: the second call finds a outside the tree and returns false.
    EXPECT_FALSE(Model.DetachTask(a));
    // The subtree comes back as a whole, so b is contained again without being inserted itself.
    Model.InsertTask(nullptr, a);
    EXPECT_TRUE(Model.ContainsTask(b));
}

// Deleting a task object itself does what the model's DeleteTask does: its events, its
// links and its subtree go, and nothing in the model points at it any more (run under the
// address sanitizer, a use after free fails this test).
TEST_F(TreeTest, DeletingATaskObjectDirectlyIsADeleteTask) {
    TGtTask* p = Task(Jan(1, 8), 8);
    p->SetText("p");
    TGtTask* a = Task(Jan(2, 8), 8);
    a->SetText("a");
    TGtTask* child = Model.AddChildTask(a);
    child->SetText("child");
    TGtTask* s = Task(Jan(4, 8), 8);
    s->SetText("s");
    // One link enters the doomed subtree at a and the other leaves it from child, so both p and s,
    // which stay, have a link to lose.
    Link(p, a);
    Link(child, s);
    Log.clear();
    delete a;
    EXPECT_EQ(Count("deleted:a"), 1);
    EXPECT_EQ(Count("deleted:child"), 1);
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_EQ(Model.Relationships()->Count(), 0);
    EXPECT_EQ(Model.FindTaskByID(2), nullptr);
    EXPECT_EQ(Model.FindTaskByID(3), nullptr);
    EXPECT_EQ(PreOrder(), (std::vector<TGtTask*>{p, s}));

    // A child on its own: its parent stays, and so does the rest of the model.
    TGtTask* b = Model.AddChildTask(s);
    delete b;
    EXPECT_FALSE(s->HasChildren());
    // A task detached from the tree, with its own child.
    TGtTask* d = Task(Jan(8, 8), 8);
    TGtTask* dc = Model.AddChildTask(d);
    ASSERT_TRUE(Model.DetachTask(d));
    // The model no longer has d in its tree, yet deleting it must still take dc along.
    delete d;
    EXPECT_FALSE(Model.ContainsTask(dc));
    EXPECT_EQ(PreOrder(), (std::vector<TGtTask*>{p, s}));
    // The model goes on working with what is left.
    TGtTask* e = Model.AddTask();
    Link(s, e);
    // s now fills January 9 to 17:00, so e, linked after it, has to be pushed: scheduling still
    // works after all these deletions.
    s->Durations()->First()->SetStartAndHours(8, Jan(9, 8));
    EXPECT_GE(e->StartTime(), s->FinishTime());
    Model.DeleteTask(p);
    EXPECT_EQ(Model.Count(), 2);
}

TEST_F(TreeTest, UpdateBracketHoldsObserversBack) {
    Model.BeginUpdate();
    Model.BeginUpdate();
    // The task's own event comes through at once, while the observers' notification is held back
    // to the end of the bracket.
    Task(Jan(1, 8), 8)->SetText("x");
    EXPECT_EQ(Count("kind4"), 0);
    EXPECT_EQ(Count("changed:x"), 1);
    Model.EndUpdate(); // brackets do not nest
    EXPECT_EQ(Log, (std::vector<std::string>{"changed:x", "kind4"}));
    Log.clear();
    // No bracket is open by now, yet the observers are told once more: the call does not depend on
    // a matching BeginUpdate.
    Model.EndUpdate();
    EXPECT_EQ(Log, (std::vector<std::string>{"kind4"}));
}

TEST_F(TreeTest, ParentGrowsToCoverAMovedChildAndNeverShrinks) {
    TGtTask* p = Task(Jan(2, 8), 16); // Tue 8:00 .. Wed 17:00
    TGtTask* c = Model.AddChildTask(p);
    c->Durations()->First()->SetStartAndHours(2, Jan(2, 10)); // inside
    EXPECT_EQ(p->StartTime(), Jan(2, 8));
    EXPECT_EQ(p->FinishTime(), Jan(3, 17));
    // The parent's start follows the child to Monday 8:00, while its finish stays.
    c->MoveTo(Jan(1, 8)); // before the parent's start
    EXPECT_EQ(p->StartTime(), Jan(1, 8));
    EXPECT_EQ(p->FinishTime(), Jan(3, 17));
    // Two hours from Thursday 16:00 give one hour that day and one on Friday, up to 9:00. The
    // parent's start stays on Monday although no child is there any longer.
    c->MoveTo(Jan(4, 16)); // past the parent's finish
    EXPECT_EQ(p->StartTime(), Jan(1, 8));
    EXPECT_EQ(p->FinishTime(), Jan(5, 9));
}

TEST_F(TreeTest, CalendarChangeRecalculatesAndReschedules) {
    TGtTask* a = Task(Jan(1, 8), 8);
    TGtTask* b = Task(Jan(2, 8), 4);
    Link(a, b);
    // Working days end at 16:00 now; the calendar component tells its listeners through a part.
    for (TGtWeekDay d : {wdMonday, wdTuesday, wdWesday, wdThursday, wdFriday})
        Calendar.WeekCalendar()->Days(d)->WorkTime()->SetTo2(16.0 / 24);
    Calendar.DefaultWorkTime()->SetFrom1(8.0 / 24);
    // Monday has only seven working hours now, 8:00-12:00 and 13:00-16:00, so the eighth hour of a
    // falls on Tuesday 8:00-9:00 and pushes b on to 9:00.
    EXPECT_EQ(a->FinishTime(), Jan(2, 9));
    EXPECT_EQ(b->StartTime(), Jan(2, 9));
    Model.SetDefaultCalendar(nullptr);
    Calendar.DefaultWorkTime()->SetFrom1(8.0 / 24); // no longer listened to
}

TEST_F(TreeTest, CalendarRemovalClearsTheLink) {
    auto* cal = new TGtCalendar();
    TGtSimpleModel m;
    m.SetDefaultCalendar(cal);
    // The calendar goes before the model that uses it, so the model has to be told and drop its
    // pointer, or it would keep one to freed memory.
    delete cal;
    EXPECT_EQ(m.DefaultCalendar(), nullptr);
}

TEST_F(TreeTest, SplittingMakesTwoSegmentsUnlessThePartsTouch) {
    TGtTask* t = Task(Jan(1, 8), 16); // Mon 8:00 .. Tue 17:00
    // The first part ends Monday 17:00 and the second starts Tuesday 8:00. The night between keeps
    // them apart, and no working hour is lost.
    Model.SplitTask(t, Jan(2, 8));
    ASSERT_EQ(t->Durations()->Count(), 2);
    EXPECT_EQ(t->Durations()->Items(0)->FinishTime(), Jan(1, 17));
    EXPECT_EQ(t->Durations()->Items(1)->StartTime(), Jan(2, 8));
    EXPECT_EQ(t->TotalHours(), 16);

    TGtTask* u = Task(Jan(8, 8), 8);
    Model.SplitTask(u, Jan(8, 10)); // the parts touch and merge again
    EXPECT_EQ(u->Durations()->Count(), 1);
    EXPECT_EQ(u->TotalHours(), 8);

    TGtTask* parent = Task(Jan(1, 8), 8);
    Model.AddChildTask(parent);
    const TDateTime finish = parent->FinishTime();
    // A task with children is not split: it keeps its one segment and its finish.
    Model.SplitTask(parent, Jan(1, 10));
    EXPECT_EQ(parent->Durations()->Count(), 1);
    EXPECT_EQ(parent->FinishTime(), finish);
}

class TBigTask : public TGtTask {
public:
    using TGtTask::TGtTask;
};

class TFailingTask : public TGtTask {
public:
    // Throws after the base class is built, so what the TGtTask constructor did is undone by its
    // destructor while AddTask is still running.
    explicit TFailingTask(TComponent* AOwner) : TGtTask(AOwner) { throw EGtError("no"); }
};

class TOwnRelationships : public TGtRelationships {
public:
    using TGtRelationships::TGtRelationships;
};

TEST_F(TreeTest, TaskAndRelationshipClassesMayBeSubstituted) {
    Model.OnGetTaskClass = TOnGetTaskClass::FromCallable([](TObject*, TGtTaskClass& cls) { cls = GtTaskClassOf<TBigTask>(); });
    EXPECT_NE(dynamic_cast<TBigTask*>(Model.AddTask()), nullptr);
    // A failing constructor uses up no identifier and adds nothing.
    Model.OnGetTaskClass = TOnGetTaskClass::FromCallable([](TObject*, TGtTaskClass& cls) { cls = GtTaskClassOf<TFailingTask>(); });
    EXPECT_THROW(Model.AddTask(), EGtError);
    Model.OnGetTaskClass = nullptr;
    // The first task took 1 and the failed one nothing, so this one gets 2.
    EXPECT_EQ(Model.AddTask()->ID(), 2);
    EXPECT_EQ(Model.Count(), 2);

    // The class of the relationship set is handed to the constructor, whereas the task class above
    // is changed between one task and the next.
    TGtSimpleModel own(nullptr, TGtGetRelationShipsClass::FromCallable([](TObject*, TGtRelationshipsClass& cls) {
                           cls = [](TGtCustomModel* m) -> std::unique_ptr<TGtRelationships> {
                               return std::make_unique<TOwnRelationships>(m);
                           };
                       }));
    EXPECT_NE(dynamic_cast<TOwnRelationships*>(own.Relationships()), nullptr);
}

TEST_F(TreeTest, DestroyingTheModelRaisesNoEvents) {
    // Declared outside the block, so that it outlives the model and would show an event raised by
    // the destructor.
    std::vector<std::string> log;
    {
        TGtSimpleModel m;
        m.OnDeleteTask = TGtTaskNotify::FromCallable([&](TObject*, TGtTask*) { log.push_back("deleted"); });
        m.OnRelationshipChanging = TGtRelationShipEvent::FromCallable(
            [&](TObject*, TGtTask*, TGtTask*, TGtRelationOperation op, TGtTaskDependency, bool&) {
                log.push_back(op == roJoin ? "join" : "remove");
            });
        TGtTask* a = m.AddTask();
        TGtTask* b = m.AddTask();
        bool joined = false;
        m.JoinRelationship(a, b, joined);
        EXPECT_TRUE(joined);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"join"}));
}

// Records the identifier of each task freed.
std::vector<int>* GFreedTasks = nullptr;
class TCountedTask : public TGtTask {
public:
    using TGtTask::TGtTask;
    // ID() can still be read here because the TGtTask part is destroyed after this body. Without a
    // list set, nothing is recorded.
    ~TCountedTask() override {
        if (GFreedTasks)
            GFreedTasks->push_back(ID());
    }
};

// The model frees what it holds all at once: every task of the tree at any depth, one taken
// out of the tree and one a deletion left to the undo stack, each once, its dependencies
// with them, and nobody is told.
TEST_F(TreeTest, DestroyingTheModelFreesEveryTaskOnce) {
    std::vector<int> freed;
    GFreedTasks = &freed;
    int notified = 0;
    {
        TGtSimpleModel m;
        m.OnGetTaskClass =
            TOnGetTaskClass::FromCallable([](TObject*, TGtTaskClass& cls) { cls = GtTaskClassOf<TCountedTask>(); });
        m.EnableUndo();
        TGtTask* a = m.AddTask();
        TGtTask* b = m.AddChildTask(a);
        TGtTask* c = m.AddChildTask(b);
        TGtTask* d = m.AddTask();
        TGtTask* e = m.AddChildTask(d);
        bool joined = false;
        for (auto [from, to] : {std::pair{c, e}, std::pair{a, d}, std::pair{b, e}}) {
            m.JoinRelationship(from, to, joined);
            ASSERT_TRUE(joined);
        }
        // Task 6 is taken out of the tree at once, but the model still has to free it.
        ASSERT_TRUE(m.DetachTask(m.AddTask()));
        TGtTask* doomed = m.AddChildTask(d);
        m.LinkTasks(doomed, c, ndFS);
        // The deletion takes the link from doomed to c along, which leaves the three joined in the
        // loop. With undo on, task 7 is kept for a possible undo.
        m.DeleteTask(doomed);
        ASSERT_EQ(m.Relationships()->Count(), 3);
        // Added after the edits, so that only a notification from the destructor would be counted.
        m.AddNotifier(TNotifyEvent::FromCallable([&](TObject*) { ++notified; }));
    }
    GFreedTasks = nullptr;
    // The order of freeing is left open. Once sorted, a task missed shows as a gap and one freed
    // twice as a repeat.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(notified, 0);
}

TEST_F(TreeTest, ObserversMayReadTheModelWhileNotified) {
    int seen = -1;
    // Kept in a variable because the same callable is needed to remove it, and it must be removed
    // before seen goes out of scope.
    auto reader = TNotifyEvent::FromCallable([&](TObject*) { seen = Model.Count(); });
    Model.AddNotifier(reader);
    Model.AddTask();
    EXPECT_EQ(seen, 1);
    Model.RemoveNotifier(reader);
}

} // namespace

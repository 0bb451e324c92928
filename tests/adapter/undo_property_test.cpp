// Undo and redo against the saved file: random edits of every kind on a generated project,
// each one step; undoing them one by one gives back the bytes saved before each step, and
// redoing them the bytes saved after it.
#include <random>
#include <vector>

#include "AdapterFixture.h"
#include "model/GtUndo.h"

using namespace adaptertest;

namespace {

// Drives the undo stack with a repeatable random sequence and uses the saved text as the measure
// of equality. SetUp builds a project and empties the stack, so that the count of done steps
// starts at zero. Edit then draws tasks and a kind of change and wraps the change in one step,
// while the test keeps the text after each recorded step, so entry i belongs to i steps done.
// Walking down with Undo and up with Redo compares against that list, and Tasks checks the model's
// navigation along the way.
class UndoProperty : public ::testing::Test {
protected:
    void SetUp() override {
        M = S.Model();
        Stack = M->EnableUndo();
        // Three groups of tasks, one with a sub group, chained by dependencies of every kind.
        std::vector<TGtTask*> all;
        for (int g = 0; g < 3; ++g) {
            TGtTask* group = M->AddTask();
            group->SetText("Group " + std::to_string(g));
            group->Durations()->First()->SetStartAndHours(8, At(2027, 3, 1 + g, 7));
            TGtTask* parent = group;
            for (int i = 0; i < 8; ++i) {
                // The second group's last four tasks go under a new unnamed child, which gives the
                // project a third level.
                if (g == 1 && i == 4)
                    parent = M->AddChildTask(group);
                TGtTask* t = M->AddChildTask(parent);
                t->SetText("T" + std::to_string(g) + "." + std::to_string(i));
                t->Durations()->First()->SetStartAndHours(4 + i, At(2027, 3, 1 + g + i % 3, 7 + i % 4));
                all.push_back(t);
            }
        }
        bool joined = false;
        // Links every third of the 24 tasks to the one three further on: 0 to 3, 3 to 6, up to 18
        // to 21. The kinds run 0, 3, 2, 1, 0, 3, 2, so each of the four occurs.
        for (std::size_t i = 0; i + 3 < all.size(); i += 3)
            if (TGtRelationShip* d = M->JoinRelationship(all[i], all[i + 3], joined,
                                                        static_cast<TGtTaskDependency>(i % 4)))
                d->SetInterval(static_cast<int>(i % 3));
        // Building the project is not part of the test; with those steps kept, Done would not
        // match the list of saved texts.
        Stack->Clear();
    }

    // Every task in pre-order; also checks that sibling navigation agrees with the lists.
    std::vector<TGtTask*> Tasks() {
        std::vector<TGtTask*> out;
        std::vector<TGtTask*> pending;
        // Pushed from last to first, so that the first task is popped first; the children below
        // are pushed the same way and come out before their parent's next sibling.
        for (int i = M->Count() - 1; i >= 0; --i)
            pending.push_back(M->Tasks(i));
        while (!pending.empty()) {
            TGtTask* t = pending.back();
            pending.pop_back();
            out.push_back(t);
            EXPECT_EQ(M->FindTaskByID(t->ID()) != nullptr, true);
            for (int i = t->ChildCount() - 1; i >= 0; --i) {
                TGtTask* c = t->Child(i);
                EXPECT_EQ(M->NextChild(t, c), i + 1 < t->ChildCount() ? t->Child(i + 1) : nullptr);
                EXPECT_EQ(M->PriorChild(t, c), i > 0 ? t->Child(i - 1) : nullptr);
                pending.push_back(c);
            }
        }
        for (int i = 0; i < M->Count(); ++i)
            EXPECT_EQ(M->Next(M->Tasks(i)), i + 1 < M->Count() ? M->Tasks(i + 1) : nullptr);
        return out;
    }

    // An empty list gives null and draws no number, which also avoids a modulo by zero.
    TGtTask* Pick(const std::vector<TGtTask*>& Tasks) {
        return Tasks.empty() ? nullptr : Tasks[Random() % Tasks.size()];
    }

    // One random edit of the kinds the workbench offers, as one step.
    void Edit(int Round) {
        const std::vector<TGtTask*> tasks = Tasks();
        TGtTask* t = Pick(tasks);
        // Drawn separately from t, so both may be the same task.
        TGtTask* u = Pick(tasks);
        const int kind = static_cast<int>(Random() % 16);
        // The step lasts until Edit returns, by whichever path, so changes made together below are
        // undone together.
        TGtUndoStep step(M, "Edit " + std::to_string(Round));
        // With no task left, after a Clear for example, the other kinds have nothing to work on,
        // so a task is added whatever was drawn.
        if (!t || kind == 0) {
            TGtTask* n = M->AddTask();
            n->Durations()->First()->SetStartAndHours(1 + Round % 9, At(2027, 3, 2 + Round % 12, 8));
            return;
        }
        switch (kind) {
        case 1:
            // Moves by -3 to 3 days plus three hours (0.125 of a day): round 0 gives 2.875 days
            // back, round 6 gives 3.125 days forward.
            t->MoveTo(t->StartTime() + (Round % 7) - 3 + 0.125);
            break;
        case 2:
            t->Durations()->Last()->SetHours(1 + Round % 20);
            break;
        case 3:
            // 0.1 of a day puts the cut 2 hours 24 minutes after the start.
            M->SplitTask(t, t->StartTime() + 0.1);
            break;
        case 4:
            t->SetCompleteRate(Round % 101);
            break;
        case 5:
            t->SetText("Renamed " + std::to_string(Round));
            break;
        case 6:
            M->AddChildTask(t);
            break;
        case 7:
            // Empties the model only when this kind is drawn in round 7, 47, 87, 127 or 167.
            if (Round % 40 == 7)
                M->Clear();
            else
                M->DeleteTask(t);
            break;
        case 8: {
            bool joined = false;
            M->JoinRelationship(t, u, joined, static_cast<TGtTaskDependency>(Round % 4));
            break;
        }
        case 9: {
            const auto links = M->GetRelationshipsFrom(t);
            if (!links.empty())
                M->DeleteRelationship(links[Round % links.size()]);
            break;
        }
        case 10: {
            const auto links = M->GetRelationshipsTo(t);
            if (!links.empty()) {
                // Two changes in one step: a single Undo has to take back both the kind and the
                // lag.
                links.front()->SetDependType(static_cast<TGtTaskDependency>(Round % 4));
                links.front()->SetInterval(Round % 5);
            }
            break;
        }
        case 11: // indent under the task above, or outdent
            // A task with no sibling above moves up to its grandparent, which is null for a child
            // of a top-level task and so makes it top-level. The very first task stays where it
            // is.
            if (TGtTask* above = t->Parent() ? M->PriorChild(t->Parent(), t) : M->Prior(t))
                t->SetParent(above);
            else if (t->Parent())
                t->SetParent(t->Parent()->Parent());
            break;
        case 12:
            t->SetMilestone(!t->Milestone());
            break;
        case 13:
            // Keeps the hours and shifts the start by 0 to 29 hours, counted from the task's
            // start.
            t->Durations()->First()->SetStartAndHours(t->Durations()->First()->Hours(),
                                                      t->StartTime() + 1.0 / 24 * (Round % 30));
            break;
        case 14:
            t->SetExpanded(!t->Expanded());
            t->SetDescription("Note " + std::to_string(Round));
            break;
        default:
            // Children are saved with their parent's identifier, so undoing this has to restore
            // their ParentTask values as well.
            t->SetID(t->ID() + 1000);
            break;
        }
    }

    TGtProjectSession S;
    TGtCustomModel* M = nullptr;
    TGtUndoStack* Stack = nullptr;
    // A fixed seed, and mt19937 yields the same numbers with every standard library, so a failing
    // round can be repeated.
    std::mt19937 Random{20270301};
};

TEST_F(UndoProperty, UndoingEveryStepGivesBackTheSavedBytesAndRedoingGivesTheLaterOnes) {
    std::vector<std::string> saved{SaveText(S)};
    for (int round = 0; round < 200; ++round) {
        Edit(round);
        // Before the edit Done is one less than the number of texts, so equality means exactly one
        // new step.
        if (Stack->Done() == saved.size())
            saved.push_back(SaveText(S));
        else // an edit that changed nothing leaves no step
            ASSERT_EQ(SaveText(S), saved.back()) << "round " << round;
    }
    ASSERT_EQ(saved.size(), Stack->Done() + 1);
    // Guards against a run in which most edits change nothing and little is tested.
    ASSERT_GT(Stack->Done(), 150u);
    for (std::size_t i = saved.size() - 1; i > 0; --i) {
        Stack->Undo();
        ASSERT_EQ(SaveText(S), saved[i - 1]) << "undoing step " << i;
        // Called for its checks alone: equal text does not prove that lookup by identifier and
        // sibling navigation still agree.
        Tasks();
    }
    EXPECT_FALSE(Stack->CanUndo());
    for (std::size_t i = 1; i < saved.size(); ++i) {
        Stack->Redo();
        ASSERT_EQ(SaveText(S), saved[i]) << "redoing step " << i;
        Tasks();
    }
    EXPECT_FALSE(Stack->CanRedo());
}

} // namespace

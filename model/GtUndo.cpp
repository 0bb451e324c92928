/*
 * Records model edits as steps and replays them backward or forward. Between the outermost
 * BeginStep and its EndStep, the recording hooks log tree and dependency operations in order and
 * copy the old values of what is touched; EndStep adds the new values and stores the step. FDone
 * divides the list: steps below it are applied, those from it on can be redone. An edit outside a
 * step drops the whole list, unless it only concerns the view. Freed tasks and removed
 * dependencies move into the step's Held pointers, which keeps the raw pointers recorded beside
 * them valid.
 */
#include "model/GtUndo.h"

#include <algorithm>

#include "model/GtTaskModel.h"

// Identifier counters count as content, the selection does not: a step that only moved the
// selection is empty and gets dropped.
bool TGtUndoStack::TStep::Empty() const {
    return Tree.empty() && Rels.empty() && Tasks.empty() && RelValues.empty() && External.empty() &&
           NextIDBefore == NextIDAfter && RelNextIDBefore == RelNextIDAfter;
}

TGtUndoStack::TGtUndoStack(TGtCustomModel* AModel) : FModel(AModel) {}

TGtUndoStack::~TGtUndoStack() = default;

// ---------------------------------------------------------------------------------------
// Steps

void TGtUndoStack::BeginStep(const std::string& AName) {
    // Nested steps merge into the outermost one, whose name is kept; inner names are ignored.
    if (FDepth++ > 0)
        return;
    FOpen = std::make_unique<TStep>();
    FOpen->Name = AName;
    FOpen->NextIDBefore = FModel->FNextID;
    FOpen->RelNextIDBefore = FModel->Relationships()->FNextID;
    FOpen->SelectedBefore = GetSelection ? GetSelection() : nullptr;
}

void TGtUndoStack::EndStep() {
    // An EndStep without a matching BeginStep does nothing, and inner ends only lower the depth.
    if (FDepth == 0 || --FDepth > 0)
        return;
    std::unique_ptr<TStep> step = std::move(FOpen);
    // The touch maps hold positions in the lists of the step just closed, so they must not survive
    // into the next one.
    FTouchedTasks.clear();
    FTouchedRels.clear();
    step->NextIDAfter = FModel->FNextID;
    step->RelNextIDAfter = FModel->Relationships()->FNextID;
    step->SelectedAfter = GetSelection ? GetSelection() : nullptr;
    // The new values are read only now, so many edits of one task within the step collapse into a
    // single before/after pair.
    for (TTaskDelta& d : step->Tasks)
        d.After = ValuesOf(d.Task);
    // Tasks that were touched but ended with their old values are dropped; otherwise they would
    // keep an ineffective step from being empty.
    std::erase_if(step->Tasks, [](const TTaskDelta& d) { return d.Before == d.After; });
    for (TRelDelta& d : step->RelValues)
        d.After = ValuesOf(d.Relationship);
    std::erase_if(step->RelValues, [](const TRelDelta& d) { return d.Before == d.After; });
    if (step->Empty())
        return;
    // A new edit invalidates the undone steps, so they go before the push; FDone can then simply
    // become the size of the list.
    DropRedo();
    FSteps.push_back(std::move(step));
    FDone = FSteps.size();
    // The oldest steps go first, and both positions shift with them. With a limit of 100 and 101
    // steps, one is dropped: FDone goes from 101 to 100, a clean mark at 5 becomes 4, and one at 0
    // becomes -1 because that state can no longer be reached.
    if (FSteps.size() > FLimit) {
        const std::size_t drop = FSteps.size() - FLimit;
        FSteps.erase(FSteps.begin(), FSteps.begin() + static_cast<std::ptrdiff_t>(drop));
        FDone -= drop;
        FClean = FClean >= static_cast<long long>(drop) ? FClean - static_cast<long long>(drop) : -1;
    }
    Changed();
}

std::string TGtUndoStack::UndoName() const { return CanUndo() ? FSteps[FDone - 1]->Name : std::string(); }

std::string TGtUndoStack::RedoName() const { return CanRedo() ? FSteps[FDone]->Name : std::string(); }

void TGtUndoStack::Undo() {
    if (!CanUndo())
        return;
    // FDone moves only after the replay, so a replay that throws leaves the position where it was.
    Replay(*FSteps[FDone - 1], true);
    --FDone;
    Changed();
}

void TGtUndoStack::Redo() {
    if (!CanRedo())
        return;
    Replay(*FSteps[FDone], false);
    ++FDone;
    Changed();
}

// The present state becomes the clean one, with nothing to undo or redo.
void TGtUndoStack::Clear() {
    const bool had = !FSteps.empty() || FClean != 0;
    FSteps.clear();
    FDone = 0;
    FClean = 0;
    if (had)
        Changed();
}

// At least one step is kept. A lowered limit takes effect when the next step is stored, not here.
void TGtUndoStack::SetLimit(std::size_t ALimit) { FLimit = std::max<std::size_t>(ALimit, 1); }

void TGtUndoStack::SetClean() {
    if (FClean == static_cast<long long>(FDone))
        return;
    FClean = static_cast<long long>(FDone);
    Changed();
}

void TGtUndoStack::SetDirty() {
    if (FClean == -1)
        return;
    // FDone is never negative, so -1 matches no position until SetClean or Clear sets the mark
    // again.
    FClean = -1;
    Changed();
}

void TGtUndoStack::DropRedo() {
    if (FDone == FSteps.size())
        return;
    // A clean state among the steps being dropped is lost for good: with FDone at 3, a mark at 5
    // becomes -1, while one at 3 or below stays.
    if (FClean > static_cast<long long>(FDone))
        FClean = -1;
    FSteps.erase(FSteps.begin() + static_cast<std::ptrdiff_t>(FDone), FSteps.end());
}

// Recorded values and places assume that nothing changed between steps. After an edit outside a
// step they no longer fit the model, so all steps go and no state counts as clean.
void TGtUndoStack::Unrecorded() {
    if (FReplaying)
        return;
    if (FSteps.empty() && FClean == -1)
        return;
    FSteps.clear();
    FDone = 0;
    FClean = -1;
    Changed();
}

void TGtUndoStack::Changed() {
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------
// Recording

TGtUndoStack::TTaskValues TGtUndoStack::ValuesOf(const TGtTask* ATask) const {
    TTaskValues V{ATask->FID,   ATask->FCompleteRate, ATask->FMilestone, ATask->FExpanded,
                  ATask->FText, ATask->FDescription,  ATask->FSegments.Periods(), std::nullopt};
    if (ATask->FBaseline)
        V.Baseline = *ATask->FBaseline;
    return V;
}

TGtUndoStack::TRelValues TGtUndoStack::ValuesOf(const TGtRelationShip* ARelationship) {
    return {ARelationship->FDependType, ARelationship->FInterval, ARelationship->FPredecessor,
            ARelationship->FSuccessor};
}

// Must be called before the task is changed: the first call in a step copies the old values, later
// ones find the task in FTouchedTasks and add nothing. With AView set, a change outside a step
// leaves the recorded steps alone.
void TGtUndoStack::TouchTask(TGtTask* ATask, bool AView) {
    // Tasks under construction or kept by a step are no part of the model's state.
    if (FReplaying || !ATask || !FModel->Owns(ATask))
        return;
    if (FDepth == 0) {
        if (!AView)
            Unrecorded();
        return;
    }
    if (FTouchedTasks.emplace(ATask, FOpen->Tasks.size()).second)
        FOpen->Tasks.push_back({ATask, ValuesOf(ATask), {}});
}

// Works as TouchTask does, for dependencies in the model's set, but has no exemption for view
// changes.
void TGtUndoStack::TouchRelationship(TGtRelationShip* ARelationship) {
    if (FReplaying || !ARelationship || !FModel->Relationships()->Contains(ARelationship))
        return;
    if (FDepth == 0) {
        Unrecorded();
        return;
    }
    if (FTouchedRels.emplace(ARelationship, FOpen->RelValues.size()).second)
        FOpen->RelValues.push_back({ARelationship, ValuesOf(ARelationship), {}});
}

void TGtUndoStack::TaskMoved(TGtTask* ATask, const TPlace& ABefore, const TPlace& AAfter) {
    if (FReplaying)
        return;
    if (FDepth == 0) {
        Unrecorded();
        return;
    }
    FOpen->Tree.push_back({TTreeKind::Move, ATask, ABefore, AAfter, nullptr});
}

void TGtUndoStack::TaskCreated(TGtTask* ATask) {
    if (FReplaying)
        return;
    if (FDepth == 0) {
        Unrecorded();
        return;
    }
    FOpen->Tree.push_back({TTreeKind::Created, ATask, {}, {}, nullptr});
}

// True means the step has taken ownership and ATask is now null; false leaves the task with the
// caller, who must dispose of it.
bool TGtUndoStack::TaskFreed(std::unique_ptr<TGtTask>& ATask) {
    if (FReplaying)
        return false;
    if (FDepth == 0) {
        Unrecorded();
        return false;
    }
    TGtTask* task = ATask.get();
    FOpen->Tree.push_back({TTreeKind::Freed, task, {}, {}, std::move(ATask)});
    return true;
}

void TGtUndoStack::RelationshipAdded(TGtRelationShip* ARelationship) {
    if (FReplaying)
        return;
    if (FDepth == 0) {
        Unrecorded();
        return;
    }
    FOpen->Rels.push_back({true, ARelationship, nullptr});
}

// Ownership follows the same rule as in TaskFreed: it passes to the step only when true is
// returned.
bool TGtUndoStack::RelationshipRemoved(std::unique_ptr<TGtRelationShip>& ARelationship) {
    if (FReplaying)
        return false;
    if (FDepth == 0) {
        Unrecorded();
        return false;
    }
    TGtRelationShip* d = ARelationship.get();
    FOpen->Rels.push_back({false, d, std::move(ARelationship)});
    return true;
}

// ---------------------------------------------------------------------------------------
// Writing a state back

void TGtUndoStack::Write(TGtTask* ATask, const TTaskValues& AFrom, const TTaskValues& ATo) {
    // Only what the step changed is written: a later collapse or expand stays as it is.
    if (AFrom.ID != ATo.ID) {
        const int old = ATask->FID;
        ATask->FID = ATo.ID;
        // A task that the replay has just taken out is not owned by the model and must not enter
        // its identifier index.
        if (FModel->Owns(ATask)) {
            FModel->UnindexID(ATask, old);
            FModel->IndexID(ATask);
        }
    }
    if (AFrom.CompleteRate != ATo.CompleteRate)
        ATask->FCompleteRate = ATo.CompleteRate;
    if (AFrom.Milestone != ATo.Milestone)
        ATask->FMilestone = ATo.Milestone;
    if (AFrom.Expanded != ATo.Expanded)
        ATask->FExpanded = ATo.Expanded;
    if (AFrom.Text != ATo.Text)
        ATask->FText = ATo.Text;
    if (AFrom.Description != ATo.Description)
        ATask->FDescription = ATo.Description;
    if (AFrom.Baseline != ATo.Baseline) {
        // The task gets its own copy, so the step can be replayed again whatever later happens to
        // the task's baseline.
        ATask->FBaseline = ATo.Baseline ? std::make_unique<TGtBaseline>(*ATo.Baseline) : nullptr;
        if (ATo.Baseline && ATask->FModel)
            ++ATask->FModel->FBaselinesGiven;
    }
    // The list is resized at its end and then overwritten, so surviving segment objects keep their
    // addresses: going from three periods to one pops two and rewrites the first. Writing the
    // fields directly restores the recorded dates without scheduling anything.
    if (AFrom.Periods != ATo.Periods) {
        auto& list = ATask->FSegments.FList;
        while (list.size() > ATo.Periods.size())
            list.pop_back();
        while (list.size() < ATo.Periods.size())
            list.push_back(std::make_unique<TGtDuration>(&ATask->FSegments));
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i]->FStartTime = ATo.Periods[i].Start;
            list[i]->FFinishTime = ATo.Periods[i].Finish;
            list[i]->FHours = ATo.Periods[i].Hours;
        }
    }
}

void TGtUndoStack::Write(TGtRelationShip* ARelationship, const TRelValues& AValues) {
    TGtRelationships* set = FModel->Relationships();
    // Relink needs the old ends to find where the dependency was filed, so they are read before
    // being overwritten.
    const TGtTask* oldPredecessor = ARelationship->FPredecessor;
    const TGtTask* oldSuccessor = ARelationship->FSuccessor;
    ARelationship->FDependType = AValues.Kind;
    ARelationship->FInterval = AValues.Interval;
    ARelationship->FPredecessor = AValues.Predecessor;
    ARelationship->FSuccessor = AValues.Successor;
    // Dependencies on their way back are not in the set yet; PutBack places them later with their
    // restored ends.
    if (set->Contains(ARelationship) &&
        (oldPredecessor != AValues.Predecessor || oldSuccessor != AValues.Successor))
        set->Relink(ARelationship, oldPredecessor, oldSuccessor);
}

void TGtUndoStack::ReplayTree(TTreeOp& AOp, bool AUndo) {
    TGtTask* task = AOp.Task;
    switch (AOp.Kind) {
    case TTreeKind::Move: {
        const TPlace& from = AUndo ? AOp.After : AOp.Before;
        const TPlace& to = AUndo ? AOp.Before : AOp.After;
        FModel->PlaceTask(task, from, to);
        return;
    }
    case TTreeKind::Created:
    case TTreeKind::Freed: {
        // Undoing a creation takes the task out, as redoing a deletion does.
        const bool takeOut = (AOp.Kind == TTreeKind::Created) == AUndo;
        if (takeOut) {
            AOp.Held = FModel->TakeOwned(task);
            task->FDestroying = true;
        } else {
            task->FDestroying = false;
            FModel->GiveOwned(std::move(AOp.Held));
        }
        return;
    }
    }
}

// Outside recording both functions are discarded. Otherwise they run on replay before the model
// itself is written back.
void TGtUndoStack::RecordExternal(std::function<void()> AUndo, std::function<void()> ARedo) {
    if (Recording())
        FOpen->External.emplace_back(std::move(AUndo), std::move(ARedo));
}

void TGtUndoStack::Replay(TStep& AStep, bool AUndo) {
    // While the flag is set the recording hooks return at once, so a replay neither records itself
    // nor clears the list. The guard resets it on every exit, exceptions included, and only after
    // the observers and the selection callback have run.
    FReplaying = true;
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FReplaying};
    if (AUndo)
        for (auto it = AStep.External.rbegin(); it != AStep.External.rend(); ++it)
            it->first();
    else
        for (auto& change : AStep.External)
            change.second();
    TGtRelationships* set = FModel->Relationships();
    {
        // The lock covers only the writing back; it is released before observers and the selection
        // callback run.
        TGtLockGuard guard(FModel->FLock);
        // Undo walks the operations backward because each recorded place holds only in the tree as
        // it stood at that moment.
        if (AUndo)
            for (auto it = AStep.Tree.rbegin(); it != AStep.Tree.rend(); ++it)
                ReplayTree(*it, true);
        else
            for (TTreeOp& op : AStep.Tree)
                ReplayTree(op, false);

        // Dependencies go out in replay order; those coming back are put in place together
        // once their values are restored, at their place in the set's order.
        std::vector<std::unique_ptr<TGtRelationShip>> back;
        auto replayRel = [&](TRelOp& AOp) {
            // Undoing an addition or redoing a removal takes the dependency out; otherwise it
            // comes back.
            if (AOp.Added == AUndo) {
                AOp.Held = set->TakeItem(AOp.Relationship);
            } else {
                back.push_back(std::move(AOp.Held));
            }
        };
        if (AUndo)
            for (auto it = AStep.Rels.rbegin(); it != AStep.Rels.rend(); ++it)
                replayRel(*it);
        else
            for (TRelOp& op : AStep.Rels)
                replayRel(op);
        for (TRelDelta& d : AStep.RelValues)
            Write(d.Relationship, AUndo ? d.Before : d.After);
        set->PutBack(back);

        for (TTaskDelta& d : AStep.Tasks)
            Write(d.Task, AUndo ? d.After : d.Before, AUndo ? d.Before : d.After);
        // Restoring the counters makes identifiers repeat: if a step used 8 and left the counter
        // at 9, undo sets it to 8 again.
        FModel->FNextID = AUndo ? AStep.NextIDBefore : AStep.NextIDAfter;
        set->FNextID = AUndo ? AStep.RelNextIDBefore : AStep.RelNextIDAfter;
    }
    // Told as a deletion: observers then drop whatever they kept of tasks and dependencies.
    FModel->Restored();
    if (SetSelection) {
        TGtTask* selected = AUndo ? AStep.SelectedBefore : AStep.SelectedAfter;
        // The recorded task may not be in the tree after the replay; the selection is then
        // cleared.
        SetSelection(selected && FModel->ContainsTask(selected) ? selected : nullptr);
    }
}

// ---------------------------------------------------------------------------------------

std::string GtStepName(const std::string& AName, const TGtTask* ATask) {
    // For example, Delete and a task with the text Paint give: Delete "Paint".
    return ATask ? AName + " \"" + ATask->Text() + "\"" : AName;
}

// The stack is looked up once and kept, so the destructor ends the step on the same stack even if
// undo is enabled in between. Without a stack the object does nothing.
TGtUndoStep::TGtUndoStep(TGtCustomModel* AModel, const std::string& AName)
    : FStack(AModel ? AModel->UndoStack() : nullptr) {
    if (FStack)
        FStack->BeginStep(AName);
}

TGtUndoStep::~TGtUndoStep() {
    if (FStack)
        FStack->EndStep();
}

// Deletion of subtrees and the scheduling of task changes. Both walk explicit stacks so that
// the depth of the tree or the length of a dependency chain never deepens the call stack.
#include <exception>

#include "model/GtTaskModel.h"

namespace {
// Steps of one task change, in the order a change is worked off.
enum TSchedulePhase : std::uint8_t {
    spBegin,
    spApplyTo,   // dependencies ending at the task: it may be pushed itself
    spApplyFrom, // dependencies starting at it: its successors may be pushed
    spGrowStart, // the parent grows back to cover the task's start
    spGrowFinish,
    spEndPropagation,
    spTaskChanged, // OnTaskChanged
    spNotify,      // Changed(4)
    spDone,
};
} // namespace

// ---------------------------------------------------------------------------------------
// Deletion

void TGtCustomModel::PrepareDelete(TGtTask* ATask) {
    // Marked first, so that handlers can neither delete it again nor link it anew.
    ATask->FDestroying = true;
    FRelationships->RemoveTaskRelationships(ATask, true);
    DoDeleteTask(ATask);
}

void TGtCustomModel::FreeTask(TGtTask* ATask) {
    ForgetScheduledTask(ATask);
    // A handler may have linked the dying task again; nothing may point at it once freed.
    FRelationships->PurgeTask(ATask);
    const TGtUndoStack::TPlace before = PlaceOf(ATask);
    Unhook(ATask);
    ATask->FInTree = false;
    TouchStructure();
    if (FUndo)
        FUndo->TaskMoved(ATask, before, PlaceOf(ATask));
    UnindexID(ATask, ATask->FID);
    if (!FOwned.erase(ATask) || ATask->FReleased)
        return;
    // A step that records the deletion keeps the task for its undo. (Nothing is held for a
    // task whose destructor already runs.)
    std::unique_ptr<TGtTask> owned(ATask);
    if (!FUndo || !FUndo->TaskFreed(owned))
        owned.reset();
}

void TGtCustomModel::TaskDestroyed(TGtTask* ATask) noexcept {
    // The model's own frees empty their reference first (reset), so a live reference means
    // the task is deleted from outside.
    if (!FOwned.contains(ATask) || ATask->FReleased)
        return;
    TGtLockGuard guard(FLock);
    ATask->FReleased = true; // on its way out already
    // The undo steps point at the task: they cannot be replayed any more.
    if (FUndo) {
        FUndo->Clear();
        FUndo->SetDirty();
    }
    try {
        DeleteTask(ATask); // its events, its links and its subtree, as a deletion by the model
    } catch (...) {
        // A handler's failure cannot leave a destructor; the task is forgotten below anyway.
    }
    if (!Owns(ATask))
        return;
    // Not deleted (a deletion of it is already under way, or it is out of the tree): its
    // children go with it, and nothing keeps pointing at it.
    try {
        while (ATask->HasChildren()) {
            TGtTask* child = ATask->Child(0);
            DeleteTask(child);
            if (ATask->HasChildren() && ATask->Child(0) == child) {
                // Not deletable either: left detached, freed with the model.
                Unhook(child);
                child->FParent = nullptr;
                child->FInTree = false;
            }
        }
    } catch (...) {
    }
    FreeTask(ATask);
}

void TGtCustomModel::DeleteTask(TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    if (!ContainsTask(ATask) || ATask->FDestroying)
        return;
    // A handler of a deletion in progress may not pull the tree away under it: refuse to
    // delete an ancestor of a subtree that is being deleted.
    for (const TGtTask* root : FDeleting)
        if (ATask->IsAncestorOf(root))
            return;
    FDeleting.push_back(ATask);
    struct TPopRoot {
        std::vector<TGtTask*>& Roots;
        ~TPopRoot() { Roots.pop_back(); }
    } popRoot{FDeleting};
    // The task's own events come first; a handler that fails there stops the deletion
    // before anything is freed.
    try {
        PrepareDelete(ATask);
    } catch (...) {
        ATask->FDestroying = false;
        throw;
    }
    // Depth first, first child first: each descendant raises its events before its own
    // children, and is freed after them. Once started, the subtree goes completely; the
    // first failure of a handler is passed on at the end.
    std::exception_ptr failure;
    std::vector<TGtTask*> stack{ATask};
    while (!stack.empty()) {
        TGtTask* top = stack.back();
        TGtTask* child = nullptr;
        for (TGtTask* c : top->FChildren)
            if (!c->FDestroying) {
                child = c;
                break;
            }
        if (!child) {
            // Children still listed here belong to no other deletion (see the ancestor test
            // above), so this only guards against looping.
            if (!top->FChildren.empty())
                break;
            stack.pop_back();
            FreeTask(top);
            continue;
        }
        try {
            PrepareDelete(child);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        stack.push_back(child);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------------------------------
// Scheduling

void TGtCustomModel::DoTaskChanged(TGtTask* ATask, std::uint8_t Kind) {
    if (!ATask || ATask->FDestroying)
        return;
    switch (Kind) {
    case tcSegments:
    case tcCompleteRate:
    case tcMilestone:
    case tcBaseline:
        NoteDates(ATask);
        break;
    case tcParent:
        TouchStructure();
        break;
    case tcExpanded:
        NoteExpansion(ATask);
        break;
    default:
        break;
    }
    // While no observer is told (a file being read) and no handler is set, a change that
    // pushes no other task and grows no parent comes down to the one report at its end.
    if (!FScheduling && !FNotifyEnabled && !OnTaskChanged &&
        (Kind != tcSegments || ((!ATask->FParent || !ATask->FInTree || ATask->FParent->FDestroying) &&
                                GetRelationshipsTo(ATask).empty() && GetRelationshipsFrom(ATask).empty()))) {
        Changed(mcTaskChanged);
        return;
    }
    // A change that comes back to a task whose change is still being propagated, through
    // other tasks, is a cycle of pushes and parent growth that would never settle: the task
    // keeps the change and it is announced, but not propagated again.
    // A task pushed by its own dependencies propagates again; when pushes only move it later
    // each nested round satisfies one more of them, so more rounds than it has dependencies
    // means two of them undo each other (a placement the calendar cannot reach exactly may
    // move a task earlier) and would alternate for ever: that too counts as a cycle.
    const bool cycle = ATask->FActiveFrames > 0 &&
                       (FStepTask != ATask ||
                        static_cast<std::size_t>(ATask->FActiveFrames) > GetRelationshipsTo(ATask).size());
    const bool propagate = Kind == tcSegments && !cycle;
    FSchedule.push_back({ATask, Kind, spBegin, propagate, 0, {}});
    if (propagate)
        ++ATask->FActiveFrames;
    // The model's own steps leave the new frame to the running loop; an edit made by a
    // handler or an observer is worked off before the handler's call returns, as it would
    // be if it were the first change.
    if (!FScheduling)
        RunSchedule(0);
    else if (FInHandler)
        RunSchedule(FSchedule.size() - 1);
}

void TGtCustomModel::RunSchedule(std::size_t ABase) {
    const bool wasScheduling = FScheduling;
    const bool wasInHandler = FInHandler;
    const TGtTask* stepTask = FStepTask;
    FScheduling = true;
    FInHandler = false;
    try {
        while (FSchedule.size() > ABase) {
            const size_t top = FSchedule.size() - 1;
            if (FSchedule[top].Phase == spDone) {
                FSchedule.pop_back();
                continue;
            }
            ScheduleStep(top);
        }
    } catch (...) {
        // The failure leaves every change under way, as an exception unwinds them all.
        for (TScheduleFrame& f : FSchedule)
            if (f.Task)
                f.Task->FActiveFrames = 0;
        FSchedule.clear();
        FScheduling = false;
        FInHandler = false;
        FStepTask = nullptr;
        throw;
    }
    FScheduling = wasScheduling;
    FInHandler = wasInHandler;
    FStepTask = wasScheduling ? stepTask : nullptr;
}

void TGtCustomModel::RaiseTaskChanged(TGtTask* ATask, bool AObservers) {
    FInHandler = true;
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FInHandler};
    if (AObservers)
        Changed(mcTaskChanged);
    else if (OnTaskChanged)
        OnTaskChanged(this, ATask);
}

void TGtCustomModel::ScheduleStep(std::size_t AFrame) {
    // Steps that call out may push further frames, which moves the stack: nothing of the
    // frame is touched after a call-out.
    TScheduleFrame& f = FSchedule[AFrame];
    TGtTask* task = f.Task;
    FStepTask = task;
    if (!task) {
        f.Phase = spDone;
        return;
    }
    switch (f.Phase) {
    case spBegin:
        if (f.Propagate) {
            f.Rels = GetRelationshipsTo(task);
            f.Index = 0;
            f.Phase = spApplyTo;
        } else {
            f.Phase = spTaskChanged;
        }
        return;
    case spApplyTo:
    case spApplyFrom:
        if (f.Index < f.Rels.size()) {
            TGtRelationShip* d = f.Rels[f.Index++];
            if (FRelationships->Contains(d))
                ApplyRelationship(d);
            return;
        }
        if (f.Phase == spApplyTo) {
            f.Rels = GetRelationshipsFrom(task);
            f.Index = 0;
            f.Phase = spApplyFrom;
        } else {
            f.Rels = {};
            f.Phase = spGrowStart;
        }
        return;
    case spGrowStart:
        f.Phase = spGrowFinish;
        GrowParent(task, true);
        return;
    case spGrowFinish:
        f.Phase = spEndPropagation;
        GrowParent(task, false);
        return;
    case spEndPropagation:
        EndPropagation(AFrame);
        return;
    case spTaskChanged:
        f.Phase = spNotify;
        RaiseTaskChanged(task, false);
        return;
    case spNotify:
        f.Phase = spDone;
        RaiseTaskChanged(task, true);
        return;
    default:
        f.Phase = spDone;
        return;
    }
}

void TGtCustomModel::EndPropagation(std::size_t AFrame) {
    TScheduleFrame& f = FSchedule[AFrame];
    if (f.Propagate && f.Task && f.Task->FActiveFrames > 0)
        --f.Task->FActiveFrames;
    f.Phase = spTaskChanged;
}

void TGtCustomModel::GrowParent(TGtTask* ATask, bool AStart) {
    TGtTask* parent = ATask->FParent;
    if (!parent || !ATask->FInTree || parent->FDestroying)
        return;
    TGtDurations* segments = parent->Durations();
    if (AStart) {
        const TDateTime start = ATask->StartTime();
        if (start < parent->StartTime()) {
            TGtDuration* first = segments->First();
            segments->ChangeIfMoved([&] { first->SetPeriod(start, first->FinishTime()); });
        }
    } else {
        const TDateTime finish = ATask->FinishTime();
        if (finish > parent->FinishTime()) {
            TGtDuration* last = segments->Last();
            segments->ChangeIfMoved([&] { last->SetPeriod(last->StartTime(), finish); });
        }
    }
}

void TGtCustomModel::ForgetScheduledTask(const TGtTask* ATask) {
    for (TScheduleFrame& f : FSchedule)
        if (f.Task == ATask)
            f.Task = nullptr;
    if (FStepTask == ATask)
        FStepTask = nullptr;
}

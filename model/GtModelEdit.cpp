// Edits of the tree by position: a new task at a place, indent, outdent, and the shift of a
// whole subtree. Each is one operation that tells the observers once.
#include <algorithm>
#include <climits>

#include "model/GtTaskModel.h"
#include "model/GtModelOperation.h"

namespace {

// The task and its descendants in pre-order, without recursion.
std::vector<TGtTask*> Subtree(TGtTask* ATask) {
    std::vector<TGtTask*> out;
    std::vector<TGtTask*> pending{ATask};
    while (!pending.empty()) {
        TGtTask* t = pending.back();
        pending.pop_back();
        out.push_back(t);
        const TGtTaskList& c = t->Children();
        for (size_t i = c.size(); i-- > 0;)
            pending.push_back(c[i]);
    }
    return out;
}

} // namespace

void TGtCustomModel::PlaceTaskAt(TGtTask* AParent, TGtTask* ATask, int AIndex) {
    TGtLockGuard guard(FLock);
    const bool wasInTree = ATask->FInTree;
    const TGtUndoStack::TPlace before = PlaceOf(ATask);
    if (wasInTree)
        Unhook(ATask);
    ATask->FParent = AParent;
    HookAt(AParent, ATask, std::clamp(AIndex, 0, static_cast<int>(ListOf(AParent).size())));
    if (!wasInTree)
        SetSubtreeInTree(ATask, true);
    TouchStructure();
    if (FUndo)
        FUndo->TaskMoved(ATask, before, PlaceOf(ATask));
}

TGtTask* TGtCustomModel::InsertNewTask(TGtTask* AParent, int AIndex, TDateTime AStart, int AHours) {
    CheckCanAddTask(AParent);
    std::unique_ptr<TGtTask> created = CreateTask();
    if (AParent && !ContainsTask(AParent))
        throw EGtError("Cannot add a child task: the parent task does not belong to this model.");
    TGtTask* task = created.get();
    RunOperation(task, [&] {
        FOwned.insert(created.release());
        if (FUndo)
            FUndo->TaskCreated(task);
        task->FID = NextID();
        IndexID(task);
        PlaceTaskAt(AParent, task, AIndex);
        task->Durations()->First()->SetStartAndHours(std::max(0, AHours), AStart);
        Changed(mcTaskAdded);
        if (OnAddTask)
            OnAddTask(this, task);
    });
    return task;
}

void TGtCustomModel::ReportMoved(TGtTask* ATask) {
    ATask->Changed(tcParent);
    // A segment report schedules the task's links and lets the new parent grow over it.
    if (ContainsTask(ATask))
        ATask->Durations()->Changed();
}

bool TGtCustomModel::IndentTask(TGtTask* ATask, std::string* Reason) {
    if (!CanIndentTask(ATask, Reason))
        return false;
    TGtTask* parent = Prior(ATask);
    RunOperation(ATask, [&] {
        PlaceTaskAt(parent, ATask, parent->ChildCount());
        parent->SetExpanded(true);
        ReportMoved(ATask);
    });
    return true;
}

bool TGtCustomModel::CanIndentTask(TGtTask* ATask, std::string* Reason) {
    auto refuse = [&](std::string Why) {
        if (Reason)
            *Reason = std::move(Why);
        return false;
    };
    if (!ContainsTask(ATask))
        return refuse("The task does not belong to this model.");
    TGtTask* parent = Prior(ATask);
    if (!parent)
        return refuse("Task " + std::to_string(ATask->ID()) +
                      " is the first of its level: there is no task above it to become its parent.");
    // The new ancestors may not be linked with the subtree, nor reachable from it: either would
    // leave a dependency between kin or a cycle through the new descent.
    std::vector<const TGtTask*> chain;
    for (const TGtTask* a = parent; a; a = a->Parent())
        chain.push_back(a);
    for (const TGtTask* t : Subtree(ATask)) {
        for (const TGtRelationshipDynArray& rels : {GetRelationshipsFrom(t), GetRelationshipsTo(t)})
            for (const TGtRelationShip* r : rels) {
                const TGtTask* other = r->Predecessor() == t ? r->Successor() : r->Predecessor();
                if (std::find(chain.begin(), chain.end(), other) != chain.end())
                    return refuse("Task " + std::to_string(t->ID()) + " is linked to task " +
                                  std::to_string(other->ID()) + ", which would become its ancestor.");
            }
    }
    for (const TGtTask* a : chain)
        if (FRelationships->IsReachable(a, ATask))
            return refuse("Task " + std::to_string(a->ID()) + " follows from task " + std::to_string(ATask->ID()) +
                          " through its dependencies: as its ancestor it would close a cycle.");
    return true;
}

bool TGtCustomModel::OutdentTask(TGtTask* ATask, std::string* Reason) {
    if (!ContainsTask(ATask) || !ATask->Parent()) {
        if (Reason)
            *Reason = ContainsTask(ATask) ? "Task " + std::to_string(ATask->ID()) + " is already at the top level."
                                          : "The task does not belong to this model.";
        return false;
    }
    TGtTask* oldParent = ATask->Parent();
    // Taking ancestors away only removes descent: no link can come to join kin or close a cycle.
    RunOperation(ATask, [&] {
        PlaceTaskAt(oldParent->Parent(), ATask, PositionOf(oldParent) + 1);
        ReportMoved(ATask);
    });
    return true;
}

void TGtCustomModel::MoveSubtreeTo(TGtTask* ATask, TDateTime AStart) {
    if (!ContainsTask(ATask))
        return;
    TGtWeekCalendar* calendar = WeekCalendar();
    const TDateTime target = calendar ? calendar->ToWorkTime(AStart) : AStart;
    const TDateTime delta = target - ATask->StartTime();
    if (delta == 0)
        return;
    // Starts are taken before anything moves: the first shifts may push later tasks of the
    // subtree through their links, and each must still move by the same amount.
    std::vector<std::pair<TGtTask*, TDateTime>> starts;
    for (TGtTask* t : Subtree(ATask))
        starts.emplace_back(t, t->StartTime());
    RunOperation(ATask, [&] {
        for (auto& [t, start] : starts)
            if (ContainsTask(t))
                t->MoveTo(t == ATask ? target : start + delta);
    });
}

/*
 * Keeps a project's tasks: which ones the model owns, where each hangs in the tree, and which
 * identifier leads to it. Tree edits run through InsertTask, DetachTask and PlaceTask, which keep
 * the child lists, the numbers stored in the tasks and the in-tree flags in step; the first two
 * also report to the undo stack. Edits raise change stamps and end in Changed, which notifies
 * observers at once or, inside an operation, once when the outermost one closes. Handlers may edit
 * the model while it works, so loops run over snapshots and ask again whether a task still
 * belongs. Methods call each other while holding FLock, so one thread must be able to take it
 * repeatedly.
 */
#include "model/GtTaskModel.h"

#include "model/GtModelOperation.h"
#include "model/GtSlack.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <iterator>
#include <limits>

// An empty handler leaves GetRelationshipsClass with its default, so this model gets the standard
// TGtRelationships.
TGtCustomModel::TGtCustomModel(TComponent* AOwner) : TGtCustomModel(AOwner, TGtGetRelationShipsClass()) {}

TGtCustomModel::TGtCustomModel(TComponent* AOwner, TGtGetRelationShipsClass AOnGetRelationShipClass)
    : TComponent(AOwner), FNotifyHelper(this) {
    CreateRelationships(AOnGetRelationShipClass);
}

// The handler is stored first because GetRelationshipsClass reads it. A null class, or a class
// that returns null, falls back to the standard one, so FRelationships can be used elsewhere
// without a check.
void TGtCustomModel::CreateRelationships(TGtGetRelationShipsClass AOnGetRelationShipClass) {
    OnGetRelationShipClass = AOnGetRelationShipClass;
    TGtRelationshipsClass cls = GetRelationshipsClass();
    FRelationships = cls ? cls(this) : nullptr;
    if (!FRelationships)
        FRelationships = TGtRelationships::Create(this);
}

TGtCustomModel::~TGtCustomModel() {
    BeginDestroy();
    // The undo stack goes while the tasks and the calendar its records may refer to are still in
    // place.
    FUndo.reset();
    // The calendar may outlive the model, so it must not keep a listener bound to this object.
    if (FDefaultCalendar)
        FDefaultCalendar->RemoveNotifier(TNotifyEvent::Bind<&TGtCustomModel::CalendarNotify>(this));
    FDefaultCalendar = nullptr;
    // Nobody hears of a model's deletions while it is destroyed, so the tasks are not deleted
    // one by one (unlinked, unhooked, unindexed): everything goes at once. Dependencies first,
    // as they point at tasks; no task looks at another while it is freed.
    FRelationships.reset();
    FTasks = TGtTaskList();
    FByID.clear();
    FByIDTable = {};
    FSlack.reset();
    // Freed in the order of their addresses, roughly the order they were made in: the
    // allocator then takes back neighbouring blocks one after another, several times faster
    // than in the index's scattered order. Each task forgets the model first, so that it does
    // not look itself up in it.
    std::vector<TGtTask*> tasks;
    tasks.reserve(FOwned.size());
    FOwned.ForEach([&](TGtTask* Task) {
        // Released tasks are left out of the deletion, just as TakeOwned hands out null for them.
        if (!Task->FReleased)
            tasks.push_back(Task);
    });
    FOwned.clear();
    // std::less gives a total order even for pointers to unrelated objects, which a plain
    // comparison does not promise.
    std::sort(tasks.begin(), tasks.end(), std::less<TGtTask*>());
    for (TGtTask* task : tasks) {
        task->FModel = nullptr;
        delete task;
    }
}

// ---------------------------------------------------------------------------------------
// Virtual operations

void TGtCustomModel::DoAddTask(TGtTask* ATask) {
    // A new child starts where its parent starts and lasts one hour. A top-level task keeps the
    // segment it was created with.
    if (TGtTask* parent = ATask->Parent())
        ATask->Durations()->First()->SetStartAndHours(1, parent->StartTime());
    // Observers are told before OnAddTask runs, unless notifications are being held back.
    Changed(mcTaskAdded);
    if (OnAddTask)
        OnAddTask(this, ATask);
}

// While PutCalendar is writing, only the stamp is raised: ApplyCalendar reschedules the tasks
// itself, and an undo restores their recorded values, so recalculating here would interfere with
// both.
void TGtCustomModel::CalendarChanged() {
    TouchDates();
    if (!FApplyingCalendar)
        RecalculateAll();
}

void TGtCustomModel::DoDeleteTask(TGtTask* ATask) {
    // The handler runs before observers are notified, the reverse of the order in DoAddTask.
    if (!IsDestroying() && OnDeleteTask)
        OnDeleteTask(this, ATask);
    Changed(mcTaskDeleted);
}

namespace {
// Which kind an operation's one notification carries when it made several: a deletion or a
// removed dependency tells observers to drop what they point at, so those outrank the rest.
int KindRank(std::uint8_t Kind) {
    switch (Kind) {
    case mcTaskDeleted:
        return 4;
    case mcRelationships:
        return 3;
    case mcTaskAdded:
        return 2;
    case mcTaskChanged:
        return 1;
    default:
        return 0;
    }
}
} // namespace

// Within an operation the highest-ranking kind wins, and a later kind of equal rank replaces the
// earlier one. Adding a task (2), deleting one (4) and changing another (1) is therefore reported
// as mcTaskDeleted.
void TGtCustomModel::Changed(std::uint8_t Kind) {
    FLastChangeKind = Kind;
    if (FOperationDepth > 0 && KindRank(Kind) >= KindRank(FOperationKind))
        FOperationKind = Kind;
    if (!IsDestroying())
        NotifyObservers();
}

void TGtCustomModel::DoRelationshipChanging(TGtTask* APredecessor, TGtTask* ASuccessor,
                                            TGtRelationOperation AOperation, TGtTaskDependency AKind, bool& Apply) {
    // The answer starts as yes, so without a handler, or while the model is being destroyed, the
    // change is allowed. A handler refuses by clearing Apply.
    Apply = true;
    if (!IsDestroying() && OnRelationshipChanging)
        OnRelationshipChanging(this, APredecessor, ASuccessor, AOperation, AKind, Apply);
}

// The handler receives the default class and may replace it, even with null; CreateTask turns that
// into an error.
TGtTaskClass TGtCustomModel::GetTaskClass() {
    TGtTaskClass cls = &TGtTask::Create;
    if (OnGetTaskClass)
        OnGetTaskClass(this, cls);
    return cls;
}

bool TGtCustomModel::CanJoin(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind) {
    bool apply = true;
    DoRelationshipChanging(APredecessor, ASuccessor, roJoin, AKind, apply);
    return apply;
}

bool TGtCustomModel::CanRemove(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind) {
    bool apply = true;
    DoRelationshipChanging(APredecessor, ASuccessor, roRemove, AKind, apply);
    return apply;
}

TGtTask* TGtCustomModel::AddTask() { return AddChildTask(nullptr); }

// The counter can step past the int range, which is how exhaustion shows: 2147483647 is still
// handed out, and the next call throws instead of wrapping to a negative identifier.
int TGtCustomModel::NextID() {
    if (FNextID > std::numeric_limits<int>::max())
        throw EGtError("Cannot create a task: every task identifier up to 2147483647 is taken.");
    return static_cast<int>(FNextID++);
}

// A null parent passes, as it stands for the top level. The check comes before CreateTask so that
// a refused call runs no task class code.
void TGtCustomModel::CheckCanAddTask(TGtTask* AParent) {
    if (AParent && !ContainsTask(AParent))
        throw EGtError("Cannot add a child task: the parent task does not belong to this model.");
    if (FNextID > std::numeric_limits<int>::max())
        NextID(); // fails before anything is made
}

TGtTask* TGtCustomModel::AddChildTask(TGtTask* AParent) {
    CheckCanAddTask(AParent);
    std::unique_ptr<TGtTask> created = CreateTask();
    if (AParent && !ContainsTask(AParent)) // the task class's code may have deleted it
        throw EGtError("Cannot add a child task: the parent task does not belong to this model.");
    // From here the model owns the task; until now a failure would have freed it through the
    // unique_ptr.
    TGtTask* task = created.release();
    FOwned.insert(task);
    // Creation is recorded before InsertTask records the placement, so the undo stack hears of the
    // task before it hears of its move.
    if (FUndo)
        FUndo->TaskCreated(task);
    // The field is set directly and then indexed. TaskIDChanged would first look for an entry
    // under an old identifier, and there is none yet.
    task->FID = NextID();
    IndexID(task);
    InsertTask(AParent, task);
    // Notification comes last, so handlers see a task that already has its identifier, its parent
    // and its place in the list.
    DoAddTask(task);
    return task;
}

void TGtCustomModel::DeleteRelationship(TGtRelationShip* ARelationship) {
    FRelationships->Remove(ARelationship);
    Changed(mcRelationships);
}

// ATask is read only after Owns has accepted it. Loops over snapshots rely on this order, since a
// handler may have deleted the task in the meantime.
bool TGtCustomModel::ContainsTask(const TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    return Owns(ATask) && ATask->FInTree;
}

// The task becomes the last child of its new parent. Moving it to the parent it already has
// therefore sends it to the end of that list.
void TGtCustomModel::MoveTask(TGtTask* ATask, TGtTask* ANewParent) { InsertTask(ANewParent, ATask); }

// Lists parents before their children. With top-level tasks A and C, and B under A, the result is
// A, B, C. The explicit stack keeps a deep tree from using up the call stack.
std::vector<TGtTask*> TGtCustomModel::PreOrderSnapshot() {
    std::vector<TGtTask*> order;
    TGtLockGuard guard(FLock);
    std::vector<std::pair<const TGtTaskList*, size_t>> stack{{&FTasks, 0}};
    while (!stack.empty()) {
        auto& [list, pos] = stack.back();
        if (pos >= list->size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before the push below: pushing may reallocate the stack and
        // leave list and pos dangling.
        TGtTask* t = (*list)[pos++];
        order.push_back(t);
        if (!t->FChildren.empty())
            stack.push_back({&t->FChildren, 0});
    }
    return order;
}

void TGtCustomModel::RecalculateAll() {
    // Snapshot first: recalculating schedules, and handlers may edit the tree.
    for (TGtTask* t : PreOrderSnapshot())
        if (ContainsTask(t))
            t->Durations()->Recalculate();
}

// ---------------------------------------------------------------------------------------
// Calendar

void TGtCustomModel::SetDefaultCalendar(TGtCustomCalendar* Value) {
    // Setting the same calendar again must not register a second listener.
    if (Value == FDefaultCalendar)
        return;
    // The same binding serves for removal and addition, so the entry made for the old calendar can
    // be found by comparison.
    const TNotifyEvent listener = TNotifyEvent::Bind<&TGtCustomModel::CalendarNotify>(this);
    if (FDefaultCalendar) {
        FDefaultCalendar->RemoveNotifier(listener);
        RemoveFreeNotification(FDefaultCalendar);
    }
    FDefaultCalendar = Value;
    if (FDefaultCalendar) {
        FDefaultCalendar->AddNotifier(listener);
        // Asks to be told through Notification when the calendar is freed, so that the pointer
        // does not dangle.
        FreeNotification(FDefaultCalendar);
    }
}

void TGtCustomModel::CalendarNotify(TObject*) { CalendarChanged(); }

TGtWeekCalendar* TGtCustomModel::WeekCalendar() const {
    return FDefaultCalendar ? FDefaultCalendar->WeekCalendar() : nullptr;
}

void TGtCustomModel::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The calendar is going away by itself, so only the pointer is dropped; there is no listener
    // left worth removing.
    if (Operation == opRemove && AComponent != nullptr && AComponent == FDefaultCalendar)
        FDefaultCalendar = nullptr;
}

// ---------------------------------------------------------------------------------------
// Other operations

TGtRelationshipsClass TGtCustomModel::GetRelationshipsClass() {
    TGtRelationshipsClass cls = &TGtRelationships::Create;
    if (OnGetRelationShipClass)
        OnGetRelationShipClass(this, cls);
    return cls;
}

// Returns a task that is not yet owned, indexed or in the tree; AddChildTask does that. A task
// made for another model is refused, and the unique_ptr frees it.
std::unique_ptr<TGtTask> TGtCustomModel::CreateTask() {
    TGtTaskClass cls = GetTaskClass();
    std::unique_ptr<TGtTask> task = cls ? cls(this) : nullptr;
    if (!task)
        throw EGtError("The task class created no task.");
    if (task->Model() != this)
        throw EGtError("Owner is not inherits from TkwCustomTaskPool!");
    return task;
}

// Deletes from the end, where taking an entry out of the list moves no others.
void TGtCustomModel::Clear() {
    TGtLockGuard guard(FLock);
    while (!FTasks.empty()) {
        const size_t before = FTasks.size();
        DeleteTask(FTasks.back());
        // If a deletion did not shorten the list, another round would meet the same task again and
        // the loop would not end.
        if (FTasks.size() == before)
            break;
    }
    // Numbering starts over at 1.
    SetNextID(1);
}

void TGtCustomModel::SetBaselines() {
    RunOperation(nullptr, [&] {
        for (TGtTask* Task : OwnedTasks()) {
            // A handler called for an earlier task may have deleted this one or taken it out of
            // the tree. Ownership is tested first, before the task is read.
            if (!Owns(Task) || !Task->FInTree)
                continue;
            const TGtBaseline B{Task->StartTime(), Task->FinishTime(), Task->TotalHours()};
            Task->SetBaseline(&B);
        }
    });
}

// The analysis object is made on first use and brought up to date on each call. The returned
// reference points into the model, so it must not be kept beyond the model's life.
const TGtSlackAnalysis& TGtCustomModel::SlackAnalysis() const {
    if (!FSlack)
        FSlack = std::make_unique<TGtSlackAnalysis>();
    // The analysis only reads the model; the cache is the model's own.
    FSlack->Update(const_cast<TGtCustomModel&>(*this));
    return *FSlack;
}

bool TGtCustomModel::HasBaselines() const {
    // Most projects never had one: no pass over every task for them.
    if (FBaselinesGiven == 0)
        return false;
    // A nonzero counter does not settle the question, so the pass looks for a task that is in the
    // tree and holds a baseline now.
    bool found = false;
    FOwned.ForEach([&](const TGtTask* Task) { found = found || (Task->FInTree && Task->FBaseline); });
    return found;
}

// Detached tasks are included too; callers that want only the tree must test FInTree.
std::vector<TGtTask*> TGtCustomModel::OwnedTasks() const {
    // A copy: the handlers of the edits made on them may add or delete tasks.
    std::vector<TGtTask*> tasks;
    tasks.reserve(FOwned.size());
    FOwned.ForEach([&](TGtTask* Task) { tasks.push_back(Task); });
    return tasks;
}

// Unlike SetBaselines, this also reaches tasks outside the tree, so a detached task does not bring
// an old baseline back with it.
void TGtCustomModel::ClearBaselines() {
    RunOperation(nullptr, [&] {
        for (TGtTask* Task : OwnedTasks())
            if (Owns(Task))
                Task->SetBaseline(nullptr);
    });
}

// FNotifyEnabled is a flag and not a counter: the first EndUpdate switches notifications back on
// however many updates were begun. Observers are notified even if nothing changed, though an open
// operation still holds that back.
void TGtCustomModel::EndUpdate() {
    FNotifyEnabled = true;
    NotifyObservers();
}

void TGtCustomModel::NotifyObservers() {
    // Held back (a file being read, several changes a task): no lock to take for nothing.
    if (!FNotifyEnabled)
        return;
    TGtLockGuard guard(FLock);
    // Checked again under the lock, as another thread may have switched notifications off since
    // the first look.
    if (!FNotifyEnabled)
        return;
    // Only the wish is remembered; EndOperation sends one notification for however many were asked
    // for.
    if (FOperationDepth > 0) {
        FOperationNotify = true;
        return;
    }
    FNotifyHelper.Notify();
}

// ---------------------------------------------------------------------------------------
// Change stamps

void TGtCustomModel::NoteDates(TGtTask* ATask) {
    // Each call raises the stamp, including those that add no new log entry.
    ++FDatesStamp;
    constexpr std::size_t logLimit = 256;
    // A null task means that the change cannot be pinned to single tasks. The floor moves up to
    // the current stamp, so DatesChangedSince returns false for anyone holding an older one.
    if (!ATask) {
        FDatesLog.clear();
        FDatesLogFloor = FDatesStamp;
        return;
    }
    if (!FDatesLog.empty() && FDatesLog.back().second == ATask) {
        FDatesLog.back().first = FDatesStamp; // pushes of one task come in runs
        return;
    }
    // The floor stays one below the current stamp because the new entry is still logged. If the
    // stamp goes from 300 to 301 here, the floor is 300: a caller holding 300 gets this one task,
    // while a caller holding 299 is refused.
    if (FDatesLog.size() >= logLimit) {
        FDatesLog.clear();
        FDatesLogFloor = FDatesStamp - 1;
    }
    FDatesLog.emplace_back(FDatesStamp, ATask);
}

namespace {

// The tasks of a record of (stamp, task) entries, in stamp order, that came after AStamp.
void TasksAfter(const std::vector<std::pair<std::uint64_t, TGtTask*>>& ALog, std::uint64_t AStamp,
                std::vector<TGtTask*>& ATasks) {
    // Searches from the end, so a caller who asked recently pays only for the new entries. A task
    // logged more than once is also listed more than once.
    auto from = ALog.end();
    while (from != ALog.begin() && std::prev(from)->first > AStamp)
        --from;
    for (auto it = from; it != ALog.end(); ++it)
        ATasks.push_back(it->second);
}

} // namespace

// False means that the log does not reach back to AStamp, and the caller must assume that any task
// may have changed. True with an empty list means that no dates changed since then.
bool TGtCustomModel::DatesChangedSince(std::uint64_t AStamp, std::vector<TGtTask*>& ATasks) const {
    ATasks.clear();
    if (AStamp < FDatesLogFloor)
        return false;
    TasksAfter(FDatesLog, AStamp, ATasks);
    return true;
}

void TGtCustomModel::NoteExpansion(TGtTask* ATask) {
    constexpr std::size_t logLimit = 256;
    ++FStructureStamp;
    if (FExpansions.size() >= logLimit) {
        // The older half goes: whoever took the stamp recently can still catch up.
        const auto keep = FExpansions.begin() + logLimit / 2;
        // The floor is the stamp of the last entry dropped, since a caller holding it has already
        // seen everything that goes. With entries stamped 1 to 256, the floor becomes 128 and 129
        // to 256 stay.
        FExpansionsFloor = std::prev(keep)->first;
        FExpansions.erase(FExpansions.begin(), keep);
    }
    FExpansions.emplace_back(FStructureStamp, ATask);
}

bool TGtCustomModel::ExpansionsSince(std::uint64_t AStamp, std::vector<TGtTask*>& ATasks) const {
    ATasks.clear();
    // A stamp above the current one is refused as well, as it cannot have come from the present
    // count.
    if (AStamp < FExpansionsFloor || AStamp > FStructureStamp)
        return false;
    TasksAfter(FExpansions, AStamp, ATasks);
    return true;
}

// ---------------------------------------------------------------------------------------
// Operations

void TGtCustomModel::BeginOperation() {
    // Nested operations join the outer one; only the outermost call records the starting stamps
    // and resets the collected kind.
    if (FOperationDepth++ > 0)
        return;
    FOperationStructure = FStructureStamp;
    FOperationDates = FDatesStamp;
    FOperationKind = 0;
    FOperationNotify = false;
    FOperationTask = nullptr;
}

void TGtCustomModel::EndOperation() {
    // A call without a matching BeginOperation is ignored, and inner calls only lower the depth.
    if (FOperationDepth == 0 || --FOperationDepth > 0)
        return;
    // The summary is filled in before observers are notified, so they can already read it. Whether
    // structure or dates changed is found by comparing the stamps with those at the start.
    FLastOperation = TGtChange{FOperationKind, FStructureStamp != FOperationStructure, FDatesStamp != FOperationDates,
                               FOperationTask};
    if (!FOperationNotify)
        return;
    FOperationNotify = false;
    // Replaces the kind of the last single change with the highest-ranking one. The depth is zero
    // by now, so NotifyObservers no longer holds the call back.
    FLastChangeKind = FOperationKind;
    if (!IsDestroying())
        NotifyObservers();
}

namespace {
// A missing segment, or one without a list, gives null instead of a task.
TGtTask* TaskOf(const TGtDuration* ASegment) {
    return ASegment && ASegment->Durations() ? ASegment->Durations()->Task() : nullptr;
}
} // namespace

// The hours are kept, so the finish follows the new start. SetSegmentFinish does the opposite: it
// holds the start and changes the length.
TGtChange TGtCustomModel::MoveSegment(TGtDuration* ASegment, TDateTime AStart) {
    TGtTask* task = TaskOf(ASegment);
    if (!ContainsTask(task))
        return {};
    return RunOperation(task, [&] { ASegment->SetStartAndHours(ASegment->Hours(), AStart); });
}

TGtChange TGtCustomModel::SetSegmentFinish(TGtDuration* ASegment, TDateTime AFinish) {
    TGtTask* task = TaskOf(ASegment);
    if (!ContainsTask(task))
        return {};
    return RunOperation(task, [&] { ASegment->SetPeriod(ASegment->StartTime(), AFinish); });
}

TGtChange TGtCustomModel::AddSegment(TGtTask* ATask, TDateTime AStart, TDateTime AFinish) {
    if (!ContainsTask(ATask))
        return {};
    return RunOperation(ATask, [&] {
        if (TGtDuration* d = ATask->Durations()->Add())
            d->SetPeriod(AStart, AFinish);
    });
}

TGtChange TGtCustomModel::AddTaskWithPeriod(TDateTime AStart, TDateTime AFinish,
                                            const std::function<void(TGtTask*)>& ACreated) {
    return RunOperation(nullptr, [&] {
        TGtTask* t = AddTask();
        // The operation began without a task because none existed yet. Inside a larger operation
        // the outer one's task is left as it is.
        if (FOperationDepth == 1)
            FOperationTask = t;
        // The callback runs before the period is set, so it sees the task with its initial dates.
        if (ACreated)
            ACreated(t);
        if (TGtDuration* d = t->Durations()->First())
            d->SetPeriod(AStart, AFinish);
    });
}

TGtChange TGtCustomModel::SetCompletedHours(TGtTask* ATask, int AHours) {
    if (!ContainsTask(ATask))
        return {};
    return RunOperation(ATask, [&] { ATask->SetCompletedHours(AHours); });
}

// The operation is reported under the successor. Whether a new dependency was made is not returned
// directly; the mcRelationships kind is set only if it was.
TGtChange TGtCustomModel::LinkTasks(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind) {
    return RunOperation(ASuccessor, [&] {
        bool joined = false;
        JoinRelationship(APredecessor, ASuccessor, joined, AKind);
    });
}

TGtChange TGtCustomModel::SplitSegment(TGtDuration* ASegment, TDateTime AMoment) {
    return RunOperation(TaskOf(ASegment), [&] { SplitDuration(ASegment, AMoment); });
}

int TGtCustomModel::Notify() {
    NotifyObservers();
    return 0;
}

int TGtCustomModel::IndexOfNotifier(const TNotifyEvent& Listener) { return FNotifyHelper.IndexOfNotifier(Listener); }

int TGtCustomModel::AddNotifier(const TNotifyEvent& Listener) { return FNotifyHelper.AddNotifier(Listener); }

void TGtCustomModel::RemoveNotifier(const TNotifyEvent& Listener) { FNotifyHelper.RemoveNotifier(Listener); }

// ---------------------------------------------------------------------------------------
// The tree

int TGtCustomModel::Count() {
    TGtLockGuard guard(FLock);
    return static_cast<int>(FTasks.size());
}

// Indexes top-level tasks only, as Count does; an index outside 0 to Count() - 1 throws.
TGtTask* TGtCustomModel::Tasks(int Index) {
    TGtLockGuard guard(FLock);
    if (Index < 0 || Index >= static_cast<int>(FTasks.size()))
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FTasks[static_cast<size_t>(Index)];
}

TGtTask* TGtCustomModel::First() {
    TGtLockGuard guard(FLock);
    return FTasks.empty() ? nullptr : FTasks.front();
}

TGtTask* TGtCustomModel::Last() {
    TGtLockGuard guard(FLock);
    return FTasks.empty() ? nullptr : FTasks.back();
}

namespace {
// The neighbour of a task in a list through its remembered position.
TGtTask* Neighbour(const TGtTaskList& AList, int AIndex, const TGtTask* ATask, int AStep) {
    // The stored position is trusted only if the list really holds the task there. An unhooked
    // task arrives with -1 and has no neighbours.
    if (AIndex < 0 || static_cast<size_t>(AIndex) >= AList.size() || AList[static_cast<size_t>(AIndex)] != ATask)
        return nullptr;
    const int other = AIndex + AStep;
    if (other < 0 || static_cast<size_t>(other) >= AList.size())
        return nullptr;
    return AList[static_cast<size_t>(other)];
}
} // namespace

TGtTask* TGtCustomModel::Next(const TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    if (!ContainsTask(ATask))
        return nullptr;
    // Siblings are found through the stored position without searching the list, so a step costs
    // the same in a wide list.
    return Neighbour(ATask->FParent ? ATask->FParent->FChildren : FTasks, PositionOf(ATask), ATask, 1);
}

TGtTask* TGtCustomModel::Prior(const TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    if (!ContainsTask(ATask))
        return nullptr;
    return Neighbour(ATask->FParent ? ATask->FParent->FChildren : FTasks, PositionOf(ATask), ATask, -1);
}

// Ownership is not checked here, so ATask must be null or point to a living task.
TGtTask* TGtCustomModel::FirstChild(const TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    return ATask && !ATask->FChildren.empty() ? ATask->FChildren.front() : nullptr;
}

TGtTask* TGtCustomModel::LastChild(const TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    return ATask && !ATask->FChildren.empty() ? ATask->FChildren.back() : nullptr;
}

TGtTask* TGtCustomModel::NextChild(const TGtTask* AParent, const TGtTask* AChild) {
    TGtLockGuard guard(FLock);
    // Ownership is enough here, without being in the tree. A detached child still names its
    // parent, but its position is -1, so Neighbour returns null.
    if (!AParent || !Owns(AChild) || AChild->FParent != AParent)
        return nullptr;
    return Neighbour(AParent->FChildren, PositionOf(AChild), AChild, 1);
}

TGtTask* TGtCustomModel::PriorChild(const TGtTask* AParent, const TGtTask* AChild) {
    TGtLockGuard guard(FLock);
    if (!AParent || !Owns(AChild) || AChild->FParent != AParent)
        return nullptr;
    return Neighbour(AParent->FChildren, PositionOf(AChild), AChild, -1);
}

void TGtCustomModel::ReserveTasks(std::size_t ACount, std::size_t ASegments) {
    TGtPooled<TGtTask>::Reserve(ACount);
    // Zero segments means that the number is unknown; one per task is assumed.
    TGtPooled<TGtDuration>::Reserve(ASegments ? ASegments : ACount);
    FOwned.reserve(FOwned.size() + ACount);
    // Read identifiers are mostly 1..N.
    FByIDTable.reserve(std::min<std::size_t>(FOwned.size() + ACount + 1, MaxTableSize()));
}

// Bounds the table by the number of tasks, so that one huge identifier cannot claim memory for
// itself. An empty model allows 1028 slots, one with 1000 tasks 5028; identifiers beyond that go
// to FByID.
std::size_t TGtCustomModel::MaxTableSize() const { return 4 * (FOwned.size() + 1) + 1024; }

// Tells whether AID has a slot in the table, growing the table if the limit allows it.
bool TGtCustomModel::TableHolds(int AID) {
    if (AID < 0)
        return false;
    const auto id = static_cast<std::size_t>(AID);
    if (id < FByIDTable.size())
        return true;
    const std::size_t limit = MaxTableSize();
    if (id >= limit)
        return false;
    // Doubling keeps repeated growth cheap. With 100 slots, identifier 100 and a limit of 5028,
    // the new size is max(101, min(200, 5028)) = 200.
    FByIDTable.resize(std::max(id + 1, std::min(FByIDTable.size() * 2, limit)), nullptr);
    return true;
}

// The first task with an identifier takes the table slot. Duplicates, negative identifiers and
// those beyond the limit go to FByID, so a lookup has to consult both.
void TGtCustomModel::IndexID(TGtTask* ATask) {
    if (TableHolds(ATask->FID)) {
        TGtTask*& slot = FByIDTable[static_cast<std::size_t>(ATask->FID)];
        if (!slot) {
            slot = ATask;
            return;
        }
    }
    FByID.emplace(ATask->FID, ATask);
}

// AID is passed separately because, after a change of identifier, the task already carries the new
// one while its entry is still under the old.
void TGtCustomModel::UnindexID(TGtTask* ATask, int AID) {
    if (AID >= 0 && static_cast<std::size_t>(AID) < FByIDTable.size() &&
        FByIDTable[static_cast<std::size_t>(AID)] == ATask) {
        // Another task of that identifier moves up into the table.
        TGtTask*& slot = FByIDTable[static_cast<std::size_t>(AID)];
        slot = nullptr;
        if (!FByID.empty())
            if (auto other = FByID.find(AID); other != FByID.end()) {
                slot = other->second;
                FByID.erase(other);
            }
        return;
    }
    // Several tasks may share the identifier, so only the entry of this very task is removed.
    auto [from, to] = FByID.equal_range(AID);
    for (auto it = from; it != to; ++it)
        if (it->second == ATask) {
            FByID.erase(it);
            return;
        }
}

void TGtCustomModel::TaskIDChanged(TGtTask* ATask, int AOldID) {
    // A task the model does not own has no index entry to move.
    if (!Owns(ATask))
        return;
    TouchStructure();
    ++FIDChangeCount;
    UnindexID(ATask, AOldID);
    IndexID(ATask);
}

// Example: if the paths share the root and then split at children stored as 2 and 5, the task on
// the first path comes first. A task is not before itself, as its two paths have equal length.
bool TGtCustomModel::PreOrderBefore(const TGtTask* A, const TGtTask* B) const {
    // Compare the paths from the roots: the first differing level decides by list position;
    // an ancestor comes before its descendants.
    std::vector<const TGtTask*> pa, pb;
    for (const TGtTask* t = A; t; t = t->FParent)
        pa.push_back(t);
    for (const TGtTask* t = B; t; t = t->FParent)
        pb.push_back(t);
    std::reverse(pa.begin(), pa.end());
    std::reverse(pb.begin(), pb.end());
    const size_t n = std::min(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i)
        if (pa[i] != pb[i])
            return pa[i]->FListIndex < pb[i]->FListIndex; // siblings: one list, one base
    return pa.size() < pb.size();
}

TGtTask* TGtCustomModel::FindTaskByID(int AID) {
    if (AID < 0)
        return nullptr;
    TGtLockGuard guard(FLock);
    return FindIndexed(AID);
}

// Identifiers may repeat: of the tasks in the tree that carry AID, the one met first in pre-order
// is returned. Detached tasks stay indexed but are passed over.
TGtTask* TGtCustomModel::FindIndexed(int AID) const {
    if (AID < 0)
        return nullptr;
    TGtTask* best = nullptr;
    auto consider = [&](TGtTask* t) {
        if (t->FInTree && (!best || PreOrderBefore(t, best)))
            best = t;
    };
    if (static_cast<std::size_t>(AID) < FByIDTable.size())
        if (TGtTask* t = FByIDTable[static_cast<std::size_t>(AID)])
            consider(t);
    if (!FByID.empty()) {
        auto [from, to] = FByID.equal_range(AID);
        for (auto it = from; it != to; ++it)
            consider(it->second);
    }
    return best;
}

void TGtCustomModel::SetSubtreeInTree(TGtTask* ATask, bool Value) {
    if (ATask->FChildren.empty()) { // a new task: no list to walk
        ATask->FInTree = Value;
        return;
    }
    std::vector<TGtTask*> pending{ATask};
    while (!pending.empty()) {
        TGtTask* t = pending.back();
        pending.pop_back();
        t->FInTree = Value;
        pending.insert(pending.end(), t->FChildren.begin(), t->FChildren.end());
    }
}

// The stored number is the list's base plus the position: with base 3 and number 5 the task is at
// position 2. FParent must still name the list that holds the task, or the wrong base is
// subtracted.
int TGtCustomModel::PositionOf(const TGtTask* ATask) const {
    if (ATask->FListIndex < 0)
        return -1;
    return ATask->FListIndex - (ATask->FParent ? ATask->FParent->FChildBase : FTopBase);
}

// FParent is left unchanged, so callers that move the task must set it afterwards and not before.
void TGtCustomModel::Unhook(TGtTask* ATask) {
    TGtTaskList& list = ListOf(ATask->FParent);
    int& base = ListBase(ATask->FParent);
    const int position = PositionOf(ATask);
    if (position >= 0 && static_cast<size_t>(position) < list.size() && list[static_cast<size_t>(position)] == ATask) {
        const auto index = static_cast<size_t>(position);
        list.erase(index);
        // Renumber the shorter side of the gap: the tasks after it move down one place, or
        // the base moves up one and the tasks before it are stored one higher.
        if (index < list.size() - index) {
            for (size_t i = 0; i < index; ++i)
                ++list[i]->FListIndex;
            ++base;
        } else {
            for (size_t i = index; i < list.size(); ++i)
                --list[i]->FListIndex;
        }
        // Keep the stored numbers far from overflow; this happens once in a billion moves.
        if (list.empty() || base > INT_MAX / 2) {
            for (size_t i = 0; i < list.size(); ++i)
                list[i]->FListIndex = static_cast<int>(i);
            base = 0;
        }
    }
    // A negative number marks a task that is in no list, which is why numbers stored for listed
    // tasks must not fall below zero.
    ATask->FListIndex = -1;
}

// Takes the task and its subtree out of the tree, but the model goes on owning and indexing them.
// Returns false if the task was not in the tree.
bool TGtCustomModel::DetachTask(TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    if (!ContainsTask(ATask))
        return false;
    // Read before Unhook, which wipes the position that undo needs.
    const TGtUndoStack::TPlace before = PlaceOf(ATask);
    Unhook(ATask);
    SetSubtreeInTree(ATask, false);
    TouchStructure();
    if (FUndo)
        FUndo->TaskMoved(ATask, before, PlaceOf(ATask));
    return true;
}

void TGtCustomModel::InsertTask(TGtTask* AParent, TGtTask* ATask) {
    TGtLockGuard guard(FLock);
    if (!Owns(ATask))
        return;
    if (AParent && !ContainsTask(AParent))
        return;
    // A task cannot hang under itself or its own subtree: the subtree would leave the tree.
    if (AParent && (AParent == ATask || (ATask->HasChildren() && ATask->IsAncestorOf(AParent))))
        return;
    // Remembered because a move within the tree leaves the flags of the subtree as they are; only
    // a task coming in from outside needs them set.
    const bool wasInTree = ATask->FInTree;
    const TGtUndoStack::TPlace before = PlaceOf(ATask);
    // Must come before FParent changes, since Unhook finds the list and its base through the old
    // parent.
    if (wasInTree)
        Unhook(ATask);
    ATask->FParent = AParent;
    TGtTaskList& list = ListOf(AParent);
    // Computed after Unhook and before push_back: the list's size is then the position the task is
    // about to take, even when the parent stays the same.
    ATask->FListIndex = ListBase(AParent) + static_cast<int>(list.size());
    list.push_back(ATask);
    if (!wasInTree)
        SetSubtreeInTree(ATask, true);
    TouchStructure();
    if (FUndo)
        FUndo->TaskMoved(ATask, before, PlaceOf(ATask));
}

// ---------------------------------------------------------------------------------------
// Undo

TGtUndoStack* TGtCustomModel::EnableUndo() {
    // Recording starts with the first call; later calls return the same stack, which the model
    // keeps owning.
    if (!FUndo)
        FUndo = std::make_unique<TGtUndoStack>(this);
    return FUndo.get();
}

TGtUndoStack::TPlace TGtCustomModel::PlaceOf(const TGtTask* ATask) const {
    return {ATask->FParent, ATask->FListIndex < 0 ? -1 : PositionOf(ATask), ATask->FInTree};
}

void TGtCustomModel::PlaceTask(TGtTask* ATask, const TGtUndoStack::TPlace& AFrom, const TGtUndoStack::TPlace& ATo) {
    // Unhook looks for the task in the list of FParent, so the parent it is leaving is set first
    // and the new one only afterwards.
    ATask->FParent = AFrom.Parent;
    if (ATask->FListIndex >= 0)
        Unhook(ATask);
    ATask->FParent = ATo.Parent;
    // A negative position stands for a place outside any list, such as that of a detached task.
    if (ATo.Position >= 0)
        HookAt(ATo.Parent, ATask, ATo.Position);
    SetSubtreeInTree(ATask, ATo.InTree);
}

void TGtCustomModel::HookAt(TGtTask* AParent, TGtTask* ATask, int APosition) {
    TGtTaskList& list = ListOf(AParent);
    int& base = ListBase(AParent);
    // A position below zero becomes the front, and one past the end becomes an append.
    const auto index = std::min(static_cast<size_t>(std::max(APosition, 0)), list.size());
    if (list.insert(index, ATask)) {
        // The entries before it moved down one place: the base follows them.
        if (base == 0) {
            // Room below the stored numbers for as many front insertions as there are tasks.
            const int shift = static_cast<int>(list.size());
            // Example: inserting at position 1 of a list stored as 0 to 3 shifts by 5, giving 5 to
            // 8 and base 5. The entry before the gap then drops to 4 and the base to 4, and the
            // new task gets 5. Without the shift, the numbers would fall below zero.
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] != ATask)
                    list[i]->FListIndex += shift;
            base += shift;
        }
        for (size_t i = 0; i < index; ++i)
            --list[i]->FListIndex;
        --base;
    } else {
        // The front stayed in place, so the base holds and the entries after the new one go up by
        // one.
        for (size_t i = index + 1; i < list.size(); ++i)
            ++list[i]->FListIndex;
    }
    ATask->FListIndex = base + static_cast<int>(index);
    // The same renumbering from zero as in Unhook, to stay clear of overflow.
    if (base > INT_MAX / 2) {
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->FListIndex = static_cast<int>(i);
        base = 0;
    }
}

// Hands ownership to the caller and removes the task from the index, but does not touch its place
// in the tree. Null means either that the model did not own the task or that it is marked as
// released; in the second case it has still been taken out.
std::unique_ptr<TGtTask> TGtCustomModel::TakeOwned(TGtTask* ATask) {
    if (!FOwned.erase(ATask))
        return nullptr;
    UnindexID(ATask, ATask->FID);
    ForgetScheduledTask(ATask);
    return std::unique_ptr<TGtTask>(ATask->FReleased ? nullptr : ATask);
}

// The counterpart of TakeOwned: the task is owned and found by its identifier again, but its place
// in the tree has to be restored separately.
void TGtCustomModel::GiveOwned(std::unique_ptr<TGtTask> ATask) {
    if (!ATask)
        return;
    TGtTask* task = ATask.release();
    FOwned.insert(task);
    IndexID(task);
}

void TGtCustomModel::Restored() {
    TouchStructure();
    TouchDates();
    // Reported as the strongest kind, since what was restored may have removed tasks that
    // observers still point at.
    Changed(mcTaskDeleted);
}

void TGtCustomModel::SplitDuration(TGtDuration* ASegment, TDateTime AMoment) {
    if (!ASegment || !ASegment->Durations())
        return;
    TGtDurations* segments = ASegment->Durations();
    TGtTask* task = segments->Task();
    if (!task || task->Model() != this || task->HasChildren())
        return;
    // Read before the first part is shortened, as that moves the finish. A segment from 8 to 16
    // split at 12 becomes 8 to 12 and 12 to 16.
    const TDateTime finish = ASegment->FinishTime();
    ASegment->SetPeriod(ASegment->StartTime(), AMoment);
    // The first part's change was scheduled and observed; the task may be gone by now.
    if (!ContainsTask(task))
        return;
    segments->Add()->SetPeriod(AMoment, finish);
}

// Only the task's first segment is split; SplitSegment serves the others.
void TGtCustomModel::SplitTask(TGtTask* ATask, TDateTime AMoment) {
    if (ATask && ATask->Model() == this)
        SplitDuration(ATask->Durations()->First(), AMoment);
}

// ---------------------------------------------------------------------------------------
// Dependencies

TGtRelationShip* TGtCustomModel::JoinRelationship(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                                                  TGtTaskDependency AKind) {
    TGtRelationShip* d = FRelationships->Join(APredecessor, ASuccessor, Joined, AKind);
    // Observers hear of it only when the join was really made.
    if (Joined)
        Changed(mcRelationships);
    return d;
}

TGtRelationShip* TGtCustomModel::JoinRelationshipByID(int APredecessorID, int ASuccessorID, bool& Joined,
                                                      TGtTaskDependency AKind) {
    // An identifier that is not found is passed on as a null task.
    return JoinRelationship(FindTaskByID(APredecessorID), FindTaskByID(ASuccessorID), Joined, AKind);
}

void TGtCustomModel::ApplyRelationship(TGtRelationShip* ARelationship) { FRelationships->Apply(ARelationship); }

void TGtCustomModel::DeleteTaskRelationships(TGtTask* ATask) { FRelationships->RemoveTaskRelationships(ATask); }

TGtRelationshipDynArray TGtCustomModel::GetRelationshipsFrom(const TGtTask* ATask) const {
    return FRelationships->GetRelationshipsFrom(ATask);
}

TGtRelationshipDynArray TGtCustomModel::GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const {
    return FRelationships->GetRelationshipsFrom(ATask, AKind);
}

TGtRelationshipDynArray TGtCustomModel::GetRelationshipsTo(const TGtTask* ATask) const {
    return FRelationships->GetRelationshipsTo(ATask);
}

TGtRelationshipDynArray TGtCustomModel::GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const {
    return FRelationships->GetRelationshipsTo(ATask, AKind);
}

// ---------------------------------------------------------------------------------------
// Calendar

TGtChange TGtCustomModel::ApplyCalendar(const TGtCalendarData& AData) {
    if (!FDefaultCalendar)
        return {};
    // Checked before the undo step and the first write, so refused data leaves nothing half done.
    CheckCalendarData(AData);
    TGtCalendarData before = GetCalendarData(*FDefaultCalendar);
    // Equal data leaves no undo step and sends no notification.
    if (before == AData)
        return {};
    // One undo step: the calendar goes back first, then the tasks' recorded values.
    TGtUndoStep step(this, "Change Calendar");
    // The lambdas hold this model's address, which is sound because the model owns the undo stack
    // and frees it first.
    if (FUndo)
        FUndo->RecordExternal([this, Before = std::move(before)] { PutCalendar(Before); },
                              [this, After = AData] { PutCalendar(After); });
    return RunOperation(nullptr, [&] {
        PutCalendar(AData);
        // Rescheduling can run handlers, so the loop works on a snapshot and checks each task
        // again.
        for (TGtTask* t : PreOrderSnapshot())
            if (ContainsTask(t))
                t->Durations()->Reschedule();
    });
}

// Writes the data without recalculating tasks; ApplyCalendar and the undo records each see to the
// tasks in their own way.
void TGtCustomModel::PutCalendar(const TGtCalendarData& AData) {
    if (!FDefaultCalendar)
        return;
    FApplyingCalendar = true;
    try {
        SetCalendarData(*FDefaultCalendar, AData);
    } catch (...) {
        // If the flag stayed set after a failure, later calendar changes would no longer
        // recalculate the tasks.
        FApplyingCalendar = false;
        throw;
    }
    FApplyingCalendar = false;
    // Raises the stamp here as well, so it does not depend on the calendar sending a notification.
    TouchDates();
}

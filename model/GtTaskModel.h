#pragma once
// The task model: owns the task tree and the dependency set, hands out identifiers, links
// the tasks to a calendar, schedules dependencies and tells its observers about every change.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "calendar/GtCalendar.h"
#include "notify/GtNotify.h"
#include "model/GtPointerSet.h"
#include "model/GtRelationships.h"
#include "model/GtTask.h"
#include "model/GtUndo.h"
#include "rtl/Classes.h"

using TGtTaskNotify = TDelegate<void(TObject* Sender, TGtTask* aTask)>;
using TOnGetTaskClass = TDelegate<void(TObject* Sender, TGtTaskClass& aTaskClass)>;
using TGtGetRelationShipsClass = TDelegate<void(TObject* Sender, TGtRelationshipsClass& Value)>;

// Model change kinds (argument of Changed, kept in LastChangeKind).
enum : std::uint8_t {
    mcTaskAdded = 1,
    mcTaskDeleted = 2,
    mcTaskChanged = 4,
    mcRelationships = 5,
};

// What one model operation changed, as its observers hear of it once at its end.
struct TGtChange {
    std::uint8_t Kind = 0;  // the model change kind the observers were told
    bool Structure = false; // tasks, their order, nesting, expansion, ids or the links changed
    bool Dates = false;     // segments, hours, completion, a link's lag or kind, the calendar
    TGtTask* Task = nullptr; // the task the operation was about, if any
};

// The model as an interface; nothing in the system needs more than the class itself.
class IGtTaskModel {
public:
    virtual ~IGtTaskModel() = default;
    virtual TGtTask* AddTask() = 0;
    virtual TGtTask* AddChildTask(TGtTask* AParent) = 0;
    virtual void DeleteTask(TGtTask* ATask) = 0;
    virtual TGtRelationShip* JoinRelationshipByID(int APredecessorID, int ASuccessorID, bool& Joined,
                                                  TGtTaskDependency AKind = ndFS) = 0;
    virtual TGtRelationShip* JoinRelationship(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                                              TGtTaskDependency AKind = ndFS) = 0;
    virtual TGtTask* FirstChild(const TGtTask* ATask) = 0;
    virtual TGtTask* First() = 0;
    virtual TGtTask* LastChild(const TGtTask* ATask) = 0;
    virtual TGtTask* Last() = 0;
    virtual TGtTask* NextChild(const TGtTask* AParent, const TGtTask* AChild) = 0;
    virtual TGtTask* Next(const TGtTask* ATask) = 0;
    virtual TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask) const = 0;
    virtual TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const = 0;
    virtual TGtTask* PriorChild(const TGtTask* AParent, const TGtTask* AChild) = 0;
    virtual TGtTask* Prior(const TGtTask* ATask) = 0;
    virtual TGtRelationshipsClass GetRelationshipsClass() = 0;
    virtual TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask) const = 0;
    virtual TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const = 0;
    virtual TGtTaskClass GetTaskClass() = 0;
    virtual bool ContainsTask(const TGtTask* ATask) = 0;
    virtual void MoveTask(TGtTask* ATask, TGtTask* ANewParent) = 0;
    virtual void SplitDuration(TGtDuration* ASegment, TDateTime AMoment) = 0;
    virtual void SplitTask(TGtTask* ATask, TDateTime AMoment) = 0;
};

class TGtSlackAnalysis;

class TGtCustomModel : public TComponent, public IGtNotifier, public IGtTaskModel {
public:
    explicit TGtCustomModel(TComponent* AOwner = nullptr);
    // The set class event is consulted in the constructor, so it is given here.
    TGtCustomModel(TComponent* AOwner, TGtGetRelationShipsClass AOnGetRelationShipClass);
    ~TGtCustomModel() override;

    // --- virtual operations ---
    virtual void DoAddTask(TGtTask* ATask);
    virtual void CalendarChanged();
    virtual void DoDeleteTask(TGtTask* ATask);
    virtual void Changed(std::uint8_t Kind);
    virtual void DoRelationshipChanging(TGtTask* APredecessor, TGtTask* ASuccessor, TGtRelationOperation AOperation,
                                        TGtTaskDependency AKind, bool& Apply);
    virtual void DoTaskChanged(TGtTask* ATask, std::uint8_t Kind);
    TGtTaskClass GetTaskClass() override;
    virtual bool CanJoin(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind);
    virtual bool CanRemove(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind);
    TGtTask* AddTask() override;
    // Raises EGtError when AParent is given but is no task of this model.
    TGtTask* AddChildTask(TGtTask* AParent) override;
    virtual void DeleteRelationship(TGtRelationShip* ARelationship);
    void DeleteTask(TGtTask* ATask) override;
    bool ContainsTask(const TGtTask* ATask) override;
    // Makes ATask the last child of ANewParent (none: the last top-level task). Refused when
    // ANewParent is the task itself or one of its descendants.
    void MoveTask(TGtTask* ATask, TGtTask* ANewParent) override;
    virtual void RecalculateAll();

    // --- calendar ---
    TGtCustomCalendar* DefaultCalendar() const { return FDefaultCalendar; }
    void SetDefaultCalendar(TGtCustomCalendar* Value);
    void CalendarNotify(TObject* Sender);
    // The week calendar of DefaultCalendar, or none.
    TGtWeekCalendar* WeekCalendar() const;

    TGtRelationshipsClass GetRelationshipsClass() override;
    std::unique_ptr<TGtTask> CreateTask();
    // Hands out the next identifier; EGtError once 2147483647 has been handed out or read.
    int NextID();
    // The identifier NextID hands out next; 2147483648 when none is left.
    std::int64_t PeekNextID() const { return FNextID; }
    void SetNextID(std::int64_t Value) { FNextID = Value; }
    void Clear();
    // Size hint for a caller about to add ACount tasks with ASegments segments in all (none
    // given: one each), as a file being read: the task indexes grow once instead of
    // rehashing all the way up, and the memory of the tasks and segments is made ready on
    // several threads.
    void ReserveTasks(std::size_t ACount, std::size_t ASegments = 0);
    void BeginUpdate() { FNotifyEnabled = false; }
    void EndUpdate();
    void NotifyObservers();
    bool IsDestroying() const { return Destroying(); }
    std::uint8_t LastChangeKind() const { return FLastChangeKind; }

    // --- what changed ---
    // Two counters that only grow: the structure stamp with every add, delete, move,
    // re-parenting, expansion or collapse, id change and dependency added or removed; the
    // dates stamp with every change of segments, hours, completion, a dependency's lag or
    // kind, and of the calendar. Caches of rows key on the first, caches of dates on both.
    std::uint64_t StructureStamp() const { return FStructureStamp; }
    std::uint64_t DatesStamp() const { return FDatesStamp; }
    void TouchStructure() {
        ++FStructureStamp;
        FExpansions.clear();
        FExpansionsFloor = FStructureStamp;
    }
    // A change of dates that concerns no task in particular (the calendar, a dependency).
    void TouchDates() { NoteDates(nullptr); }
    // The tasks whose dates changed after the dates stamp was AStamp, oldest first (a task may
    // come more than once), as far as the model remembers the last few hundred changes. False
    // when it does not reach back that far, or when a change concerned no task in particular:
    // then every task counts as changed. Only while the structure stamp holds are the tasks
    // sure to be alive.
    bool DatesChangedSince(std::uint64_t AStamp, std::vector<TGtTask*>& ATasks) const;
    // The tasks expanded or collapsed after the structure stamp was AStamp, oldest first (a task
    // may come more than once), when nothing else changed the structure since and the model
    // still remembers them all; false otherwise. Rows kept from AStamp can then be spliced
    // instead of laid out again; the tasks are alive.
    bool ExpansionsSince(std::uint64_t AStamp, std::vector<TGtTask*>& ATasks) const;

    // --- operations: one user edit each, the observers told once at its end ---
    // Moves a segment to start at AStart (into working time), keeping its hours.
    TGtChange MoveSegment(TGtDuration* ASegment, TDateTime AStart);
    // Gives a segment a new finish, keeping its start; hours follow the calendar.
    TGtChange SetSegmentFinish(TGtDuration* ASegment, TDateTime AFinish);
    // Adds a segment over [AStart, AFinish] to a task.
    TGtChange AddSegment(TGtTask* ATask, TDateTime AStart, TDateTime AFinish);
    // Adds a top-level task over [AStart, AFinish]; ACreated (when given) runs on the new task
    // before it gets its period, where a caller's hook sees it freshly made.
    TGtChange AddTaskWithPeriod(TDateTime AStart, TDateTime AFinish,
                                const std::function<void(TGtTask*)>& ACreated = {});
    // Sets the completion of a task from a number of completed working hours.
    TGtChange SetCompletedHours(TGtTask* ATask, int AHours);
    // JoinRelationship and SplitDuration as one operation each.
    TGtChange LinkTasks(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind);
    TGtChange SplitSegment(TGtDuration* ASegment, TDateTime AMoment);
    // Gives the bound calendar new contents and reschedules every task on it, as one
    // operation: each segment's start moves into the new working time and its finish follows,
    // the dependencies apply again, the observers hear once. A faulty calendar raises
    // ECalendarError and changes nothing; without a calendar, or with the same one, nothing
    // happens.
    TGtChange ApplyCalendar(const TGtCalendarData& AData);
    // Every task's current start, finish and hours become its baseline; ClearBaselines
    // removes them all. One operation each.
    void SetBaselines();
    void ClearBaselines();
    // Whether a task of the tree has a baseline (a walk: asked after loads and edits only).
    bool HasBaselines() const;
    // The slack of every task on the schedule as it stands, computed again only after the
    // structure or dates stamp moved; the chart and the table share it.
    const TGtSlackAnalysis& SlackAnalysis() const;
    // What the last operation changed.
    const TGtChange& LastOperation() const { return FLastOperation; }
    // Several edits as one operation: observers are told once, when the outermost ends.
    void BeginOperation();
    void EndOperation();
    bool InOperation() const { return FOperationDepth > 0; }
    TGtRelationships* Relationships() const { return FRelationships.get(); }

    // --- undo ---
    // The undo stack, made on first request; none until then, and edits cost nothing extra.
    TGtUndoStack* EnableUndo();
    TGtUndoStack* UndoStack() const { return FUndo.get(); }

    // --- IGtNotifier ---
    // Counts identifier changes, so that indexes keyed on identifiers know to rebuild.
    std::uint64_t IDChangeCount() const { return FIDChangeCount; }
    int Notify() override;
    int IndexOfNotifier(const TNotifyEvent& Listener) override;
    int AddNotifier(const TNotifyEvent& Listener) override;
    void RemoveNotifier(const TNotifyEvent& Listener) override;

    // --- the tree ---
    int Count();
    TGtTask* Tasks(int Index);
    TGtTask* First() override;
    TGtTask* Last() override;
    TGtTask* Next(const TGtTask* ATask) override;
    TGtTask* Prior(const TGtTask* ATask) override;
    TGtTask* FirstChild(const TGtTask* ATask) override;
    TGtTask* LastChild(const TGtTask* ATask) override;
    TGtTask* NextChild(const TGtTask* AParent, const TGtTask* AChild) override;
    TGtTask* PriorChild(const TGtTask* AParent, const TGtTask* AChild) override;
    // The first task in pre-order with that identifier; none for a negative one.
    TGtTask* FindTaskByID(int AID);
    void InsertTask(TGtTask* AParent, TGtTask* ATask);
    // Unhooks the task (with its subtree) from its list; it keeps its Parent field.
    bool DetachTask(TGtTask* ATask);
    void SplitDuration(TGtDuration* ASegment, TDateTime AMoment) override;
    void SplitTask(TGtTask* ATask, TDateTime AMoment) override;

    // --- edits by position (the task table's commands); each notifies the observers once ---
    // The place of a task among its siblings; -1 when it hangs in no list.
    int IndexOfTask(const TGtTask* ATask) const { return ATask ? PositionOf(ATask) : -1; }
    // A new task at position AIndex of AParent's children (none: the top level; clamped to the
    // list), AHours working hours from ToWorkTime(AStart). Raises EGtError like AddChildTask.
    TGtTask* InsertNewTask(TGtTask* AParent, int AIndex, TDateTime AStart, int AHours);
    // The task becomes the last child of its previous sibling (expanded so that it stays in
    // view). Refused, with the reason, for the first of its siblings and when a dependency
    // would then join kin or close a cycle.
    bool IndentTask(TGtTask* ATask, std::string* Reason = nullptr);
    // Whether IndentTask would take the task, and if not, why.
    bool CanIndentTask(TGtTask* ATask, std::string* Reason = nullptr);
    // The task becomes the sibling right after its parent; the siblings that followed it stay.
    bool OutdentTask(TGtTask* ATask, std::string* Reason = nullptr);
    // Shifts the task and its whole subtree by one amount so that the task starts at
    // ToWorkTime(AStart); every task keeps its hours.
    void MoveSubtreeTo(TGtTask* ATask, TDateTime AStart);

    // --- dependencies ---
    TGtRelationShip* JoinRelationship(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                                      TGtTaskDependency AKind = ndFS) override;
    TGtRelationShip* JoinRelationshipByID(int APredecessorID, int ASuccessorID, bool& Joined,
                                          TGtTaskDependency AKind = ndFS) override;
    void ApplyRelationship(TGtRelationShip* ARelationship);
    void DeleteTaskRelationships(TGtTask* ATask);
    TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask) const override;
    TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const override;
    TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask) const override;
    TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const override;

    // --- events ---
    TGtTaskNotify OnAddTask;
    TGtTaskNotify OnDeleteTask;
    TOnGetTaskClass OnGetTaskClass;
    TGtGetRelationShipsClass OnGetRelationShipClass;
    TGtRelationShipEvent OnRelationshipChanging;
    TGtTaskNotify OnTaskChanged;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGtTask;
    friend class TGtRelationships;
    friend class TGtUndoStack;

    // The parent belongs to this model and an identifier is left: checked before a task is made.
    void CheckCanAddTask(TGtTask* AParent);

    // One pending change of a task, worked off step by step: the dependency pushes and the
    // parent growth of a change run from an explicit stack, so that chains of any length
    // do not deepen the call stack.
    struct TScheduleFrame {
        TGtTask* Task;
        std::uint8_t Kind;
        std::uint8_t Phase;
        bool Propagate;
        std::size_t Index;
        TGtRelationshipDynArray Rels;
    };
    // Works off the frames above ABase.
    void RunSchedule(std::size_t ABase);
    void RaiseTaskChanged(TGtTask* ATask, bool AObservers);
    void ScheduleStep(std::size_t AFrame);
    void EndPropagation(std::size_t AFrame);
    void GrowParent(TGtTask* ATask, bool AStart);
    void ForgetScheduledTask(const TGtTask* ATask);

    TGtTaskList& ListOf(TGtTask* AParent) { return AParent ? AParent->FChildren : FTasks; }
    // Positions are stored relative to a base per list, so that taking the first task off a
    // list moves the base instead of renumbering all its later siblings.
    int& ListBase(TGtTask* AParent) { return AParent ? AParent->FChildBase : FTopBase; }
    // The task's place in its list, or -1 when it hangs in none.
    int PositionOf(const TGtTask* ATask) const;
    bool Owns(const TGtTask* ATask) const { return FOwned.contains(ATask); }
    void Unhook(TGtTask* ATask);
    // InsertTask at a position of the list instead of its end.
    void PlaceTaskAt(TGtTask* AParent, TGtTask* ATask, int AIndex);
    // Reports a re-parented task once: its parent grows over it and its links are applied.
    void ReportMoved(TGtTask* ATask);
    static void SetSubtreeInTree(TGtTask* ATask, bool Value);
    void TaskIDChanged(TGtTask* ATask, int AOldID);
    // A task the model still holds is being destroyed from outside (its destructor runs):
    // the model lets it go as DeleteTask would.
    void TaskDestroyed(TGtTask* ATask) noexcept;
    void IndexID(TGtTask* ATask);
    void UnindexID(TGtTask* ATask, int AID);
    bool PreOrderBefore(const TGtTask* A, const TGtTask* B) const;
    // FindTaskByID without the lock, which the caller holds: reads only.
    TGtTask* FindIndexed(int AID) const;
    // Raises the deletion events of one task of a subtree being deleted.
    void PrepareDelete(TGtTask* ATask);
    void FreeTask(TGtTask* ATask);
    void CreateRelationships(TGtGetRelationShipsClass AOnGetRelationShipClass);
    // What undo and redo need of the tree: a task put back at a place, made and freed again.
    TGtUndoStack::TPlace PlaceOf(const TGtTask* ATask) const;
    void PlaceTask(TGtTask* ATask, const TGtUndoStack::TPlace& AFrom, const TGtUndoStack::TPlace& ATo);
    void HookAt(TGtTask* AParent, TGtTask* ATask, int APosition);
    std::unique_ptr<TGtTask> TakeOwned(TGtTask* ATask);
    void GiveOwned(std::unique_ptr<TGtTask> ATask);
    // Tells the observers after undo or redo wrote a state back.
    void Restored();

    bool FNotifyEnabled = true;
    std::uint64_t FIDChangeCount = 0;
    TGtCustomCalendar* FDefaultCalendar = nullptr;
    TGtTaskList FTasks;
    int FTopBase = 0; // base of the positions in FTasks
    TGtLock FLock;
    std::int64_t FNextID = 1; // wider than an identifier, so that the greatest one can be read
    TGtNotifyHelper FNotifyHelper;
    std::unique_ptr<TGtRelationships> FRelationships;
    std::uint8_t FLastChangeKind = 0;
    // Every task in pre-order, taken under the lock before anything is scheduled.
    std::vector<TGtTask*> PreOrderSnapshot();
    // The calendar's new contents without the recalculation a calendar change otherwise brings
    // (the caller reschedules, or writes the recorded values back).
    void PutCalendar(const TGtCalendarData& AData);
    bool FApplyingCalendar = false; // the calendar changes under ApplyCalendar, which reschedules
    mutable std::unique_ptr<TGtSlackAnalysis> FSlack;
    std::uint64_t FStructureStamp = 0;
    // How often a task of this model was given a baseline: while never, no task has one.
    std::uint64_t FBaselinesGiven = 0;
    std::uint64_t FDatesStamp = 0;
    // The recent changes of dates with the stamp each took; changes at or below the floor are
    // not in it.
    std::vector<std::pair<std::uint64_t, TGtTask*>> FDatesLog;
    std::uint64_t FDatesLogFloor = 0;
    void NoteDates(TGtTask* ATask);
    // The recent expansions and collapses with the structure stamp each took, back to the last
    // other change of structure (the floor).
    std::vector<std::pair<std::uint64_t, TGtTask*>> FExpansions;
    std::uint64_t FExpansionsFloor = 0;
    void NoteExpansion(TGtTask* ATask);
    // The operation under way: depth, the stamps at its start, the strongest change kind seen
    // and whether observers are owed a notification.
    int FOperationDepth = 0;
    std::uint64_t FOperationStructure = 0;
    std::uint64_t FOperationDates = 0;
    std::uint8_t FOperationKind = 0;
    bool FOperationNotify = false;
    TGtTask* FOperationTask = nullptr;
    TGtChange FLastOperation;
    template <typename F> TGtChange RunOperation(TGtTask* ATask, const F& Edit);
    // Every task this model created, owned here until DeleteTask frees it (or an undo step
    // takes it); a task deleted from outside is let go first (its FReleased).
    TGtPointerSet<TGtTask> FOwned;
    // Tasks by identifier: the first task indexed under each identifier up to a few times
    // the number of tasks in a table, the others (more tasks of one identifier, identifiers
    // far beyond) in the hash index.
    std::vector<TGtTask*> FByIDTable;
    std::unordered_multimap<int, TGtTask*> FByID;
    // Whether AID has a place in the table (growing it when that stays in proportion).
    bool TableHolds(int AID);
    std::size_t MaxTableSize() const;
    std::vector<TGtTask*> OwnedTasks() const;
    std::vector<TGtTask*> FDeleting; // roots of the deletions under way
    std::vector<TScheduleFrame> FSchedule;
    bool FScheduling = false;
    bool FInHandler = false; // OnTaskChanged or the observers are running
    const TGtTask* FStepTask = nullptr;
    std::unique_ptr<TGtUndoStack> FUndo;
};

// The model as the form designer sees it; no behaviour of its own.
class TGtSimpleModel : public TGtCustomModel {
public:
    using TGtCustomModel::TGtCustomModel;
};

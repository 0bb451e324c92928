#pragma once
// Undo and redo of the model's edits. While a step is open the model records each change as
// it happens: moves of tasks in the tree, tasks made and freed, dependencies added and
// removed (in their order), and the values of every task and dependency it touched as they
// were before and after. Undo and redo write those states back directly, without scheduling,
// so that exactly the earlier or the later model returns: ids, the next id, segments, the
// dependency order and the children order. Freed tasks and dependencies are kept by the step
// that freed them, so every pointer a step holds stays valid while the step exists.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/GtRelationships.h"
#include "model/GtTask.h"

class TGtCustomModel;

class TGtUndoStack {
public:
    explicit TGtUndoStack(TGtCustomModel* AModel);
    ~TGtUndoStack();
    TGtUndoStack(const TGtUndoStack&) = delete;
    TGtUndoStack& operator=(const TGtUndoStack&) = delete;

    // Steps nest: the outermost one names the step, the inner ones join it. A step that
    // changed nothing leaves no trace. Opening a step drops what could be redone.
    void BeginStep(const std::string& AName);
    void EndStep();
    bool InStep() const { return FDepth > 0; }

    bool CanUndo() const { return FDepth == 0 && FDone > 0; }
    bool CanRedo() const { return FDepth == 0 && FDone < FSteps.size(); }
    // The names of the steps Undo and Redo would take back or make again; empty when none.
    std::string UndoName() const;
    std::string RedoName() const;
    void Undo();
    void Redo();
    // Forgets every step (a project opened or created); the present state becomes clean.
    void Clear();
    std::size_t Count() const { return FSteps.size(); }
    // How many of the steps are done (the rest can be redone).
    std::size_t Done() const { return FDone; }
    // The oldest steps go once there are more than this many.
    void SetLimit(std::size_t ALimit);
    std::size_t Limit() const { return FLimit; }

    // The saved state: SetClean marks the present one (after a save); the project is clean
    // while undo and redo stand on it.
    void SetClean();
    // No state of the stack is the saved one (a project recovered after a crash).
    void SetDirty();
    bool IsClean() const { return FClean == static_cast<long long>(FDone); }

    // The selection before and after a step comes back with it.
    std::function<TGtTask*()> GetSelection;
    std::function<void(TGtTask*)> SetSelection;
    // Raised when the steps, the position in them or the clean state changed.
    std::function<void()> OnChange;

    // --- recording, called by the model and its objects ---
    // Before a task's values (segments, texts, id, completion, milestone) change. AView: the
    // expanded flag, which is recorded inside a step but is no edit on its own.
    void TouchTask(TGtTask* ATask, bool AView = false);
    void TouchRelationship(TGtRelationShip* ARelationship);
    // A task moved in the tree: its parent, position and in-tree flag before and after.
    struct TPlace {
        TGtTask* Parent = nullptr;
        int Position = -1;
        bool InTree = false;
    };
    void TaskMoved(TGtTask* ATask, const TPlace& ABefore, const TPlace& AAfter);
    void TaskCreated(TGtTask* ATask);
    // Keeps the freed task; returns false when not recording (the caller frees it).
    bool TaskFreed(std::unique_ptr<TGtTask>& ATask);
    void RelationshipAdded(TGtRelationShip* ARelationship);
    bool RelationshipRemoved(std::unique_ptr<TGtRelationShip>& ARelationship);
    // A change the step makes outside the model's tasks and dependencies (the calendar):
    // AUndo runs before the step's own values are written back on undo, ARedo before them on
    // redo. Both run while the step is written back, so what they change is not recorded.
    void RecordExternal(std::function<void()> AUndo, std::function<void()> ARedo);
    // Whether changes go into a step now (not while one is written back).
    bool Recording() const { return FDepth > 0 && !FReplaying; }

private:
    struct TTaskValues {
        int ID = 0;
        int CompleteRate = 0;
        bool Milestone = false;
        bool Expanded = true;
        std::string Text;
        std::string Description;
        std::vector<TGtDurations::TPeriod> Periods;
        std::optional<TGtBaseline> Baseline;
        bool operator==(const TTaskValues&) const = default;
    };
    struct TTaskDelta {
        TGtTask* Task;
        TTaskValues Before, After;
    };
    struct TRelValues {
        TGtTaskDependency Kind = ndFS;
        int Interval = 0;
        TGtTask* Predecessor = nullptr;
        TGtTask* Successor = nullptr;
        bool operator==(const TRelValues&) const = default;
    };
    struct TRelDelta {
        TGtRelationShip* Relationship;
        TRelValues Before, After;
    };
    // One change of the tree in recording order: a move, or a task made or freed.
    enum class TTreeKind : std::uint8_t { Move, Created, Freed };
    struct TTreeOp {
        TTreeKind Kind;
        TGtTask* Task;
        TPlace Before, After;
        std::unique_ptr<TGtTask> Held; // while the task is out of the model
    };
    struct TRelOp {
        bool Added;
        TGtRelationShip* Relationship;
        std::unique_ptr<TGtRelationShip> Held;
    };
    struct TStep {
        std::string Name;
        std::vector<TTreeOp> Tree;
        std::vector<TRelOp> Rels;
        std::vector<TTaskDelta> Tasks;
        std::vector<TRelDelta> RelValues;
        int NextIDBefore = 0, NextIDAfter = 0;
        int RelNextIDBefore = 0, RelNextIDAfter = 0;
        TGtTask* SelectedBefore = nullptr;
        TGtTask* SelectedAfter = nullptr;
        std::vector<std::pair<std::function<void()>, std::function<void()>>> External;
        bool Empty() const;
    };

    TTaskValues ValuesOf(const TGtTask* ATask) const;
    static TRelValues ValuesOf(const TGtRelationShip* ARelationship);
    void Write(TGtTask* ATask, const TTaskValues& AFrom, const TTaskValues& ATo);
    void Write(TGtRelationShip* ARelationship, const TRelValues& AValues);
    void Replay(TStep& AStep, bool AUndo);
    void ReplayTree(TTreeOp& AOp, bool AUndo);
    // An edit outside any step: the recorded history no longer leads to the present state.
    void Unrecorded();
    void DropRedo();
    void Changed();

    TGtCustomModel* FModel;
    std::vector<std::unique_ptr<TStep>> FSteps;
    std::size_t FDone = 0;
    std::size_t FLimit = 1000;
    long long FClean = 0; // the number of done steps at the saved state; -1: unreachable
    int FDepth = 0;
    bool FReplaying = false;
    std::unique_ptr<TStep> FOpen;
    std::unordered_map<const TGtTask*, std::size_t> FTouchedTasks;
    std::unordered_map<const TGtRelationShip*, std::size_t> FTouchedRels;
};

// A step's name, followed by the task's name in quotes when the step concerns one task.
std::string GtStepName(const std::string& AName, const TGtTask* ATask = nullptr);

// Opens a step for the lifetime of the guard; nothing when the model keeps no undo stack.
class TGtUndoStep {
public:
    TGtUndoStep(TGtCustomModel* AModel, const std::string& AName);
    ~TGtUndoStep();
    TGtUndoStep(const TGtUndoStep&) = delete;
    TGtUndoStep& operator=(const TGtUndoStep&) = delete;

private:
    TGtUndoStack* FStack;
};

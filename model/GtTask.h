#pragma once
// Tasks and their working segments. A task never notifies observers itself: it reports every
// change to its model with a change kind, and the model schedules and notifies.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/GtBlockPool.h"
#include "notify/GtNotify.h"
#include "model/GtLinkList.h"
#include "model/GtTaskList.h"
#include "rtl/Classes.h"
#include "rtl/DateUtils.h"

class TGtCustomModel;
class TGtTask;
class TGtDurations;
class TGtWeekCalendar;

// One working segment: a start, a finish and a whole number of working hours, kept
// consistent through the model's calendar.
class TGtDuration : public TPersistent {
public:
    explicit TGtDuration(TGtDurations* ADurations);
    // Segments and tasks are the model's most numerous objects: they come from pools.
    static void* operator new(std::size_t ASize) { return TGtPooled<TGtDuration>::New(ASize); }
    static void operator delete(void* ABlock, std::size_t ASize) noexcept {
        TGtPooled<TGtDuration>::Delete(ABlock, ASize);
    }

    TDateTime StartTime() const { return FStartTime; }
    TDateTime FinishTime() const { return FFinishTime; }
    int Hours() const { return FHours; }
    TGtDurations* Durations() const { return FDurations; }

    bool HasCalendar() const;
    void UpdateFinishTime();
    void UpdateHours();
    void Changed();
    void SetHours(int AHours);

    // Own hours plus those of every earlier segment of the list.
    virtual int HoursThrough() const;
    virtual void SetStartAndHours(int AHours, TDateTime AStart);
    // SetStartAndHours with the calendar's answers worked out beforehand (a load computes
    // them on other threads): AStart is ToWorkTime of the given start, AFinish AddWorkHours of
    // AHours from AStart, on the calendar the segment has.
    void SetWorkedPeriod(int AHours, TDateTime AStart, TDateTime AFinish);
    virtual void SetPeriod(TDateTime AStart, TDateTime AFinish);
    virtual void AssignPeriod(TGtDuration* ASegment);

private:
    friend class TGtDurations;
    friend class TGtUndoStack;
    TGtWeekCalendar* Calendar() const;
    // Tells the model's undo stack before the segment changes.
    void Touch();

    TDateTime FFinishTime = 0;
    int FHours = 0;
    TGtDurations* FDurations;
    TDateTime FStartTime = 0;
};

// The segment list of one task; after every normalisation sorted by time and free of
// overlaps. A task always keeps at least one segment.
class TGtDurations : public TPersistent {
public:
    explicit TGtDurations(TGtTask* ATask);
    ~TGtDurations() override;

    virtual void Normalize();
    virtual void Changed();
    virtual TGtDuration* Add();
    // The last segment of a task cannot be deleted (except while the list is destroyed).
    virtual void Delete(int Index);
    virtual void Remove(TGtDuration* ASegment);
    virtual TGtDuration* Next(const TGtDuration* ASegment) const;
    virtual TGtDuration* Prior(const TGtDuration* ASegment) const;

    TGtDuration* First() const { return FList.empty() ? nullptr : FList.front().get(); }
    TGtDuration* Last() const { return FList.empty() ? nullptr : FList.back().get(); }
    int Count() const { return static_cast<int>(FList.size()); }
    TGtDuration* Items(int Index) const;
    int IndexOf(const TGtDuration* ASegment) const;
    // Unlinks the segment and hands it to the caller, without a report.
    std::unique_ptr<TGtDuration> Extract(TGtDuration* ASegment);
    int TotalHours() const;
    // Leaves only the first segment.
    void Clear();
    void Recalculate();
    // Every segment again from its start and hours on the calendar as it is now (starts move
    // into working time); one report.
    void Reschedule();
    // Shifts every segment so that the first starts at ToWorkTime(ATime); one report.
    void MoveTo(TDateTime ATime);

    TGtTask* Task() const { return FTask; }
    bool ChangesEnabled() const { return FChangesEnabled; }

    // Runs Edit with the change reports held back, then normalises and reports once, and only
    // when a segment actually moved: scheduling re-applies constraints that may already hold.
    template <typename F> bool ChangeIfMoved(F&& Edit);

private:
    friend class TGtTask;
    friend class TGtRelationships;
    friend class TGtUndoStack;
    struct TPeriod {
        TDateTime Start, Finish;
        int Hours;
        bool operator==(const TPeriod&) const = default;
    };
    std::vector<TPeriod> Periods() const;
    // The shift of MoveTo without the final report.
    void ShiftTo(TDateTime ATime);

    bool FDestroying = false;
    std::vector<std::unique_ptr<TGtDuration>> FList;
    bool FChangesEnabled = true;
    TGtTask* FTask;
};

template <typename F> bool TGtDurations::ChangeIfMoved(F&& Edit) {
    if (!FChangesEnabled) {
        Edit();
        return true;
    }
    const std::vector<TPeriod> before = Periods();
    FChangesEnabled = false;
    try {
        Edit();
    } catch (...) {
        FChangesEnabled = true;
        throw;
    }
    FChangesEnabled = true;
    if (Periods() == before)
        return false;
    Changed();
    return true;
}

// Task change kinds reported to the model.
enum : std::uint8_t {
    tcSegments = 0,
    tcParent = 3,
    tcMilestone = 5,
    tcText = 7,
    tcCompleteRate = 9,
    tcExpanded = 10,
    tcBaseline = 11,
};

// The agreed plan of a task: its start, finish and working hours when the baseline was set.
struct TGtBaseline {
    TDateTime Start = 0;
    TDateTime Finish = 0;
    int Hours = 0;
    bool operator==(const TGtBaseline&) const = default;
};

class TGtTask;
// The task class: builds a task of a chosen class for a model (the owner must be a model).
using TGtTaskClass = std::unique_ptr<TGtTask> (*)(TComponent* AOwner);

// A node of the model's task tree owning its segment list. Only the model creates and
// deletes tasks (AddTask, AddChildTask, DeleteTask).
class TGtTask : public TObject {
public:
    // Raises EGtError "Owner is not inherits from TkwCustomTaskPool!" unless AOwner is a model.
    explicit TGtTask(TComponent* AOwner);
    ~TGtTask() override;
    static void* operator new(std::size_t ASize) { return TGtPooled<TGtTask>::New(ASize); }
    static void operator delete(void* ABlock, std::size_t ASize) noexcept { TGtPooled<TGtTask>::Delete(ABlock, ASize); }

    // The task class of TGtTask itself; descendants offer their own with GtTaskClassOf<T>.
    static std::unique_ptr<TGtTask> Create(TComponent* AOwner);

    virtual void Changed(std::uint8_t Kind);
    virtual void DoHook(int, int) {}
    // Moves the task under AParent (none: to the top level) through the model, then reports
    // kind 3; a move that would make the tree cyclic changes nothing.
    virtual void SetParent(TGtTask* AParent);
    virtual TGtDuration* CurrentDuration() const;
    virtual TGtDuration* LastCompletedDuration() const;
    virtual bool HasChildren() const { return !FChildren.empty(); }
    virtual bool IsChild(const TGtTask* ATask) const { return ATask && ATask->FParent == this && ATask->FInTree; }
    virtual bool HasParent() const { return FParent != nullptr; }
    virtual void CallHook(int A, int B) { DoHook(A, B); }

    int CompleteRate() const { return FCompleteRate; }
    void SetCompleteRate(int Value);
    int CompletedHours() const;
    void SetCompletedHours(int AHours);
    const std::string& Description() const { return FDescription; }
    void SetDescription(const std::string& Value);
    TGtDurations* Durations() const { return &FSegments; }
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value);
    int ID() const { return FID; }
    void SetID(int Value);
    bool Milestone() const { return FMilestone; }
    void SetMilestone(bool Value);
    TGtCustomModel* Model() const { return FModel; }
    TGtTask* Parent() const { return FParent; }
    int ParentID() const { return FParent ? FParent->FID : -1; }
    void SetParentID(int AID);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }
    // The stored text, or "Task" and the ID when it is empty.
    std::string Text() const;
    void SetText(const std::string& Value);
    bool Destroying() const { return FDestroying; }

    TDateTime StartTime() const;
    TDateTime FinishTime() const;
    // The task's baseline, or none.
    const TGtBaseline* Baseline() const { return FBaseline.get(); }
    // Stores a copy of the baseline (none removes it) and reports kind 11 when it changed.
    void SetBaseline(const TGtBaseline* Value);
    int TotalHours() const { return FSegments.TotalHours(); }
    void MoveTo(TDateTime ATime) { FSegments.MoveTo(ATime); }

    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TGtTask* Child(int Index) const;
    const TGtTaskList& Children() const { return FChildren; }
    TGtTask* FirstChild() const;
    TGtTask* NextChild(TGtTask* AChild) const;
    bool IsAncestorOf(const TGtTask* ATask) const;
    bool IsVisible() const;
    void DeleteChildren();

private:
    friend class TGtCustomModel;
    friend class TGtDuration;
    friend class TGtDurations;
    friend class TGtUndoStack;
    friend class TGtRelationships;
    // Tells the model's undo stack before a value of the task changes.
    void Touch(bool AView = false);

    int FCompleteRate = 0;
    bool FDestroying = false;
    bool FExpanded = true;
    bool FMilestone = false;
    bool FSelected = false;
    // Model bookkeeping: whether the task hangs in the tree, its position in its list
    // (counted from that list's base), how many of its change propagations are under way,
    // and the base of its own children's list.
    bool FInTree = false;
    bool FReleased = false; // destroyed from outside: the model no longer frees it
    int FActiveFrames = 0;
    int FListIndex = -1;
    int FChildBase = 0;
    int FID = 0;
    std::string FDescription;
    std::unique_ptr<TGtBaseline> FBaseline; // rare: a pointer keeps tasks without one small
    TGtTaskList FChildren;
    TGtCustomModel* FModel;
    TGtTask* FParent = nullptr;
    std::string FText;
    // The model's dependencies from and to the task, filed by its dependency set.
    TGtLinkList FLinksFrom;
    TGtLinkList FLinksTo;
    // Part of the task rather than a block of its own; made after FModel, which it reports to.
    mutable TGtDurations FSegments{this};
};

template <typename T> std::unique_ptr<TGtTask> GtCreateTaskOf(TComponent* AOwner) { return std::make_unique<T>(AOwner); }
template <typename T> constexpr TGtTaskClass GtTaskClassOf() { return &GtCreateTaskOf<T>; }

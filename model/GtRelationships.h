#pragma once
// Dependencies between tasks: four kinds with a lag in working hours. A dependency is a lower
// bound on its successor, which is pushed later and never pulled earlier.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/GtBlockPool.h"
#include "model/GtLinkList.h"
#include "model/GtPointerSet.h"
#include "notify/GtNotify.h"
#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "rtl/Delegate.h"

class TGtWeekCalendar;

class TGtTask;
class TGtCustomModel;
class TGtRelationships;

// A file may hold any integer as a kind: it is kept as read (and written back), but only the
// four named kinds schedule, draw or can be picked.
enum TGtTaskDependency : std::int32_t { ndSS = 0, ndSF = 1, ndFS = 2, ndFF = 3 };
constexpr bool IsKnownDependency(TGtTaskDependency Kind) { return Kind >= ndSS && Kind <= ndFF; }
enum TGtRelationOperation : std::uint8_t { roJoin = 0, roRemove = 1, roReset = 2 };

// Raised before a dependency is created or removed; a handler vetoes by setting Apply false.
using TGtRelationShipEvent = TDelegate<void(TObject* Sender, TGtTask* aPredecesor, TGtTask* aSuccessor,
                                            TGtRelationOperation Operation, TGtTaskDependency DependType,
                                            bool& Apply)>;

class TGtRelationShip : public TPersistent {
public:
    explicit TGtRelationShip(TGtRelationships* ARelationships = nullptr) : FRelationships(ARelationships) {}
    // Blocks of the model's pool: a file's dependencies are as many as its tasks and come at once.
    static void* operator new(std::size_t ASize) { return TGtPooled<TGtRelationShip>::New(ASize); }
    static void operator delete(void* ABlock, std::size_t ASize) noexcept {
        TGtPooled<TGtRelationShip>::Delete(ABlock, ASize);
    }

    TGtTaskDependency DependType() const { return FDependType; }
    // Stores the kind only; it takes effect when the lag is set or a task changes.
    void SetDependType(TGtTaskDependency Value);
    int Interval() const { return FInterval; }
    // Stores the lag (also an equal one), applies the dependency and reports kind 5.
    void SetInterval(int Value);
    TGtTask* Predecessor() const { return FPredecessor; }
    TGtTask* Successor() const { return FSuccessor; }
    TGtRelationships* Relationships() const { return FRelationships; }
    // The running item number of the owning set and the position in it.
    int ID() const { return FID; }
    int Index() const;

protected:
    // Copies the four values into another dependency (plain copies, nothing is applied or
    // reported); other destinations are ignored.
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TGtRelationships;
    friend class TGtUndoStack;
    // Tells the model's undo stack before a value changes.
    void Touch();
    TGtTaskDependency FDependType = ndSS;
    int FInterval = 0;
    TGtTask* FPredecessor = nullptr;
    TGtTask* FSuccessor = nullptr;
    TGtRelationships* FRelationships;
    int FID = 0;
    // Places in the set's list and in the lists of the predecessor and the successor.
    int FIndex = -1;
    int FFromSlot = -1;
    int FToSlot = -1;
};

using TGtRelationshipDynArray = std::vector<TGtRelationShip*>;
class TGtRelationships;
// The dependency-set class: builds the set for a model.
using TGtRelationshipsClass = std::unique_ptr<TGtRelationships> (*)(TGtCustomModel* AModel);

class IGtRelationships {
public:
    virtual ~IGtRelationships() = default;
    virtual TGtRelationShip* Join(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                                  TGtTaskDependency AKind = ndFS) = 0;
    virtual TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask) const = 0;
    virtual TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const = 0;
    virtual TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask) const = 0;
    virtual TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const = 0;
    virtual bool Contains(const TGtRelationShip* ARelationship) const = 0;
};

// The model's set of dependencies, in creation order, indexed by predecessor and by successor.
class TGtRelationships : public TPersistent, public IGtRelationships {
public:
    explicit TGtRelationships(TGtCustomModel* AModel);
    ~TGtRelationships() override;
    static std::unique_ptr<TGtRelationships> Create(TGtCustomModel* AModel);

    TGtCustomModel* Model() const { return FModel; }
    // Whether the dependency is an item of this set.
    bool Contains(const TGtRelationShip* ARelationship) const override;
    int Count() const { return static_cast<int>(FItems.size() - FHoles); }
    TGtRelationShip* Items(int Index) const;

    // Appends and applies at once; no checks, no report.
    TGtRelationShip* Add(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind);
    TGtRelationShip* Join(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined,
                          TGtTaskDependency AKind = ndFS) override;
    // Deletes the dependency when the model's CanRemove agrees; returns whether it went.
    bool Remove(TGtRelationShip* ARelationship);
    void RemoveTaskRelationships(TGtTask* ATask);

    TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask) const override;
    TGtRelationshipDynArray GetRelationshipsFrom(const TGtTask* ATask, TGtTaskDependency AKind) const override;
    TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask) const override;
    TGtRelationshipDynArray GetRelationshipsTo(const TGtTask* ATask, TGtTaskDependency AKind) const override;
    TGtRelationShip* FindRelationship(const TGtTask* APredecessor, const TGtTask* ASuccessor) const;
    TGtRelationShip* FindRelationship(const TGtTask* APredecessor, const TGtTask* ASuccessor,
                                      TGtTaskDependency AKind) const;
    // Kin, already joined (any kind), or the predecessor follows from the successor.
    bool IsRelated(const TGtTask* APredecessor, const TGtTask* ASuccessor) const;
    // Whether ATarget follows from AFrom along dependencies, a task leading to its descendants.
    bool IsReachable(const TGtTask* ATarget, const TGtTask* AFrom) const;
    // Size hint for a caller about to add ACount dependencies (a file being read).
    void Reserve(std::size_t ACount);
    // Pushes the successor later when the dependency asks for it; a pushed summary moves its
    // descendants by the working hours of the push.
    void Apply(TGtRelationShip* ARelationship);

    // A dependency a file lists, ahead of its join: its tasks found by identifier and whether
    // applying it (without and with its lag, as joining it and then setting its lag do) would
    // leave its successor where it is on the dates the two tasks have (From, To).
    struct TPending {
        // Read from the file (the identifiers -1 when the reader leaves the element to the
        // plain way).
        int PredecessorID;
        int SuccessorID;
        TGtTaskDependency Kind;
        int Lag;
        // Set by Prepare.
        TGtTask* Predecessor;
        TGtTask* Successor;
        TDateTime From, To;
        bool Holds;
        bool Kin; // one task is an ancestor of the other
    };
    // Finds the tasks and checks every dependency, on several threads: it only reads. False
    // (and nothing found) when the joins must each run the plain way: a handler or an observer
    // could change the model between them, or the set or the model is a class of its own.
    bool Prepare(std::span<TPending> ALinks);
    // Joins as the model's JoinRelationshipByID and then SetInterval(Lag) on the joined
    // dependency do, with the same result; where the check still holds (nothing has changed
    // the tree since Prepare and the two tasks still have the dates it read) the applying,
    // which would move nothing, is left out.
    TGtRelationShip* JoinPending(const TPending& ALink, bool& Joined);
    // Asks the memory for the two tasks of a prepared dependency that will be joined soon.
    static void Prefetch(const TPending& ALink);

private:
    void PlaceSuccessor(TGtRelationShip* ARelationship, TGtTask* p, TGtTask* s, TGtWeekCalendar* cal);
    // Join's checks before anything is made; Joined false when one fails. With AAhead the two
    // tasks are its, known to be in the model's tree, and their kinship is its.
    bool MayJoin(TGtTask* APredecessor, TGtTask* ASuccessor, bool& Joined, TGtTaskDependency AKind,
                 const TPending* AAhead = nullptr);
    // The two parts of IsRelated: one task an ancestor of the other; already joined, or the
    // predecessor follows from the successor.
    static bool IsKin(const TGtTask* A, const TGtTask* B);
    bool IsLinked(const TGtTask* APredecessor, const TGtTask* ASuccessor) const;
    // Add without the applying.
    TGtRelationShip* AddItem(TGtTask* APredecessor, TGtTask* ASuccessor, TGtTaskDependency AKind);
    // Whether joining and applying run only this set's and the model's own code.
    bool Quiet() const;
    // Apply, noting the tasks whose dates it changed.
    void ApplyNoting(TGtRelationShip* ARelationship);
    // Whether the prepared dependency still holds on the tasks' dates as they are now.
    static bool StillHolds(const TPending& ALink);
    friend class TGtCustomModel;
    friend class TGtRelationShip;
    friend class TGtUndoStack;
    // Takes an item out of the set and hands it to the caller.
    std::unique_ptr<TGtRelationShip> TakeItem(TGtRelationShip* ARelationship);
    // Puts items taken out before back at their places in set order (the order of their
    // running numbers), filed under their tasks.
    void PutBack(std::vector<std::unique_ptr<TGtRelationShip>>& AItems);
    // Removes every dependency of the task; with AForce the veto is not consulted (the task
    // is being deleted and its dependencies must not outlive it).
    void RemoveTaskRelationships(TGtTask* ATask, bool AForce);
    // Each task holds the lists of its dependencies from it and to it. Removing an item
    // leaves a hole in each list it is on, so that a removal costs the same wherever the item
    // stands; the holes are closed once they make up half a list, or when the set is read by
    // position.
    using TSide = TGtLinkList TGtTask::*;
    using TSlot = int TGtRelationShip::*;
    static TGtLinkList* ListOf(const TGtTask* ATask, TSide ASide);

    void DeleteItem(TGtRelationShip* ARelationship);
    // Closes the holes of the set's own list.
    void Pack() const;
    // Files an item under its current tasks again after they were overwritten.
    void Relink(TGtRelationShip* ARelationship, const TGtTask* AOldPredecessor, const TGtTask* AOldSuccessor);
    static void Append(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship, TSlot ASlot);
    static void LinkInOrder(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship, TSlot ASlot);
    static void Unlink(TSide ASide, const TGtTask* ATask, TGtRelationShip* ARelationship, TSlot ASlot);
    static void PackLinks(TGtLinkList& ALinks, TSlot ASlot);
    static TGtRelationshipDynArray LinksOf(TSide ASide, const TGtTask* ATask);
    // Drops the task's dependencies without asking anyone.
    void PurgeTask(const TGtTask* ATask);

    TGtCustomModel* FModel;
    mutable std::vector<std::unique_ptr<TGtRelationShip>> FItems; // in set order, with holes
    mutable std::size_t FHoles = 0;
    TGtPointerSet<const TGtRelationShip> FMembers;
    int FNextID = 0;
    // Prepared dependencies are joined the short way while the structure stamp is the one
    // the last of them left.
    bool FPendingLive = false;
    std::uint64_t FPendingStamp = 0;
    // While FDatesKnown, the dates are those Prepare read but for the tasks in FMoved, as of the
    // dates stamp FPendingDates.
    std::uint64_t FPendingDates = 0;
    bool FDatesKnown = false;
    TGtPointerSet<const TGtTask> FMoved;
};

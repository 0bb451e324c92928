#pragma once
// The rows of a task model as the chart shows them, apart from any drawing: one row per visible
// task in pre-order, the row of a task in constant time, the project's span over the rows, and
// the dependencies indexed by the rows they join. The chart's painter, a task table, printing
// and hit testing share it. Rows hold while the model's structure stamp does; the span follows
// changes of dates without a walk over the tree, and an expansion or collapse splices the rows
// of the subtree out or in instead of laying everything out again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "layout/GtRowSpans.h"
#include "model/GtModels.h"

// Task -> row, rebuilt by every layout pass and cleared in constant time by a generation stamp.
// Tasks are looked up by their identifier first (identifiers handed out by the model are small
// and dense, so this is an array access in pre-order); tasks whose identifier is large,
// negative or shared fall back to an open-addressing table over the task pointers.
class TGtRowIndex {
public:
    void Clear();
    void Insert(const TGtTask* Task, int Row) {
        // The common case inline: a small identifier not yet taken in this pass.
        const int id = Task->ID();
        if (id >= 0 && static_cast<size_t>(id) < FByID.size() && FByID[static_cast<size_t>(id)].Gen != FGen) {
            FByID[static_cast<size_t>(id)] = {Task, Row, FGen};
            return;
        }
        InsertSlow(Task, Row);
    }
    // -1 when the task has no row.
    int Find(const TGtTask* Task) const;
    // Gives every entry the row NewRow maps its row to; entries mapped below 0 go.
    template <typename F> void Remap(const F& NewRow);

private:
    struct TSlot {
        const TGtTask* Key = nullptr;
        int Value = 0;
        std::uint32_t Gen = 0;
    };
    static constexpr int MaxDirectID = 1 << 20;
    static size_t Hash(const TGtTask* p);
    void Reserve(size_t Count);
    void InsertSlow(const TGtTask* Task, int Row);
    void InsertHashed(const TGtTask* Task, int Row);
    int FindHashed(const TGtTask* Task) const;
    std::vector<TSlot> FByID;
    std::vector<TSlot> FSlots;
    size_t FCount = 0;
    std::uint32_t FGen = 1;
    std::vector<TSlot> FRehash; // scratch of Remap
};

template <typename F> void TGtRowIndex::Remap(const F& NewRow) {
    for (TSlot& s : FByID)
        if (s.Gen == FGen) {
            const int row = NewRow(s.Value);
            if (row < 0)
                s.Gen = 0; // never a live generation
            else
                s.Value = row;
        }
    if (FCount == 0)
        return;
    // Open addressing cannot drop entries in place: the survivors go in again.
    FRehash.clear();
    for (const TSlot& s : FSlots)
        if (s.Gen == FGen) {
            const int row = NewRow(s.Value);
            if (row >= 0)
                FRehash.push_back({s.Key, row, FGen});
        }
    std::fill(FSlots.begin(), FSlots.end(), TSlot{});
    FCount = 0;
    for (const TSlot& s : FRehash)
        InsertHashed(s.Key, s.Value);
}

class TGtRowLayout {
public:
    // A dependency between two rows, by the smaller row; Order is its index in the set (the
    // drawing order).
    struct TLinkEntry {
        TGtRelationShip* Relationship;
        int RowP;
        int RowS;
        int Order;
    };

    // --- the rows ---
    int Count() const { return static_cast<int>(FRows.size()); }
    TGtTask* Task(int aRow) const { return FRows[static_cast<size_t>(aRow)]; }
    const std::vector<TGtTask*>& Rows() const { return FRows; }
    // -1 when the task has no row. The rows are indexed by identifier: after an identifier
    // of aModel (the model laid out) changed, they are indexed again first.
    int RowOf(const TGtCustomModel* aModel, const TGtTask* aTask) const {
        if (aModel && aModel == FModel && aModel->IDChangeCount() != FIDChanges)
            Reindex(aModel);
        return FRowIndex.Find(aTask);
    }
    // Whether the rows describe aModel as it is now.
    bool ValidFor(const TGtCustomModel* aModel) const {
        return FValid && FModel == aModel && aModel && FStructure == aModel->StructureStamp();
    }
    const TGtCustomModel* Model() const { return FModel; }
    void Invalidate() { FValid = false; }
    // Only the tasks of the set get rows (none: every visible task), their children shown
    // whether or not their parent is expanded; the set must outlive its use here.
    void SetFilter(const std::unordered_set<const TGtTask*>* aFilter) {
        FFilter = aFilter;
        FValid = false;
    }
    const std::unordered_set<const TGtTask*>* Filter() const { return FFilter; }

    // A pass: Begin empties the rows (the link index is kept for the next BuildLinkIndex),
    // AppendSubtree adds the visible rows of one top-level task, End marks them complete. A pass
    // that fails half-way never ends and so leaves nothing valid behind.
    void Begin(TGtCustomModel* aModel);
    void AppendSubtree(TGtTask* aTask);
    void End() { FValid = true; }
    // Begin, every top-level task (through AppendTop when given, which is to call
    // AppendSubtree), the project span, the link index and End in one go.
    void Rebuild(TGtCustomModel* aModel, const std::function<void(TGtTask*)>& AppendTop = {});
    // Empties the rows and forgets the link index.
    void Clear();
    // Brings complete rows of aModel up to date when the only changes of structure since they
    // were laid out are expansions and collapses: the rows below each such task are replaced
    // by those of its subtree as it is now, the rows after them move, and so do the links and
    // the span. The result is the one a full pass would give. False, with the rows left as
    // they were, when the model's record cannot tell (a full pass is due then).
    bool CatchUp(TGtCustomModel* aModel);

    // --- the project's span over the rows ---
    // Empties the span (dates 0 until a row is noted); NoteSpan widens it over rows From .. To - 1,
    // the first row noted starting it.
    void BeginSpan();
    void NoteSpan(int From, int To);
    // Brings the span up to date after changes of dates: from the model's record of changed
    // tasks when it reaches back far enough and no task at either end moved inwards, else by a
    // pass over the rows (not over the tree).
    void UpdateSpan(TGtCustomModel* aModel);
    TDateTime ProjectStart() const { return FProjectStart; }
    TDateTime ProjectFinish() const { return FProjectFinish; }

    // --- rows by height ---
    // Rows whose band meets the vertical span [Top, Bottom) when row 0 begins at Offset, one
    // row more at either end, clamped to the rows there are.
    void RowsInSpan(int Top, int Bottom, int RowHeight, int Offset, int& First, int& Last) const;

    // --- dependencies by rows ---
    // Indexes the links by row, unless the index kept from an earlier pass still describes
    // the rows and the set exactly.
    void BuildLinkIndex(TGtCustomModel* aModel);
    void ForgetLinkIndex();
    // Links of the index that may reach rows First..Last, in the set's order, as codes for
    // LinkEntry; false when the index no longer matches the set (it changed unseen).
    bool LinksNear(TGtCustomModel* aModel, int First, int Last, std::vector<int>& Result) const;
    const TLinkEntry& LinkEntry(int Code) const {
        return Code < 0 ? FShortLinks[static_cast<size_t>(-Code - 1)] : FLongLinks[static_cast<size_t>(Code)];
    }

private:
    // Rows [At, At + Removed) of the kept rows give way to Added rows, FSpliced[From ..).
    struct TSplice {
        int At;
        int Removed;
        int Added;
        size_t From;
    };
    // Calls Take for each task of the subtree that gets a row, in pre-order, the root too when
    // WithRoot: the one rule of which tasks get rows.
    template <typename F> void ForEachRow(TGtTask* aTask, bool WithRoot, const F& Take);
    bool LinkIndexStillHolds(TGtCustomModel* aModel) const;
    void Reindex(const TGtCustomModel* aModel) const;
    // The links of the keys, by their rows, into the short buckets and the long list.
    void BucketLinks();
    // The row after the subtree rows of the task at aRow.
    int SubtreeEnd(int aRow) const;
    void ApplySplices(TGtCustomModel* aModel);

    std::vector<TGtTask*> FRows;
    const std::unordered_set<const TGtTask*>* FFilter = nullptr;
    mutable TGtRowIndex FRowIndex;
    mutable std::uint64_t FIDChanges = 0; // the model's count of identifier changes at indexing
    bool FValid = false;
    const TGtCustomModel* FModel = nullptr;
    std::uint64_t FStructure = 0; // the model's stamps the rows and the span were taken at
    std::uint64_t FDates = 0;
    TDateTime FProjectStart = 0;
    TDateTime FProjectFinish = 0;
    int FStartRow = -1; // a row whose task has the span's start, and one with its finish
    int FFinishRow = -1;
    std::vector<TGtTask*> FChanged; // scratch of UpdateSpan
    // Scratch of the passes and of CatchUp.
    struct TFrame {
        const TGtTaskList* Children;
        size_t Next;
    };
    std::vector<TFrame> FWalk;
    std::vector<TGtTask*> FToggled;
    std::vector<std::pair<int, TGtTask*>> FToggledRows;
    std::vector<TSplice> FSplices;
    std::vector<TGtTask*> FSpliced;
    std::vector<TGtRelationShip*> FSplicedLinks;

    // Links between rows, by the smaller row: short ones in buckets, long ones apart.
    static constexpr int ShortLinkRows = 64;
    std::vector<TLinkEntry> FShortLinks;
    std::vector<int> FShortLinkStart; // bucket of row r: FShortLinks[start[r] .. start[r+1])
    TGtRowSpanList<TLinkEntry> FLongLinks;
    // What the index was built from: the rows, and every item of the set with its two tasks
    // in the set's order; apart, the rows of those tasks (-1: none), read only when the rows
    // move.
    struct TLinkKey {
        TGtRelationShip* Relationship;
        const TGtTask* Predecessor;
        const TGtTask* Successor;
    };
    struct TLinkRows {
        int RowP;
        int RowS;
    };
    const TGtCustomModel* FLinkIndexModel = nullptr;
    std::vector<TGtTask*> FLinkIndexRows;
    std::vector<TLinkKey> FLinkKeys;
    std::vector<TLinkRows> FLinkRows;
    // Scratch of the bucketing, kept so that a rebuild allocates nothing.
    std::vector<int> FLinkFill;
};

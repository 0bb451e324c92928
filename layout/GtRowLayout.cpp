#include "layout/GtRowLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Asks for a task ahead of its use: the fields the passes read (the flags, the identifier, the
// segment list, the children) lie on up to three cache lines from its start to its children.
inline void PrefetchTask(const TGtTask* t) {
    const char* p = reinterpret_cast<const char*>(t);
    const char* end = reinterpret_cast<const char*>(&t->Children() + 1) - 1;
    for (; p < end; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(end);
}

} // namespace

// --- TGtRowIndex ------------------------------------------------------------------------------

size_t TGtRowIndex::Hash(const TGtTask* p) {
    auto v = reinterpret_cast<std::uintptr_t>(p);
    v ^= v >> 33;
    v *= 0xFF51AFD7ED558CCDull;
    v ^= v >> 33;
    return static_cast<size_t>(v);
}

void TGtRowIndex::Clear() {
    FCount = 0;
    if (++FGen == 0) {
        // The stamp wrapped: start the tables afresh.
        std::fill(FSlots.begin(), FSlots.end(), TSlot{});
        std::fill(FByID.begin(), FByID.end(), TSlot{});
        FGen = 1;
    }
}

void TGtRowIndex::Reserve(size_t Count) {
    size_t cap = 16;
    while (cap < Count * 2)
        cap <<= 1;
    if (cap <= FSlots.size())
        return;
    std::vector<TSlot> old;
    old.swap(FSlots);
    FSlots.assign(cap, TSlot{});
    FCount = 0;
    for (const TSlot& s : old)
        if (s.Gen == FGen)
            InsertHashed(s.Key, s.Value);
}

void TGtRowIndex::InsertSlow(const TGtTask* Task, int Row) {
    const int id = Task->ID();
    if (id >= 0 && id < MaxDirectID) {
        if (static_cast<size_t>(id) >= FByID.size())
            FByID.resize(std::max<size_t>(static_cast<size_t>(id) + 1, FByID.size() * 2));
        TSlot& s = FByID[static_cast<size_t>(id)];
        if (s.Gen != FGen) {
            s = {Task, Row, FGen};
            return;
        }
        if (s.Key == Task)
            return; // the first row of a task stays
    }
    InsertHashed(Task, Row);
}

void TGtRowIndex::InsertHashed(const TGtTask* Task, int Row) {
    if ((FCount + 1) * 2 > FSlots.size())
        Reserve(std::max<size_t>(FCount + 1, FSlots.size()));
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Hash(Task) & mask;; i = (i + 1) & mask) {
        TSlot& s = FSlots[i];
        if (s.Gen != FGen) {
            s = {Task, Row, FGen};
            ++FCount;
            return;
        }
        if (s.Key == Task)
            return;
    }
}

int TGtRowIndex::Find(const TGtTask* Task) const {
    if (Task == nullptr)
        return -1;
    const int id = Task->ID();
    if (id >= 0 && static_cast<size_t>(id) < FByID.size()) {
        const TSlot& s = FByID[static_cast<size_t>(id)];
        if (s.Gen == FGen && s.Key == Task)
            return s.Value;
    }
    return FCount == 0 ? -1 : FindHashed(Task);
}

int TGtRowIndex::FindHashed(const TGtTask* Task) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Hash(Task) & mask;; i = (i + 1) & mask) {
        const TSlot& s = FSlots[i];
        if (s.Gen != FGen)
            return -1;
        if (s.Key == Task)
            return s.Value;
    }
}

// --- TGtRowLayout: rows ----------------------------------------------------------------------

void TGtRowLayout::Clear() {
    FRows.clear();
    FRowIndex.Clear();
    FValid = false;
    FModel = nullptr;
    ForgetLinkIndex();
}

void TGtRowLayout::Reindex(const TGtCustomModel* aModel) const {
    FRowIndex.Clear();
    for (int r = 0; r < Count(); ++r)
        FRowIndex.Insert(FRows[static_cast<size_t>(r)], r);
    FIDChanges = aModel->IDChangeCount();
}

void TGtRowLayout::Begin(TGtCustomModel* aModel) {
    FRows.clear();
    FRowIndex.Clear();
    FValid = false;
    FModel = aModel;
    // The span starts at the first row noted: without a filter the first top-level task, with
    // one the first task shown.
    BeginSpan();
    if (!aModel)
        return;
    FStructure = aModel->StructureStamp();
    FDates = aModel->DatesStamp();
    FIDChanges = aModel->IDChangeCount();
}

template <typename F> void TGtRowLayout::ForEachRow(TGtTask* aTask, bool WithRoot, const F& Take) {
    const std::unordered_set<const TGtTask*>* filter = FFilter;
    if (!aTask || (WithRoot && (!aTask->IsVisible() || (filter && !filter->count(aTask)))))
        return;
    // Pre-order without recursion: a tree of any depth must not deepen the call stack. Only
    // the tree is read here.
    constexpr size_t ahead = 16;
    auto descend = [&](TGtTask* t) {
        if ((t->Expanded() || filter) && t->HasChildren()) {
            // Tasks lie all over the heap: ask for the first children at once and for each
            // later one a few siblings ahead, so that the reads overlap.
            const TGtTaskList& children = t->Children();
            for (size_t i = 0; i < std::min(ahead, children.size()); ++i)
                PrefetchTask(children[i]);
            FWalk.push_back({&children, 0});
        }
    };
    auto visit = [&](TGtTask* t) {
        if (filter && !filter->count(t))
            return;
        Take(t);
        descend(t);
    };
    FWalk.clear();
    if (WithRoot)
        visit(aTask);
    else
        descend(aTask);
    while (!FWalk.empty()) {
        TFrame& f = FWalk.back();
        const size_t n = f.Children->size();
        if (f.Next >= n) {
            FWalk.pop_back();
            continue;
        }
        if (f.Next + ahead < n)
            PrefetchTask((*f.Children)[f.Next + ahead]);
        visit((*f.Children)[f.Next++]); // may grow the stack: f is not used after this
    }
}

void TGtRowLayout::AppendSubtree(TGtTask* aTask) {
    ForEachRow(aTask, true, [this](TGtTask* t) {
        FRowIndex.Insert(t, Count());
        FRows.push_back(t);
        __builtin_prefetch(t->Durations()); // for the project dates, taken a little later
    });
}

void TGtRowLayout::Rebuild(TGtCustomModel* aModel, const std::function<void(TGtTask*)>& AppendTop) {
    Begin(aModel);
    if (!aModel)
        return;
    const int count = aModel->Count();
    // The project dates are taken a few hundred rows behind the layout, while the tasks just
    // laid out are still in the cache.
    constexpr int datesLag = 256;
    int dated = 0;
    for (int i = 0; i < count; ++i) {
        if (i + 16 < count)
            PrefetchTask(aModel->Tasks(i + 16));
        if (AppendTop)
            AppendTop(aModel->Tasks(i));
        else
            AppendSubtree(aModel->Tasks(i));
        if (Count() - dated >= datesLag) {
            NoteSpan(dated, Count());
            dated = Count();
        }
    }
    NoteSpan(dated, Count());
    if (count == 0)
        ForgetLinkIndex();
    else
        BuildLinkIndex(aModel);
    End();
}

// --- TGtRowLayout: expansions and collapses -----------------------------------------------------

int TGtRowLayout::SubtreeEnd(int aRow) const {
    // A later row lies in the subtree while its parent's row does: rows come in pre-order, and
    // every row below the top level has its parent's row above it.
    const int n = Count();
    int r = aRow + 1;
    for (; r < n; ++r) {
        const TGtTask* parent = Task(r)->Parent();
        const int p = parent ? FRowIndex.Find(parent) : -1;
        if (p < aRow || p >= r)
            break;
    }
    return r;
}

bool TGtRowLayout::CatchUp(TGtCustomModel* aModel) {
    if (!aModel || !FValid || FModel != aModel || aModel->IDChangeCount() != FIDChanges)
        return false;
    if (FStructure != aModel->StructureStamp()) {
        if (FLinkIndexModel != aModel || FLinkIndexRows.size() != FRows.size() ||
            static_cast<int>(FLinkKeys.size()) != aModel->Relationships()->Count() ||
            !aModel->ExpansionsSince(FStructure, FToggled))
            return false;
        // The toggled tasks that have rows, top first. One inside the subtree of another is
        // laid out with it.
        FToggledRows.clear();
        for (TGtTask* t : FToggled) {
            const int r = FRowIndex.Find(t);
            if (r >= 0)
                FToggledRows.emplace_back(r, t);
        }
        std::sort(FToggledRows.begin(), FToggledRows.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        FSplices.clear();
        FSpliced.clear();
        int covered = 0;
        for (const auto& [row, task] : FToggledRows) {
            if (row < covered)
                continue;
            covered = SubtreeEnd(row);
            const size_t from = FSpliced.size();
            ForEachRow(task, false, [this](TGtTask* t) { FSpliced.push_back(t); });
            const int added = static_cast<int>(FSpliced.size() - from);
            const int removed = covered - (row + 1);
            if (added == removed && std::equal(FSpliced.begin() + static_cast<std::ptrdiff_t>(from), FSpliced.end(),
                                               FRows.begin() + row + 1)) {
                FSpliced.resize(from); // toggled back, or rows that ignore expansion
                continue;
            }
            FSplices.push_back({row + 1, removed, added, from});
        }
        // Each splice moves all rows after it; past a few, a full pass costs no more.
        constexpr size_t maxSplices = 8;
        if (FSplices.size() > maxSplices)
            return false;
        if (!FSplices.empty()) {
            // Rows half spliced are no rows: nothing valid is left behind by a failure.
            FValid = false;
            try {
                ApplySplices(aModel);
            } catch (...) {
                ForgetLinkIndex();
                throw;
            }
            FValid = true;
        }
        FStructure = aModel->StructureStamp();
    }
    UpdateSpan(aModel);
    return true;
}

void TGtRowLayout::ApplySplices(TGtCustomModel* aModel) {
    // Kept rows to rows after the splices (-1: spliced out), splices in row order.
    auto newRow = [this](int r) {
        int delta = 0;
        for (const TSplice& s : FSplices) {
            if (r < s.At)
                break;
            if (r < s.At + s.Removed)
                return -1;
            delta += s.Added - s.Removed;
        }
        return r + delta;
    };

    // The span's ends, unless a row holding one went.
    const int startRow = FStartRow < 0 ? -1 : newRow(FStartRow);
    const int finishRow = FFinishRow < 0 ? -1 : newRow(FFinishRow);
    const bool spanLost = (FStartRow >= 0 && startRow < 0) || (FFinishRow >= 0 && finishRow < 0);

    // The rows, last splice first, so that the places of the earlier ones hold.
    for (auto it = FSplices.rbegin(); it != FSplices.rend(); ++it) {
        const TSplice& s = *it;
        const auto in = FSpliced.begin() + static_cast<std::ptrdiff_t>(s.From);
        const auto at = FRows.begin() + s.At;
        const int common = std::min(s.Added, s.Removed);
        std::copy(in, in + common, at);
        if (s.Removed > common)
            FRows.erase(at + common, at + s.Removed);
        else
            FRows.insert(at + common, in + common, in + s.Added);
    }
    FRowIndex.Remap(newRow);
    FLinkIndexRows = FRows;

    // The links: every kept row moves. The ends in new rows are found through the links of
    // their tasks when those are few against the ends without a row, else by a look-up of each
    // such end (asking a task for its links costs about as much as several look-ups).
    size_t rowless = 0;
    for (TLinkRows& k : FLinkRows) {
        if (k.RowP >= 0)
            k.RowP = newRow(k.RowP);
        if (k.RowS >= 0)
            k.RowS = newRow(k.RowS);
        rowless += (k.RowP < 0) + (k.RowS < 0);
    }
    size_t added = 0;
    for (const TSplice& s : FSplices)
        added += static_cast<size_t>(s.Added);
    const bool byTask = added * 8 < rowless;
    TGtRelationships* set = aModel->Relationships();
    bool keysHold = true;
    int shift = 0;
    if (FStartRow >= 0 && !spanLost) {
        FStartRow = startRow;
        FFinishRow = finishRow;
    }
    for (const TSplice& s : FSplices) {
        const int at = s.At + shift;
        shift += s.Added - s.Removed;
        for (int j = 0; j < s.Added; ++j) {
            TGtTask* t = FSpliced[s.From + static_cast<size_t>(j)];
            const int row = at + j;
            FRowIndex.Insert(t, row);
            if (byTask)
                for (bool from : {true, false}) {
                    FSplicedLinks = from ? set->GetRelationshipsFrom(t) : set->GetRelationshipsTo(t);
                    for (TGtRelationShip* rel : FSplicedLinks) {
                        const size_t i = static_cast<size_t>(rel->Index());
                        if (i >= FLinkKeys.size() || FLinkKeys[i].Relationship != rel) {
                            keysHold = false; // the set is not as indexed: index it afresh
                            continue;
                        }
                        (from ? FLinkRows[i].RowP : FLinkRows[i].RowS) = row;
                    }
                }
            if (!spanLost && FStartRow >= 0) {
                // The first row with the earliest start and the first with the latest finish,
                // as a pass in row order finds them.
                const TDateTime st = t->StartTime();
                const TDateTime fi = t->FinishTime();
                if (st < FProjectStart || (st == FProjectStart && row < FStartRow)) {
                    FProjectStart = st;
                    FStartRow = row;
                }
                if (FProjectFinish < fi || (fi == FProjectFinish && row < FFinishRow)) {
                    FProjectFinish = fi;
                    FFinishRow = row;
                }
            }
        }
    }
    if (!byTask)
        for (size_t i = 0; i < FLinkRows.size(); ++i) {
            TLinkRows& k = FLinkRows[i];
            if (k.RowP < 0)
                k.RowP = FRowIndex.Find(FLinkKeys[i].Predecessor);
            if (k.RowS < 0)
                k.RowS = FRowIndex.Find(FLinkKeys[i].Successor);
        }
    if (keysHold) {
        BucketLinks();
    } else {
        ForgetLinkIndex();
        BuildLinkIndex(aModel);
    }
    if (spanLost) {
        BeginSpan();
        NoteSpan(0, Count());
        FDates = aModel->DatesStamp();
    }
}

// --- TGtRowLayout: the project's span ----------------------------------------------------------

void TGtRowLayout::BeginSpan() {
    FProjectStart = 0;
    FProjectFinish = 0;
    FStartRow = FFinishRow = -1;
}

void TGtRowLayout::NoteSpan(int From, int To) {
    // The dates sit three objects away from the task (its segment list, the list's array, the
    // segments). The rows go in blocks, one step at a time over the whole block, so that the
    // reads of one step do not wait for each other.
    constexpr int block = 32;
    const TGtDurations* lists[block];
    const TGtDuration* firsts[block];
    const TGtDuration* lasts[block];
    if (FStartRow < 0 && From < To) {
        // The span's first row.
        FProjectStart = Task(From)->StartTime();
        FProjectFinish = Task(From)->FinishTime();
        FStartRow = FFinishRow = From;
    }
    TDateTime projectStart = FProjectStart;
    TDateTime projectFinish = FProjectFinish;
    int startRow = FStartRow;
    int finishRow = FFinishRow;
    for (int b = From; b < To; b += block) {
        const int n = std::min(block, To - b);
        for (int j = 0; j < n; ++j)
            lists[j] = Task(b + j)->Durations();
        for (int j = 0; j < n; ++j) {
            firsts[j] = lists[j]->First();
            lasts[j] = lists[j]->Last();
        }
        for (int j = 0; j < n; ++j) {
            const TDateTime s = firsts[j]->StartTime();
            const TDateTime f = lasts[j]->FinishTime();
            if (s < projectStart) {
                projectStart = s;
                startRow = b + j;
            }
            if (projectFinish < f) {
                projectFinish = f;
                finishRow = b + j;
            }
        }
    }
    FProjectStart = projectStart;
    FProjectFinish = projectFinish;
    FStartRow = startRow;
    FFinishRow = finishRow;
}

void TGtRowLayout::UpdateSpan(TGtCustomModel* aModel) {
    if (!aModel || FDates == aModel->DatesStamp())
        return;
    bool caughtUp = FStartRow >= 0 && aModel->DatesChangedSince(FDates, FChanged);
    if (caughtUp) {
        TDateTime start = FProjectStart, finish = FProjectFinish;
        int startRow = FStartRow, finishRow = FFinishRow;
        for (const TGtTask* t : FChanged) {
            const int r = RowOf(aModel, t);
            if (r < 0)
                continue;
            const TDateTime s = t->StartTime();
            const TDateTime f = t->FinishTime();
            // The task that held an end moved inwards: another row may hold it now.
            if ((r == FStartRow && s > FProjectStart) || (r == FFinishRow && f < FProjectFinish)) {
                caughtUp = false;
                break;
            }
            if (s < start) {
                start = s;
                startRow = r;
            }
            if (finish < f) {
                finish = f;
                finishRow = r;
            }
        }
        if (caughtUp) {
            FProjectStart = start;
            FProjectFinish = finish;
            FStartRow = startRow;
            FFinishRow = finishRow;
        }
    }
    if (!caughtUp) {
        BeginSpan();
        NoteSpan(0, Count());
    }
    FDates = aModel->DatesStamp();
}

void TGtRowLayout::RowsInSpan(int Top, int Bottom, int RowHeight, int Offset, int& First, int& Last) const {
    First = 0;
    Last = -1;
    const int count = Count();
    if (count == 0)
        return;
    if (RowHeight <= 0) {
        // Degenerate rows: all of them share one line.
        First = 0;
        Last = count - 1;
        return;
    }
    const long long off = Offset;
    const long long lo = (static_cast<long long>(Top) - off) / RowHeight - 1;
    const long long hi = (static_cast<long long>(Bottom) - off) / RowHeight + 1;
    First = static_cast<int>(std::clamp<long long>(lo, 0, count - 1));
    Last = static_cast<int>(std::clamp<long long>(hi, -1, count - 1));
}

// --- TGtRowLayout: dependencies by rows --------------------------------------------------------

void TGtRowLayout::ForgetLinkIndex() {
    FShortLinks.clear();
    FShortLinkStart.clear();
    FLongLinks.clear();
    FLinkIndexModel = nullptr;
    FLinkIndexRows.clear();
    FLinkKeys.clear();
    FLinkRows.clear();
}

bool TGtRowLayout::LinkIndexStillHolds(TGtCustomModel* aModel) const {
    if (FLinkIndexModel != aModel || FRows != FLinkIndexRows)
        return false;
    TGtRelationships* set = aModel->Relationships();
    const int count = set->Count();
    if (count != static_cast<int>(FLinkKeys.size()))
        return false;
    // One read of each item, far cheaper than finding the rows of its tasks. The items go in
    // blocks, asked for one block ahead, so that the reads do not wait for each other.
    constexpr int block = 32;
    const TGtRelationShip* items[2][block];
    auto fetch = [&](int b, const TGtRelationShip** into) {
        for (int j = 0; j < block && b + j < count; ++j) {
            into[j] = set->Items(b + j);
            __builtin_prefetch(into[j]);
        }
    };
    fetch(0, items[0]);
    for (int b = 0, k = 0; b < count; b += block, k ^= 1) {
        if (b + block < count)
            fetch(b + block, items[k ^ 1]);
        for (int j = 0; j < block && b + j < count; ++j) {
            const TGtRelationShip* rel = items[k][j];
            const TLinkKey& key = FLinkKeys[static_cast<size_t>(b + j)];
            if (rel != key.Relationship || rel->Predecessor() != key.Predecessor ||
                rel->Successor() != key.Successor)
                return false;
        }
    }
    return true;
}

void TGtRowLayout::BuildLinkIndex(TGtCustomModel* aModel) {
    if (LinkIndexStillHolds(aModel))
        return;
    ForgetLinkIndex();
    TGtRelationships* set = aModel->Relationships();
    const int count = set->Count();
    FLinkKeys.reserve(static_cast<size_t>(count));
    FLinkRows.reserve(static_cast<size_t>(count));
    // The items and their tasks lie all over the heap: ask for them a few steps ahead, so that
    // the memory reads overlap instead of waiting one after the other.
    constexpr int ahead = 8;
    for (int i = 0; i < std::min(count, 2 * ahead); ++i)
        __builtin_prefetch(set->Items(i));
    for (int i = 0; i < count; ++i) {
        if (i + 2 * ahead < count)
            __builtin_prefetch(set->Items(i + 2 * ahead));
        if (i + ahead < count) {
            const TGtRelationShip* next = set->Items(i + ahead);
            __builtin_prefetch(next->Predecessor());
            __builtin_prefetch(next->Successor());
        }
        TGtRelationShip* rel = set->Items(i);
        FLinkKeys.push_back({rel, rel->Predecessor(), rel->Successor()});
        FLinkRows.push_back({FRowIndex.Find(rel->Predecessor()), FRowIndex.Find(rel->Successor())});
    }
    BucketLinks();
    FLinkIndexRows = FRows;
    FLinkIndexModel = aModel;
}

void TGtRowLayout::BucketLinks() {
    FShortLinks.clear();
    FLongLinks.clear();
    auto isShort = [](const TLinkRows& k) { return std::abs(k.RowP - k.RowS) <= ShortLinkRows; };
    // The short links by their upper row, in the set's order inside a bucket.
    FShortLinkStart.assign(static_cast<size_t>(Count()) + 1, 0);
    for (const TLinkRows& k : FLinkRows)
        if (k.RowP >= 0 && k.RowS >= 0 && isShort(k))
            ++FShortLinkStart[static_cast<size_t>(std::min(k.RowP, k.RowS)) + 1];
    for (size_t r = 1; r < FShortLinkStart.size(); ++r)
        FShortLinkStart[r] += FShortLinkStart[r - 1];
    FShortLinks.resize(static_cast<size_t>(FShortLinkStart.back()));
    FLinkFill.assign(FShortLinkStart.begin(), FShortLinkStart.end() - 1);
    for (size_t i = 0; i < FLinkKeys.size(); ++i) {
        const TLinkRows& k = FLinkRows[i];
        if (k.RowP < 0 || k.RowS < 0)
            continue;
        const TLinkEntry e{FLinkKeys[i].Relationship, k.RowP, k.RowS, static_cast<int>(i)};
        if (isShort(k))
            FShortLinks[static_cast<size_t>(FLinkFill[static_cast<size_t>(std::min(k.RowP, k.RowS))]++)] = e;
        else
            FLongLinks.push_back(e);
    }
}

bool TGtRowLayout::LinksNear(TGtCustomModel* aModel, int First, int Last, std::vector<int>& Result) const {
    Result.clear();
    if (Last < First)
        return true;
    TGtRelationships* set = aModel->Relationships();
    auto take = [&](const TLinkEntry& e, int index) {
        if (std::max(e.RowP, e.RowS) < First || std::min(e.RowP, e.RowS) > Last)
            return true;
        // The index must still describe the set: the item alive and joining the same rows.
        if (!set->Contains(e.Relationship) || Task(e.RowP) != e.Relationship->Predecessor() ||
            Task(e.RowS) != e.Relationship->Successor())
            return false;
        Result.push_back(index);
        return true;
    };
    const int from = std::max(0, First - ShortLinkRows);
    for (int r = from; r <= Last && r + 1 < static_cast<int>(FShortLinkStart.size()); ++r)
        for (int i = FShortLinkStart[static_cast<size_t>(r)]; i < FShortLinkStart[static_cast<size_t>(r) + 1]; ++i)
            if (!take(FShortLinks[static_cast<size_t>(i)], i))
                return false;
    const int longBase = static_cast<int>(FShortLinks.size());
    if (!FLongLinks.ForEachMeeting(First, Last, [&](size_t i) { return take(FLongLinks[i], longBase + static_cast<int>(i)); }))
        return false;
    auto entry = [&](int i) -> const TLinkEntry& {
        return i < longBase ? FShortLinks[static_cast<size_t>(i)] : FLongLinks[static_cast<size_t>(i - longBase)];
    };
    std::sort(Result.begin(), Result.end(), [&](int a, int b) { return entry(a).Order < entry(b).Order; });
    for (int& i : Result)
        i = i < longBase ? -(i + 1) : i - longBase; // short: -(i+1), long: i
    return true;
}


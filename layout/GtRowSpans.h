#pragma once
// Spans of rows (links that join rows far apart) with an index of the rows they cross: the
// spans that meet a band of rows are found in time that follows how many meet it, not how
// many there are. A chart scrolled anywhere in a project of a million links draws the few
// hundred that reach its window without looking at the others.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The index over spans [Lo, Hi] given by position; built whole, queried many times.
class TGtRowSpanIndex {
public:
    // Spans of positions 0 .. Lo.size() - 1 (Lo[i] <= Hi[i], rows not negative).
    void Build(const std::vector<int>& Lo, const std::vector<int>& Hi);
    void Clear();
    // Calls Take(position) for every span that meets rows First .. Last, in no fixed order;
    // stops at the first Take that answers false and answers false then.
    template <typename F> bool ForEachMeeting(int First, int Last, const F& Take) const;

private:
    static constexpr int BlockSize = 16;
    // The spans in order of Lo: their positions, Lo and Hi.
    std::vector<int> FOrder;
    std::vector<int> FLo;
    std::vector<int> FHi;
    // Largest Hi of each block of BlockSize spans in that order, as a tree for the descent:
    // node 1 is the root, node n has children 2n and 2n+1, leaves from FLeaves on.
    std::vector<int> FTree;
    size_t FLeaves = 0;
};

template <typename F> bool TGtRowSpanIndex::ForEachMeeting(int First, int Last, const F& Take) const {
    if (Last < First || FOrder.empty())
        return true;
    // Spans that begin after Last never meet the band; of those before, the ones ending at or
    // after First do. Blocks whose largest end lies before First are passed by whole.
    const size_t end = static_cast<size_t>(std::upper_bound(FLo.begin(), FLo.end(), Last) - FLo.begin());
    if (end == 0)
        return true;
    const size_t lastBlock = (end - 1) / BlockSize;
    struct TNode {
        size_t Node, From, To; // the blocks From .. To - 1 under Node
    };
    TNode stack[64];
    int depth = 0;
    stack[depth++] = {1, 0, FLeaves};
    while (depth > 0) {
        const TNode n = stack[--depth];
        if (n.From > lastBlock || FTree[n.Node] < First)
            continue;
        if (n.To - n.From == 1) {
            const size_t from = n.From * BlockSize, to = std::min(end, from + BlockSize);
            for (size_t i = from; i < to; ++i)
                if (FHi[i] >= First && !Take(static_cast<size_t>(FOrder[i])))
                    return false;
            continue;
        }
        const size_t mid = (n.From + n.To) / 2;
        stack[depth++] = {2 * n.Node + 1, mid, n.To};
        stack[depth++] = {2 * n.Node, n.From, mid};
    }
    return true;
}

// A list of entries with a span of rows each (the smaller and the larger of RowP and RowS),
// used as a vector is; its index is made by the first query after a change.
template <typename TEntry> class TGtRowSpanList {
public:
    void clear() {
        FItems.clear();
        Stale();
    }
    void push_back(const TEntry& Entry) {
        FItems.push_back(Entry);
        Stale();
    }
    size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    const TEntry& operator[](size_t Index) const { return FItems[Index]; }
    // See TGtRowSpanIndex::ForEachMeeting; Take gets the index of the entry.
    template <typename F> bool ForEachMeeting(int First, int Last, const F& Take) const {
        if (!FIndexed) {
            std::vector<int> lo(FItems.size()), hi(FItems.size());
            for (size_t i = 0; i < FItems.size(); ++i) {
                lo[i] = std::min(FItems[i].RowP, FItems[i].RowS);
                hi[i] = std::max(FItems[i].RowP, FItems[i].RowS);
            }
            FIndex.Build(lo, hi);
            FIndexed = true;
        }
        return FIndex.ForEachMeeting(First, Last, Take);
    }

private:
    void Stale() {
        if (FIndexed) {
            FIndex.Clear();
            FIndexed = false;
        }
    }
    std::vector<TEntry> FItems;
    mutable TGtRowSpanIndex FIndex;
    mutable bool FIndexed = false;
};

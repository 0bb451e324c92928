#include "layout/GtRowSpans.h"

#include <numeric>

void TGtRowSpanIndex::Clear() {
    FOrder.clear();
    FLo.clear();
    FHi.clear();
    FTree.clear();
    FLeaves = 0;
}

void TGtRowSpanIndex::Build(const std::vector<int>& Lo, const std::vector<int>& Hi) {
    Clear();
    const size_t n = Lo.size();
    if (n == 0)
        return;
    // In order of Lo, equal ones in position order. Rows are dense: counted into place, unless
    // the rows are far more than the spans.
    int maxLo = 0;
    for (int v : Lo)
        maxLo = std::max(maxLo, v);
    FOrder.resize(n);
    if (static_cast<size_t>(maxLo) <= 8 * n + 1024) {
        std::vector<int> start(static_cast<size_t>(maxLo) + 2, 0);
        for (int v : Lo)
            ++start[static_cast<size_t>(v) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t i = 0; i < n; ++i)
            FOrder[static_cast<size_t>(start[static_cast<size_t>(Lo[i])]++)] = static_cast<int>(i);
    } else {
        std::iota(FOrder.begin(), FOrder.end(), 0);
        std::stable_sort(FOrder.begin(), FOrder.end(), [&](int a, int b) {
            return Lo[static_cast<size_t>(a)] < Lo[static_cast<size_t>(b)];
        });
    }
    FLo.resize(n);
    FHi.resize(n);
    for (size_t i = 0; i < n; ++i) {
        FLo[i] = Lo[static_cast<size_t>(FOrder[i])];
        FHi[i] = Hi[static_cast<size_t>(FOrder[i])];
    }
    const size_t blocks = (n + BlockSize - 1) / BlockSize;
    FLeaves = 1;
    while (FLeaves < blocks)
        FLeaves *= 2;
    // Empty leaves hold -1: no row is before it, so the descent never enters them.
    FTree.assign(2 * FLeaves, -1);
    for (size_t i = 0; i < n; ++i) {
        int& leaf = FTree[FLeaves + i / BlockSize];
        leaf = std::max(leaf, FHi[i]);
    }
    for (size_t node = FLeaves - 1; node >= 1; --node)
        FTree[node] = std::max(FTree[2 * node], FTree[2 * node + 1]);
}

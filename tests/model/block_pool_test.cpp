// The pool behind tasks and segments: blocks stay distinct and intact while several threads
// take, free and reserve at once (a reservation touches its fresh slab before handing it out).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "model/GtBlockPool.h"

namespace {

struct TMark {
    std::uint32_t Thread;
    std::uint32_t Index;
    char Fill[40];
};

} // namespace

TEST(BlockPool, BlocksStayDistinctAndIntactAcrossThreads) {
    TGtBlockPool Pool(sizeof(TMark));
    constexpr std::uint32_t Threads = 4, PerThread = 30000;
    std::vector<std::vector<TMark*>> Kept(Threads);
    std::vector<std::thread> Workers;
    for (std::uint32_t t = 0; t < Threads; ++t)
        Workers.emplace_back([&, t] {
            std::vector<TMark*>& Mine = Kept[t];
            for (std::uint32_t i = 0; i < PerThread; ++i) {
                auto* M = static_cast<TMark*>(Pool.Allocate());
                M->Thread = t;
                M->Index = i;
                std::memset(M->Fill, static_cast<int>(t + 1), sizeof M->Fill);
                Mine.push_back(M);
                // Every third block goes back at once and comes out again for another.
                if (i % 3 == 0) {
                    Pool.Free(Mine.back());
                    Mine.pop_back();
                }
                if (t == 0 && i == PerThread / 2)
                    Pool.Reserve(200000);
            }
        });
    for (std::thread& W : Workers)
        W.join();
    std::vector<const TMark*> All;
    for (std::uint32_t t = 0; t < Threads; ++t)
        for (const TMark* M : Kept[t]) {
            ASSERT_EQ(M->Thread, t);
            ASSERT_EQ(M->Fill[0], static_cast<char>(t + 1));
            ASSERT_EQ(M->Fill[sizeof M->Fill - 1], static_cast<char>(t + 1));
            All.push_back(M);
        }
    std::sort(All.begin(), All.end());
    for (std::size_t i = 1; i < All.size(); ++i)
        ASSERT_GE(reinterpret_cast<std::uintptr_t>(All[i]) - reinterpret_cast<std::uintptr_t>(All[i - 1]),
                  Pool.BlockSize());
    for (std::uint32_t t = 0; t < Threads; ++t)
        for (TMark* M : Kept[t])
            Pool.Free(M);
}

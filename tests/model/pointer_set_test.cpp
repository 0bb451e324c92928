#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
#include <vector>

#include "model/GtPointerSet.h"

namespace {

// Objects side by side fill neighbouring slots, the hardest case for removals that shift
// later entries back: the set must agree with a plain set through a long mix of inserts,
// removals and lookups, also of objects that left it.
TEST(PointerSetTest, AgreesWithAPlainSetThroughInsertsAndRemovals) {
    struct TItem {
        char Bytes[64];
    };
    std::vector<TItem> items(20000);
    TGtPointerSet<TItem> set;
    std::unordered_set<TItem*> expected;
    std::mt19937 random(11);
    for (int step = 0; step < 200000; ++step) {
        TItem* item = &items[random() % (step < 100000 ? items.size() : items.size() / 8)];
        switch (random() % 3) {
        case 0:
            ASSERT_EQ(set.insert(item), expected.insert(item).second);
            break;
        case 1:
            ASSERT_EQ(set.erase(item), expected.erase(item) == 1);
            break;
        default:
            ASSERT_EQ(set.contains(item), expected.count(item) == 1);
        }
        ASSERT_EQ(set.size(), expected.size());
    }
    for (TItem& item : items)
        ASSERT_EQ(set.contains(&item), expected.count(&item) == 1);
    std::size_t visited = 0;
    set.ForEach([&](TItem* item) {
        ++visited;
        EXPECT_EQ(expected.count(item), 1u);
    });
    EXPECT_EQ(visited, expected.size());
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.insert(nullptr));
}

} // namespace

// The list with its first items in place: growing past the room, removing and copying keep
// the items and their order, whether they live in place or on the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/SmallVector.h"

namespace {

using TList = kwg::TSmallVector<std::string, 2>;

std::vector<std::string> Items(const TList& L) { return {L.begin(), L.end()}; }

TList Of(int Count) {
    TList L;
    for (int i = 0; i < Count; ++i)
        L.push_back("item " + std::to_string(i)); // longer than a short string: a moved-from one shows
    return L;
}

} // namespace

TEST(SmallVector, KeepsItsItemsInPlaceAndOnTheHeap) {
    // In place, exactly full, and grown twice.
    for (const int Count : {0, 1, 2, 3, 5}) {
        TList L = Of(Count);
        std::vector<std::string> Want;
        for (int i = 0; i < Count; ++i)
            Want.push_back("item " + std::to_string(i));
        EXPECT_EQ(Items(L), Want) << Count;

        const TList Copy(L);
        EXPECT_EQ(Items(Copy), Want) << Count;
        TList Assigned = Of(4);
        Assigned = L;
        EXPECT_EQ(Items(Assigned), Want) << Count;

        TList Moved(std::move(L));
        EXPECT_EQ(Items(Moved), Want) << Count;
        EXPECT_TRUE(L.empty()) << Count;
        L.push_back("again"); // a moved-from list is usable
        EXPECT_EQ(Items(L), std::vector<std::string>{"again"}) << Count;
        TList MoveAssigned = Of(1);
        MoveAssigned = std::move(Moved);
        EXPECT_EQ(Items(MoveAssigned), Want) << Count;
    }
}

TEST(SmallVector, RemovingKeepsTheOrderOfTheRest) {
    TList L = Of(5);
    L.erase(1);
    EXPECT_EQ(Items(L), (std::vector<std::string>{"item 0", "item 2", "item 3", "item 4"}));
    L.erase_if([](const std::string& S) { return S == "item 0" || S == "item 3"; });
    EXPECT_EQ(Items(L), (std::vector<std::string>{"item 2", "item 4"}));
    L.pop_back();
    EXPECT_EQ(L.back(), "item 2");
    L.clear();
    EXPECT_TRUE(L.empty());
    for (int i = 0; i < 4; ++i)
        L.push_back(std::to_string(i));
    EXPECT_EQ(Items(L), (std::vector<std::string>{"0", "1", "2", "3"}));
}

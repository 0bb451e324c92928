#pragma once
// A set of object pointers in one open-addressed table (linear probing, entries shifted back
// on removal): no block per entry, one probe run per lookup, and asking about a pointer that
// is no member (an object freed long ago included) never touches the object.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T> class TGtPointerSet {
public:
    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }

    bool contains(const T* AItem) const {
        if (!AItem || FCount == 0)
            return false;
        for (std::size_t i = Home(AItem);; i = (i + 1) & FMask) {
            const T* s = FSlots[i];
            if (s == AItem)
                return true;
            if (!s)
                return false;
        }
    }

    // False when the pointer was a member already (or is none).
    bool insert(T* AItem) {
        if (!AItem)
            return false;
        if ((FCount + 1) * 2 > FSlots.size())
            Rehash(std::max<std::size_t>(16, FSlots.size() * 2));
        std::size_t i = Home(AItem);
        for (; FSlots[i]; i = (i + 1) & FMask)
            if (FSlots[i] == AItem)
                return false;
        FSlots[i] = AItem;
        ++FCount;
        return true;
    }

    bool erase(const T* AItem) {
        if (!AItem || FCount == 0)
            return false;
        std::size_t i = Home(AItem);
        for (; FSlots[i] != AItem; i = (i + 1) & FMask)
            if (!FSlots[i])
                return false;
        // Later entries of the probe run move back into the gap when their home allows it, so
        // that no lookup stops early at it.
        for (std::size_t j = (i + 1) & FMask; FSlots[j]; j = (j + 1) & FMask) {
            const std::size_t home = Home(FSlots[j]);
            if (((j - home) & FMask) >= ((j - i) & FMask)) {
                FSlots[i] = FSlots[j];
                i = j;
            }
        }
        FSlots[i] = nullptr;
        --FCount;
        return true;
    }

    // Room for ACount members without growing.
    void reserve(std::size_t ACount) {
        if (ACount * 2 > FSlots.size())
            Rehash(std::bit_ceil(std::max<std::size_t>(16, ACount * 2)));
    }

    void clear() {
        FSlots = {};
        FMask = 0;
        FCount = 0;
    }

    // Every member, in no particular order.
    template <typename F> void ForEach(F&& AVisit) const {
        for (T* s : FSlots)
            if (s)
                AVisit(s);
    }

private:
    std::size_t Home(const T* AItem) const {
        // Pages of memory go to scattered places, and the objects of one page to neighbouring
        // slots in the order of their addresses: objects made one after another (the tasks of
        // a file) are looked up in a few cache lines, while dense blocks of objects cannot
        // line up into one long run of taken slots.
        const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(AItem));
        const std::uint64_t page = ((a >> 12) * 0x9E3779B97F4A7C15ull) >> FShift;
        return static_cast<std::size_t>(page + ((a >> 6) & 63)) & FMask;
    }

    void Rehash(std::size_t ASlots) {
        std::vector<T*> old;
        old.swap(FSlots);
        FSlots.assign(ASlots, nullptr);
        FMask = ASlots - 1;
        FShift = 64 - static_cast<unsigned>(std::countr_zero(ASlots));
        for (T* s : old)
            if (s) {
                std::size_t i = Home(s);
                while (FSlots[i])
                    i = (i + 1) & FMask;
                FSlots[i] = s;
            }
    }

    std::vector<T*> FSlots; // power-of-two many, at most half of them used
    std::size_t FMask = 0;
    unsigned FShift = 64;
    std::size_t FCount = 0;
};

#pragma once
// The dependencies from or to one task, as the dependency set files them in the task itself:
// in set order, with holes where items were removed. One item needs no block of its own, so
// a task with a link each way costs no allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class TGtRelationShip;

class TGtLinkList {
public:
    TGtLinkList() = default;
    TGtLinkList(const TGtLinkList&) = delete;
    TGtLinkList& operator=(const TGtLinkList&) = delete;
    ~TGtLinkList() { Release(); }

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    TGtRelationShip* const* begin() const { return Data(); }
    TGtRelationShip* const* end() const { return Data() + FSize; }
    TGtRelationShip*& operator[](std::size_t AIndex) { return Data()[AIndex]; }
    TGtRelationShip* operator[](std::size_t AIndex) const { return Data()[AIndex]; }
    TGtRelationShip* back() const { return Data()[FSize - 1]; }

    void push_back(TGtRelationShip* AItem) {
        Grow(FSize + 1);
        Data()[FSize++] = AItem;
    }
    void pop_back() { --FSize; }
    // Shrinks to ACount items (never grows).
    void truncate(std::size_t ACount) { FSize = static_cast<std::uint32_t>(std::min<std::size_t>(ACount, FSize)); }
    void insert(std::size_t AIndex, TGtRelationShip* AItem) {
        Grow(FSize + 1);
        TGtRelationShip** d = Data();
        std::memmove(d + AIndex + 1, d + AIndex, (FSize - AIndex) * sizeof(TGtRelationShip*));
        d[AIndex] = AItem;
        ++FSize;
    }
    // Empties the list and gives its block back.
    void clear() {
        Release();
        FSize = 0;
        FCapacity = 1;
        FHoles = 0;
        FOne = nullptr;
    }

    std::uint32_t FHoles = 0; // removed items still taking a place

private:
    TGtRelationShip** Data() { return FCapacity > 1 ? FMany : &FOne; }
    TGtRelationShip* const* Data() const { return FCapacity > 1 ? FMany : &FOne; }
    void Release() {
        if (FCapacity > 1)
            delete[] FMany;
    }
    void Grow(std::size_t ANeeded) {
        if (ANeeded <= FCapacity)
            return;
        const std::size_t capacity = std::max<std::size_t>(ANeeded, std::size_t{FCapacity} * 2);
        auto* items = new TGtRelationShip*[capacity];
        std::memcpy(items, Data(), FSize * sizeof(TGtRelationShip*));
        Release();
        FMany = items;
        FCapacity = static_cast<std::uint32_t>(capacity);
    }

    union {
        TGtRelationShip* FOne = nullptr; // the item while there is room for one only
        TGtRelationShip** FMany;
    };
    std::uint32_t FSize = 0;
    std::uint32_t FCapacity = 1;
};

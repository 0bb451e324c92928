#pragma once
// A list whose first N items are held in place and any further ones on the heap, in one run
// either way. The lists it serves (a component's links, an object's listeners, a writer's
// frames, an escape table's rules) mostly hold a handful, and are made with every document
// and session: each would otherwise allocate for its first item.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace kwg {

template <typename T, std::size_t N> class TSmallVector {
    static_assert(N > 0);

public:
    TSmallVector() = default;
    TSmallVector(const TSmallVector& Other) {
        for (const T& Item : Other)
            push_back(Item);
    }
    TSmallVector(TSmallVector&& Other) noexcept { Take(Other); }
    TSmallVector& operator=(const TSmallVector& Other) {
        if (this != &Other) {
            clear();
            for (const T& Item : Other)
                push_back(Item);
        }
        return *this;
    }
    TSmallVector& operator=(TSmallVector&& Other) noexcept {
        if (this != &Other) {
            clear();
            Take(Other);
        }
        return *this;
    }

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    T& operator[](std::size_t I) { return FData[I]; }
    const T& operator[](std::size_t I) const { return FData[I]; }
    T& back() { return FData[FSize - 1]; }
    const T& back() const { return FData[FSize - 1]; }

    // As with a vector, growing past the room held in place moves every item.
    void push_back(T Item) {
        if (FSize == FCapacity)
            Grow();
        FData[FSize++] = std::move(Item);
    }
    // The item left behind is reset, so that what it held goes now.
    void pop_back() { FData[--FSize] = T(); }
    // Removes item I; the later ones move up.
    void erase(std::size_t I) {
        std::move(begin() + I + 1, end(), begin() + I);
        pop_back();
    }
    // Removes every item Pred holds for, the others keeping their order.
    template <typename P> void erase_if(P Pred) {
        const std::size_t Kept = static_cast<std::size_t>(std::remove_if(begin(), end(), Pred) - begin());
        while (FSize > Kept)
            pop_back();
    }
    // Keeps the heap block, if any, for the next items.
    void clear() {
        while (FSize > 0)
            pop_back();
    }

private:
    void Grow() {
        auto Grown = std::make_unique<T[]>(2 * FCapacity);
        std::move(begin(), end(), Grown.get());
        FHeap = std::move(Grown);
        FData = FHeap.get();
        FCapacity *= 2;
    }
    // Other is empty (this one too) when called.
    void Take(TSmallVector& Other) {
        if (Other.FHeap) {
            FHeap = std::move(Other.FHeap);
            FData = FHeap.get();
            FCapacity = Other.FCapacity;
            FSize = Other.FSize;
            Other.FData = Other.FInPlace;
            Other.FCapacity = N;
            Other.FSize = 0;
        } else {
            for (T& Item : Other)
                push_back(std::move(Item));
            Other.clear();
        }
    }

    T FInPlace[N]{};
    std::unique_ptr<T[]> FHeap;
    T* FData = FInPlace;
    std::size_t FSize = 0;
    std::size_t FCapacity = N;
};

} // namespace kwg

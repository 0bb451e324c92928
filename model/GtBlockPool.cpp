/*
 * Hands out fixed-size blocks under a spin lock. Allocate takes the most recently freed block
 * first, then carves the current slab, and gets a new slab only when both are used up. Free pushes
 * a block back on the list, and Reserve adds one large slab ahead of need. Slabs go back to the
 * general allocator only in the destructor.
 */
#include "model/GtBlockPool.h"

#include <algorithm>
#include <new>
#include <thread>

#include "rtl/Parallel.h"

namespace {
constexpr std::size_t kSlabBytes = 1 << 20;
constexpr std::size_t kPage = 4096;
} // namespace

// A free block holds the list link in its own bytes, so it is at least a TFree. Rounding up keeps
// each carved block aligned: with an alignment of 16, 40 becomes 48.
TGtBlockPool::TGtBlockPool(std::size_t ABlockSize)
    : FBlockSize((std::max(ABlockSize, sizeof(TFree)) + alignof(std::max_align_t) - 1) /
                 alignof(std::max_align_t) * alignof(std::max_align_t)) {}

TGtBlockPool::~TGtBlockPool() {
    for (char* Slab : FSlabs)
        ::operator delete(Slab);
}

void TGtBlockPool::Lock() noexcept {
    while (FLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

// The caller holds the lock. The push_back comes first because it alone can throw: the pool is
// then unchanged and the caller still owns ASlab.
void TGtBlockPool::UseSlab(char* ASlab, std::size_t ABytes) {
    FSlabs.push_back(ASlab);
    for (; FNext && FNext + FBlockSize <= FEnd; FNext += FBlockSize) {
        auto* F = reinterpret_cast<TFree*>(FNext);
        F->Next = FFree;
        FFree = F;
        ++FFreeCount;
    }
    FNext = ASlab;
    FEnd = ASlab + ABytes;
}

void* TGtBlockPool::Allocate() {
    Lock();
    void* Block = nullptr;
    if (FFree) {
        Block = FFree;
        FFree = FFree->Next;
        --FFreeCount;
    } else {
        if (!FNext || FNext + FBlockSize > FEnd) {
            // A whole number of blocks: for 48 bytes, 21845 blocks or 1048560 bytes.
            const std::size_t Bytes = kSlabBytes / FBlockSize * FBlockSize;
            char* Slab = nullptr;
            try {
                Slab = static_cast<char*>(::operator new(Bytes));
                UseSlab(Slab, Bytes);
            } catch (...) {
                Unlock();
                ::operator delete(Slab);
                throw;
            }
        }
        Block = FNext;
        FNext += FBlockSize;
    }
    Unlock();
    return Block;
}

void TGtBlockPool::Free(void* ABlock) noexcept {
    if (!ABlock)
        return;
    Lock();
    auto* F = static_cast<TFree*>(ABlock);
    F->Next = FFree;
    FFree = F;
    ++FFreeCount;
    Unlock();
}

void TGtBlockPool::Reserve(std::size_t ACount) {
    Lock();
    // Freed blocks were touched before.
    const std::size_t Have = FFreeCount + (FNext ? static_cast<std::size_t>(FEnd - FNext) / FBlockSize : 0);
    Unlock();
    // The second test keeps the byte count below from overflowing.
    if (Have >= ACount || ACount > static_cast<std::size_t>(-1) / 2 / FBlockSize)
        return;
    const std::size_t Bytes = std::max((ACount - Have) * FBlockSize, kSlabBytes / FBlockSize * FBlockSize);
    char* Slab = static_cast<char*>(::operator new(Bytes, std::nothrow));
    if (!Slab)
        return; // only a hint: blocks come one slab at a time then
    // First touch of fresh memory is slow (the system clears every page): done on several
    // threads before any block of the slab is handed out.
    const std::size_t Pages = (Bytes + kPage - 1) / kPage;
    const std::size_t Parts = kwg::PartsFor(Pages, 2048);
    kwg::RunParts(Parts, [&](std::size_t Part) {
        // Neighbouring parts share their bound, so no page is missed or touched twice: 10 pages in
        // 3 parts give 0-2, 3-5 and 6-9.
        for (std::size_t p = Pages * Part / Parts, e = Pages * (Part + 1) / Parts; p < e; ++p)
            reinterpret_cast<volatile char*>(Slab)[p * kPage] = 0;
    });
    Lock();
    try {
        UseSlab(Slab, Bytes);
    } catch (...) {
        Unlock();
        ::operator delete(Slab);
        return;
    }
    Unlock();
}

#pragma once
// Blocks of one size for the model's most numerous objects (tasks, segments): carved from
// large slabs and reused through a free list, so that a project of a million tasks is not a
// million calls into the general allocator, and its fresh pages can be touched on several
// threads ahead of the thread that builds the model. Slabs are kept for the process's life:
// the next project reuses them.
#include <atomic>
#include <cstddef>
#include <vector>

class TGtBlockPool {
public:
    explicit TGtBlockPool(std::size_t ABlockSize);
    // Gives the slabs back; every block must have been freed (the model's pools live on).
    ~TGtBlockPool();
    TGtBlockPool(const TGtBlockPool&) = delete;
    TGtBlockPool& operator=(const TGtBlockPool&) = delete;

    void* Allocate();
    void Free(void* ABlock) noexcept;
    // Room for ACount more blocks without a fresh page, the pages touched on several threads.
    void Reserve(std::size_t ACount);
    std::size_t BlockSize() const { return FBlockSize; }

private:
    struct TFree {
        TFree* Next;
    };
    void Lock() noexcept;
    void Unlock() noexcept { FLock.clear(std::memory_order_release); }
    // Puts what is left of the current slab on the free list and hands out ASlab next.
    void UseSlab(char* ASlab, std::size_t ABytes);

    const std::size_t FBlockSize;
    std::atomic_flag FLock = ATOMIC_FLAG_INIT;
    TFree* FFree = nullptr;
    std::size_t FFreeCount = 0;
    char* FNext = nullptr; // the untouched rest of the current slab
    char* FEnd = nullptr;
    std::vector<char*> FSlabs;
};

// Class-level allocation through a pool for objects of exactly type T; anything larger (a
// descendant) and every AddressSanitizer build (which must see each block's own life) go to
// the general allocator.
#if defined(__SANITIZE_ADDRESS__)
#define KWG_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KWG_POOL_OFF 1
#endif
#endif
#ifndef KWG_POOL_OFF
#define KWG_POOL_OFF 0
#endif

template <typename T> struct TGtPooled {
    static TGtBlockPool& Pool();
    static void* New(std::size_t ASize) {
        // The pool's blocks have the general allocator's alignment, no more.
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (KWG_POOL_OFF || ASize != sizeof(T))
            return ::operator new(ASize);
        return Pool().Allocate();
    }
    static void Delete(void* ABlock, std::size_t ASize) noexcept {
        if (KWG_POOL_OFF || ASize != sizeof(T))
            ::operator delete(ABlock);
        else
            Pool().Free(ABlock);
    }
    static void Reserve(std::size_t ACount) {
        if (!KWG_POOL_OFF)
            Pool().Reserve(ACount);
    }
};

template <typename T> TGtBlockPool& TGtPooled<T>::Pool() {
    // Never destroyed: objects may still be freed while statics are torn down.
    static TGtBlockPool* P = new TGtBlockPool(sizeof(T));
    return *P;
}

#include "zeitgeist/poolallocator.h"

#include <new>

namespace zeitgeist {

namespace {

// Blocks are pooled in classes of 16 bytes up to 512 bytes (a deque chunk, or a list of a
// dozen values); larger ones are rare and go to the heap.
const std::size_t kGranule = 16;
const std::size_t kClassCount = 32;

#if defined(__SANITIZE_ADDRESS__)
const bool kPooling = false;  // every block goes back to the heap, where misuse is caught
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kPooling = false;
#else
const bool kPooling = true;
#endif
#else
const bool kPooling = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Set once the thread's pool is gone: blocks freed later (by objects destroyed after it) go
// straight back to the heap.
thread_local bool tPoolGone = false;

/** The free blocks of one thread by size class; handed back to the heap when the thread ends. */
class ThreadPool {
public:
    ~ThreadPool() {
        tPoolGone = true;
        for (std::size_t c = 0; c < kClassCount; ++c) {
            while (FreeBlock* block = mFree[c]) {
                mFree[c] = block->next;
                ::operator delete(block);
            }
        }
    }

    void* Take(std::size_t sizeClass) {
        FreeBlock* block = mFree[sizeClass];
        if (block == nullptr) return ::operator new((sizeClass + 1) * kGranule);
        mFree[sizeClass] = block->next;
        return block;
    }

    void Give(void* block, std::size_t sizeClass) noexcept {
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = mFree[sizeClass];
        mFree[sizeClass] = freed;
    }

private:
    FreeBlock* mFree[kClassCount] = {};
};

thread_local ThreadPool tPool;

bool Pooled(std::size_t bytes) {
    return kPooling && bytes > 0 && bytes <= kClassCount * kGranule && !tPoolGone;
}

std::size_t SizeClass(std::size_t bytes) {
    return (bytes - 1) / kGranule;
}

}  // namespace

void* PoolAllocate(std::size_t bytes) {
    if (!Pooled(bytes)) return ::operator new(bytes);
    return tPool.Take(SizeClass(bytes));
}

void PoolFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!Pooled(bytes)) {
        ::operator delete(block);
        return;
    }
    tPool.Give(block, SizeClass(bytes));
}

}  // namespace zeitgeist

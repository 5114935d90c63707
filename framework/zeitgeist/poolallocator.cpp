#include "zeitgeist/poolallocator.h"

#include <new>

#include "zeitgeist/asan.h"

namespace zeitgeist {

namespace {

// Blocks are pooled in classes of 16 bytes up to 512 bytes (a deque chunk, or a list of a
// dozen values); larger ones are rare and go to the heap.
const std::size_t kGranule = 16;
const std::size_t kClassCount = 32;

std::size_t ClassBytes(std::size_t sizeClass) {
    return (sizeClass + 1) * kGranule;
}

// Under AddressSanitizer pooled blocks stay poisoned while they are free, and a block handed
// out is open only over the bytes asked for, so misuse is still caught on the pooled path.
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
                Unpoison(block, ClassBytes(c));
                mFree[c] = block->next;
                ::operator delete(block);
            }
        }
    }

    /** A block of the class, open over the bytes asked for. */
    void* Take(std::size_t sizeClass, std::size_t bytes) {
        FreeBlock* block = mFree[sizeClass];
        if (block == nullptr) {
            void* fresh = ::operator new(ClassBytes(sizeClass));
            Poison(fresh, ClassBytes(sizeClass));
            Unpoison(fresh, bytes);
            return fresh;
        }
        Unpoison(block, sizeof(FreeBlock));
        mFree[sizeClass] = block->next;
        Poison(block, ClassBytes(sizeClass));
        Unpoison(block, bytes);
        return block;
    }

    void Give(void* block, std::size_t sizeClass) noexcept {
        Unpoison(block, ClassBytes(sizeClass));
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = mFree[sizeClass];
        mFree[sizeClass] = freed;
        Poison(block, ClassBytes(sizeClass));
    }

private:
    FreeBlock* mFree[kClassCount] = {};
};

thread_local ThreadPool tPool;

bool PooledSize(std::size_t bytes) {
    return bytes > 0 && bytes <= kClassCount * kGranule;
}

std::size_t SizeClass(std::size_t bytes) {
    return (bytes - 1) / kGranule;
}

}  // namespace

void* PoolAllocate(std::size_t bytes) {
    if (!PooledSize(bytes)) return ::operator new(bytes);
    // A block of a pooled size may be freed into any thread's pool: it always has its class's
    // full size, also when this thread's pool is already gone.
    if (tPoolGone) return ::operator new(ClassBytes(SizeClass(bytes)));
    return tPool.Take(SizeClass(bytes), bytes);
}

void PoolFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!PooledSize(bytes) || tPoolGone) {
        if (PooledSize(bytes)) Unpoison(block, ClassBytes(SizeClass(bytes)));
        ::operator delete(block);
        return;
    }
    tPool.Give(block, SizeClass(bytes));
}

}  // namespace zeitgeist

#ifndef ZEITGEIST_POOLALLOCATOR_H
#define ZEITGEIST_POOLALLOCATOR_H

#include <cstddef>

namespace zeitgeist {

/** A block of at least `bytes` bytes from the calling thread's pool (or the heap when large). */
void* PoolAllocate(std::size_t bytes);
/** Returns a block of PoolAllocate with the same `bytes` to the calling thread's pool. */
void PoolFree(void* block, std::size_t bytes) noexcept;

/**
 * Allocator for the containers that parsing fills and frees every cycle: small blocks are
 * kept per thread and size class for reuse instead of going back to the heap, so a parsed
 * message costs no heap traffic once the first few have been read. Large blocks use the heap.
 */
template <class T>
class PoolAllocator {
public:
    typedef T value_type;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const PoolAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace zeitgeist

#endif

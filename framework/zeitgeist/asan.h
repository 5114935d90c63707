#ifndef ZEITGEIST_ASAN_H
#define ZEITGEIST_ASAN_H

#include <cstddef>

// ZEITGEIST_ASAN is defined when AddressSanitizer instruments this build (GCC or Clang).
#if defined(__SANITIZE_ADDRESS__)
#define ZEITGEIST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEITGEIST_ASAN 1
#endif
#endif
#ifdef ZEITGEIST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace zeitgeist {

/** Marks memory as not to be touched; a no-op without AddressSanitizer. */
inline void Poison(void* block, std::size_t bytes) {
#ifdef ZEITGEIST_ASAN
    ASAN_POISON_MEMORY_REGION(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

/** Opens memory again for use; a no-op without AddressSanitizer. */
inline void Unpoison(void* block, std::size_t bytes) {
#ifdef ZEITGEIST_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace zeitgeist

#endif

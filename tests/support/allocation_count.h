// Counts the allocations made through the global operator new, so that steady play can be
// shown to make none. It replaces operator new and delete for the whole executable: include
// it from exactly one source file of a test or benchmark program. ThreadSanitizer keeps
// operator new for itself, so there nothing is replaced and nothing is counted.
#pragma once

#include <atomic>
#include <new>

#if defined(__SANITIZE_THREAD__)
#define YOX_TEST_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define YOX_TEST_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef YOX_TEST_COUNTS_ALLOCATIONS
#define YOX_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace test_support {

inline constexpr bool counts_allocations = YOX_TEST_COUNTS_ALLOCATIONS;

inline std::atomic<long> allocation_count{0};
// The calling thread's own, so another thread (the mixer's) stays out of a count.
inline thread_local long thread_allocation_count = 0;

inline long get_allocation_count() { return allocation_count.load(std::memory_order_relaxed); }
inline long get_thread_allocation_count() { return thread_allocation_count; }

}  // namespace test_support

#if YOX_TEST_COUNTS_ALLOCATIONS
// The storage comes from the aligned allocator, which stays the library's own, so every
// delete matches its new (and the compiler sees no malloc paired with a delete).
void* operator new(std::size_t size) {
    test_support::allocation_count.fetch_add(1, std::memory_order_relaxed);
    ++test_support::thread_allocation_count;
    return ::operator new (size, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete(void* p) noexcept {
    ::operator delete (p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete (p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
#endif

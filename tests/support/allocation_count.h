// Counts the allocations made through the global operator new, so that steady play can be
// shown to make none. It replaces operator new and delete for the whole executable: include
// it from exactly one source file of a test or benchmark program.
#pragma once

#include <atomic>
#include <new>

namespace test_support {

inline std::atomic<long> allocation_count{0};

inline long get_allocation_count() { return allocation_count.load(std::memory_order_relaxed); }

}  // namespace test_support

// The storage comes from the aligned allocator, which stays the library's own, so every
// delete matches its new (and the compiler sees no malloc paired with a delete).
void* operator new(std::size_t size) {
    test_support::allocation_count.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(size, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete(void* p) noexcept {
    ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}

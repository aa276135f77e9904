// Counts the calls of the global operator new, so a benchmark can show how
// many allocations an operation makes. Include it in exactly one file of a
// benchmark program: it replaces the global operator new and delete.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t Count() {
    return g_allocations.load(std::memory_order_relaxed);
}
}  // namespace allocation_counter

void* operator new(size_t size) {
    allocation_counter::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

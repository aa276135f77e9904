// Counts the heap allocations of the whole program by replacing the global
// operator new, for tests and benchmarks that show a path allocates nothing.
// Include it in exactly one source file of a program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vxt_testing {

inline std::atomic<uint64_t> g_newCalls{0};

// Calls of operator new so far, on every thread.
inline uint64_t NewCalls() {
    return g_newCalls.load(std::memory_order_relaxed);
}

// The calling thread's own calls of operator new and of operator delete
// (with a non-null pointer), for a path that must free what it makes.
inline thread_local uint64_t t_newCalls = 0;
inline thread_local uint64_t t_deleteCalls = 0;
inline uint64_t ThreadNewCalls() {
    return t_newCalls;
}
inline uint64_t ThreadDeleteCalls() {
    return t_deleteCalls;
}

}  // namespace vxt_testing

void* operator new(std::size_t size) {
    vxt_testing::g_newCalls.fetch_add(1, std::memory_order_relaxed);
    ++vxt_testing::t_newCalls;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    if (memory != nullptr) {
        ++vxt_testing::t_deleteCalls;
    }
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}

// Counts the bytes the program holds through operator new, and their peak,
// so a benchmark can show the memory a call needs beside its time. Include
// it in exactly one file of a benchmark program: it replaces the global
// operator new and delete (libraries loaded by the program use them too).
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace heap_counter {

inline std::atomic<int64_t> g_live{0};
inline std::atomic<int64_t> g_peak{0};

inline void Added(void* p) {
    const int64_t now = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                        static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

inline void Removed(void* p) {
    g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}

// Bytes held now; and the most held since the last ResetPeak().
inline int64_t Live() {
    return g_live.load();
}
inline int64_t Peak() {
    return g_peak.load();
}
inline void ResetPeak() {
    g_peak.store(g_live.load());
}

}  // namespace heap_counter

void* operator new(size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    heap_counter::Added(p);
    return p;
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p != nullptr) {
        heap_counter::Added(p);
    }
    return p;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    if (p != nullptr) {
        heap_counter::Removed(p);
        std::free(p);
    }
}
void operator delete[](void* p) noexcept {
    operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
    operator delete(p);
}

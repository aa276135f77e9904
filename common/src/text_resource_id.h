// String-resource numbers passed in place of text pointers.
#pragma once

#include <cstdint>

// Pointer values below 0x10000 carry a resource number instead of an address.
inline bool IsResourceId(const void* text) {
    return reinterpret_cast<uintptr_t>(text) < 0x10000;
}

inline uint32_t ResourceIdOf(const void* text) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
}

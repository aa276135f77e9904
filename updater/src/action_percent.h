// The percentage an action reports after entry i (0-based) of n.
#pragma once

#include <cstddef>
#include <cstdint>

inline int32_t EntryPercent(size_t index, size_t count) {
    return static_cast<int32_t>(100.0 * static_cast<double>(index + 1) /
                                static_cast<double>(count));
}

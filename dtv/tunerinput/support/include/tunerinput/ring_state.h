// What the plug-in's ring stores (CShareBuffer, CShareBuffer64,
// CShareFile64) report of themselves: their header and wrap flag at one
// moment, widened to 64 bits.
#pragma once

#include <cstdint>

struct RingState {
    uint64_t capacity = 0;
    uint64_t readPos = 0;
    uint64_t writePos = 0;
    bool full = false;
    bool runOnce = false;
    friend bool operator==(const RingState&, const RingState&) = default;
};

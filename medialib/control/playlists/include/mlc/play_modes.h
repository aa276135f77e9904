// The play mode bits of the media tree and the tool bar's mode commands.
#pragma once

#include <cstdint>

inline constexpr int32_t kPlayBitSingle = 0x01;
inline constexpr int32_t kPlayBitSingleCycle = 0x02;
inline constexpr int32_t kPlayBitOrder = 0x04;
inline constexpr int32_t kPlayBitRandom = 0x08;
inline constexpr int32_t kPlayBitWrap = 0x10;

inline constexpr uint32_t kCommandPlaySingle = 0x30027;
inline constexpr uint32_t kCommandPlaySingleCycle = 0x30028;
inline constexpr uint32_t kCommandPlayOrder = 0x30029;
inline constexpr uint32_t kCommandPlayWrap = 0x3002A;
inline constexpr uint32_t kCommandPlayRandom = 0x3002B;

constexpr bool IsPlayModeCommand(uint32_t id) {
    return id >= kCommandPlaySingle && id <= kCommandPlayRandom;
}

// The mode after a mode command: one of the four kinds replaces the kind
// and keeps the wrap bit; the wrap command toggles that bit.
constexpr int32_t PlayModeAfterCommand(uint32_t id, int32_t mode) {
    switch (id) {
        case kCommandPlaySingle:
            return (mode & kPlayBitWrap) | kPlayBitSingle;
        case kCommandPlaySingleCycle:
            return (mode & kPlayBitWrap) | kPlayBitSingleCycle;
        case kCommandPlayOrder:
            return (mode & kPlayBitWrap) | kPlayBitOrder;
        case kCommandPlayRandom:
            return (mode & kPlayBitWrap) | kPlayBitRandom;
        case kCommandPlayWrap:
            return mode ^ kPlayBitWrap;
        default:
            return mode;
    }
}

// The kind item the mode menu checks: the first of single, order, random and
// single-cycle that is set (0 for none).
constexpr uint32_t CheckedPlayKindCommand(int32_t mode) {
    if ((mode & kPlayBitSingle) != 0) {
        return kCommandPlaySingle;
    }
    if ((mode & kPlayBitOrder) != 0) {
        return kCommandPlayOrder;
    }
    if ((mode & kPlayBitRandom) != 0) {
        return kCommandPlayRandom;
    }
    if ((mode & kPlayBitSingleCycle) != 0) {
        return kCommandPlaySingleCycle;
    }
    return 0;
}

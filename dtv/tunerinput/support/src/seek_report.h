// The line the 64-bit ring stores write to the debug-output channel after a
// seek by percentage.
#pragma once

#include <cstdint>

#include "tunerinput/ring_state.h"

namespace tunerinput_detail {

// "m_bRunOnce = 1, pos = 50,总大小=…,写入位置=…,读取位置=…\n": the wrap
// flag, the percentage asked for, then the low 32 bits of the capacity, the
// write position and the read position, as signed numbers.
void ReportSeek(const RingState& state, uint32_t percent);

}  // namespace tunerinput_detail

/*
 * Formats a ring's state after a seek into one line and writes it to the platform debug output.
 */
#include "seek_report.h"

#include <cstdio>

#include "platform/debug_output.h"

namespace tunerinput_detail {

void ReportSeek(const RingState& state, uint32_t percent) {
    char line[160];
    // A position of 3,000,000,000 keeps its low 32 bits and prints as -1294967296.
    std::snprintf(line, sizeof line,
                  "m_bRunOnce = %d, pos = %d,总大小=%d,写入位置=%d,读取位置=%d\n",
                  state.runOnce ? 1 : 0, static_cast<int>(percent),
                  static_cast<int32_t>(static_cast<uint32_t>(state.capacity)),
                  static_cast<int32_t>(static_cast<uint32_t>(state.writePos)),
                  static_cast<int32_t>(static_cast<uint32_t>(state.readPos)));
    plat::OutputDebugString(line);
}

}  // namespace tunerinput_detail

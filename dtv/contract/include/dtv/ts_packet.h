// The transport-stream packet as the whole tuner chain reads it (MPEG-2
// transport stream): 188 bytes, sync byte 0x47, a 13-bit PID in bytes 1 and
// 2, the two scrambling bits at the top of byte 3. No other field is read or
// changed anywhere in the chain.
//
//   byte 0      0x47
//   byte 1      bits 4-0: PID bits 12-8
//   byte 2      PID bits 7-0
//   byte 3      bits 7-6: transport-scrambling control (00: clear)
#pragma once

#include <cstddef>
#include <cstdint>

namespace dtv {

inline constexpr size_t kTsPacketSize = 188;
inline constexpr uint8_t kTsSyncByte = 0x47;
// PIDs that a PID table can hold (0 to 8190); the null-packet PID 0x1FFF
// lies outside it and is therefore never accepted.
inline constexpr uint16_t kTsPidTableSize = 8191;
inline constexpr uint16_t kTsNullPid = 0x1FFF;

inline uint16_t TsPid(const uint8_t* packet) {
    return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
}

inline bool TsIsScrambled(const uint8_t* packet) {
    return (packet[3] & 0xC0) != 0;
}

}  // namespace dtv

// The conditional-access exchange with the CA device: the command buffer
// (little-endian tag, length, then the command bytes) that property 0 is
// set with, and the reply read back the same way. The reply's length word
// comes from the driver, so it is never trusted beyond the block it came in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Data length given with every CA property call: 8 + 262,144.
inline constexpr uint32_t kCaPropertyLength = 262'152;
// The block a reply is read into, and the length word preset in it.
inline constexpr uint32_t kCaReplyBlock = 524'296;
inline constexpr uint32_t kCaReplyPreset = 262'144;
// The CA status reply that carries a value.
inline constexpr uint32_t kCaStatusTag = 0x1000;

// The command buffer for `length` bytes: length + 262,152 bytes, zero after
// the command.
std::vector<uint8_t> BuildCaCommand(uint32_t tag, const uint8_t* bytes, uint32_t length);

struct CaReplyBody {
    uint32_t tag = 0;
    std::vector<uint8_t> bytes;
};
// The tag and bytes of a reply block of `blockSize` bytes: the length word
// is cut to what the block holds after its header. Null for a block shorter
// than the header.
std::optional<CaReplyBody> ParseCaReply(const uint8_t* block, uint32_t blockSize);

// The CA status value of a status reply: its four bytes when the tag is
// 0x1000 and the length 4, else none.
std::optional<int32_t> ParseCaStatus(const uint8_t* block, uint32_t blockSize);

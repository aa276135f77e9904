/*
 * Frames CA exchanges as little-endian blocks: a tag word, a length word, then the data. Commands
 * are built with zero padding, and replies are parsed with the driver's length cut to the block.
 */
#include "ca_buffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian whatever the host's byte order.
uint32_t Word(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutWord(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace

std::vector<uint8_t> BuildCaCommand(uint32_t tag, const uint8_t* bytes, uint32_t length) {
    std::vector<uint8_t> block(size_t{length} + kCaPropertyLength, 0);
    PutWord(block.data(), tag);
    PutWord(block.data() + 4, length);
    if (length != 0) {
        std::memcpy(block.data() + 8, bytes, length);
    }
    return block;
}

std::optional<CaReplyBody> ParseCaReply(const uint8_t* block, uint32_t blockSize) {
    if (block == nullptr || blockSize < 8) {
        return std::nullopt;
    }
    CaReplyBody reply;
    reply.tag = Word(block);
    // E.g. a 524,296-byte block with a length word of 600,000 yields 524,288 bytes.
    const uint32_t length = std::min(Word(block + 4), blockSize - 8);
    reply.bytes.assign(block + 8, block + 8 + length);
    return reply;
}

std::optional<int32_t> ParseCaStatus(const uint8_t* block, uint32_t blockSize) {
    // Needs the 12 bytes of header and value; e.g. tag 0x1000, length 4 and value bytes 05 00 00
    // 00 give 5.
    if (block == nullptr || blockSize < 12 || Word(block) != kCaStatusTag || Word(block + 4) != 4) {
        return std::nullopt;
    }
    return static_cast<int32_t>(Word(block + 8));
}

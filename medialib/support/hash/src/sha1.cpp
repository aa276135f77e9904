/*
 * Implements SHA-1 over 64-byte blocks in the same init, update and final order as the MD5 code,
 * but with big-endian words and a byte count instead of a bit count. Sha1Update passes blocks to
 * Transform through FeedBlocks and keeps a partial block in the context's buffer. Sha1Final pads,
 * appends the length in bits and writes 20 bytes to the caller's buffer. Sha1Buffer runs all three
 * calls over a single buffer.
 */
#include "mls/hash/sha1.h"

#include <bit>
#include <cstring>

#include "block_feed.h"

namespace {

uint32_t LoadBig(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void StoreBig(uint32_t value, uint8_t* p) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Eighty rounds in four groups of twenty, each group with its own function and constant. The first
// sixteen rounds use the block's words as loaded, and the rounds after that extend the schedule
// with next.
void Transform(uint32_t state[5], const uint8_t* block) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        w[i] = LoadBig(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // The schedule is kept as a ring of 16 words.
    auto next = [&w](int t) {
        // Slots (t+13)&15, (t+8)&15, (t+2)&15 and t&15 hold words t-3, t-8, t-14 and t-16; at t =
        // 16 these are slots 13, 8, 2 and 0. The result overwrites word t-16, which no later round
        // reads.
        const uint32_t value =
            std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = value;
        return value;
    };
    // Captures a to e by reference and shifts them down one place per round. The f argument is
    // evaluated from b, c and d before the call, so it sees the previous round's values.
    auto round = [&](uint32_t f, uint32_t k, uint32_t x) {
        const uint32_t temp = std::rotl(a, 5) + f + e + k + x;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 16; ++t) {
        round((b & c) | (~b & d), 0x5a827999, w[t]);
    }
    for (int t = 16; t < 20; ++t) {
        round((b & c) | (~b & d), 0x5a827999, next(t));
    }
    for (int t = 20; t < 40; ++t) {
        round(b ^ c ^ d, 0x6ed9eba1, next(t));
    }
    for (int t = 40; t < 60; ++t) {
        // Majority: each bit takes the value held by at least two of b, c and d.
        round((b & c) | (b & d) | (c & d), 0x8f1bbcdc, next(t));
    }
    for (int t = 60; t < 80; ++t) {
        round(b ^ c ^ d, 0xca62c1d6, next(t));
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

void Sha1Init(Sha1Context* context) {
    context->byteCount[0] = context->byteCount[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->state[4] = 0xc3d2e1f0;
}

void Sha1Update(Sha1Context* context, const void* data, size_t length) {
    if (length == 0) {
        return;
    }
    const auto* input = static_cast<const uint8_t*>(data);
    // The count is in bytes here, so the bytes in use are simply its low six bits.
    const size_t used = context->byteCount[0] & 63;
    const uint64_t bytes = (uint64_t{context->byteCount[1]} << 32 | context->byteCount[0]) + length;
    context->byteCount[0] = static_cast<uint32_t>(bytes);
    context->byteCount[1] = static_cast<uint32_t>(bytes >> 32);

    FeedBlocks(context->buffer, used, input, length,
               [context](const uint8_t* block) { Transform(context->state, block); });
}

void Sha1Final(Sha1Context* context, uint8_t* digest) {
    // The byte count is turned into bits only here, for the length field, which is stored high
    // word first.
    const uint64_t bits = (uint64_t{context->byteCount[1]} << 32 | context->byteCount[0]) << 3;
    uint8_t lengthBytes[8];
    StoreBig(static_cast<uint32_t>(bits >> 32), lengthBytes);
    StoreBig(static_cast<uint32_t>(bits), lengthBytes + 4);
    const size_t used = context->byteCount[0] & 63;
    static const uint8_t kPadding[64] = {0x80};
    // Same rule as MD5: pad so the length ends on a block edge. With 55 bytes in use it takes 1
    // pad byte (55 + 1 + 8 = 64); with 56 in use it takes 64 (56 + 64 + 8 = 128).
    Sha1Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Sha1Update(context, lengthBytes, 8);
    // digest must hold 20 bytes.
    for (int i = 0; i < 5; ++i) {
        StoreBig(context->state[i], digest + 4 * i);
    }
}

// One-shot SHA-1 on a local context.
void Sha1Buffer(const void* data, size_t length, uint8_t* digest) {
    Sha1Context context;
    Sha1Init(&context);
    Sha1Update(&context, data, length);
    Sha1Final(&context, digest);
}

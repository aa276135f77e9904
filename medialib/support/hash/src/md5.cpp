/*
 * Implements MD5 over 64-byte blocks, with an optional perturbation of the starting state. Md5Init
 * sets the state and the 64-bit bit count. Md5Update adds to the count, passes blocks to Transform
 * through FeedBlocks and keeps a partial block in the context's buffer. Md5Final appends the
 * padding and length and stores the state as 16 little-endian bytes in the context's digest. The
 * calls must run in that order on one context; with perturbation 0 the tests expect standard MD5.
 */
#include "mls/hash/md5.h"

#include <bit>
#include <cstring>

#include "block_feed.h"

namespace {

// MD5 reads and writes its words least significant byte first, so these helpers are used for both
// the message words and the stored length and digest.
uint32_t LoadLittle(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLittle(uint32_t value, uint8_t* p) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// The four rounds of RFC 1321, one step each.
#define MD5_STEP(f, a, b, c, d, x, s, t) \
    a += f(b, c, d) + (x) + (t);         \
    a = std::rotl(a, s) + b

// A bitwise choose: where x has a 1, the result takes y's bit, otherwise z's.
constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return z ^ (x & (y ^ z));
}
// Where z has a 1, the result takes x's bit, otherwise y's.
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (z & (x ^ y));
}
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

// Compresses one 64-byte block into the four state words. Sixteen little-endian message words pass
// through four rounds of sixteen steps, and each round uses its own function, word order and shift
// amounts.
void Transform(uint32_t state[4], const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = LoadLittle(block + 4 * i);
    }
    // The rounds work on copies, so the state still holds the block's starting values when they
    // are added back at the end.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
    MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
    MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
    MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
    MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
    MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
    MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
    MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
    MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
    MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
    MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
    MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
    MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
    MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
    MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
    MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

    MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
    MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
    MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
    MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
    MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
    MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
    MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
    MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
    MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
    MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
    MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
    MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
    MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
    MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
    MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
    MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

    MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
    MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
    MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
    MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
    MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
    MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
    MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
    MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
    MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
    MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
    MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
    MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
    MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
    MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
    MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
    MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

    MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
    MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
    MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
    MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
    MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
    MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
    MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
    MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
    MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
    MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
    MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
    MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
    MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
    MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
    MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
    MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding the starting state back, rather than replacing it, is what makes each block's result
    // depend on every block before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP

}  // namespace

// Each state word is offset by a different multiple of perturbation, wrapping modulo 2^32. 0
// leaves the standard starting values, and the tests expect 1 to give a different digest for the
// same data.
void Md5Init(Md5Context* context, uint32_t perturbation) {
    context->bitCount[0] = context->bitCount[1] = 0;
    context->state[0] = 0x67452301 + 11 * perturbation;
    context->state[1] = 0xefcdab89 + 71 * perturbation;
    context->state[2] = 0x98badcfe + 37 * perturbation;
    context->state[3] = 0x10325476 + 97 * perturbation;
}

void Md5Update(Md5Context* context, const void* data, size_t length) {
    if (length == 0) {
        return;
    }
    const auto* input = static_cast<const uint8_t*>(data);
    // Bytes already waiting in the buffer, taken from the count before it grows. After 70 bytes
    // the count is 560 bits, and (560 >> 3) & 63 is 6.
    const size_t used = (context->bitCount[0] >> 3) & 63;
    // The count is kept in bits across two 32-bit words; joining them into one 64-bit value lets
    // the addition carry from the low word into the high one.
    const uint64_t bits = (uint64_t{context->bitCount[1]} << 32 | context->bitCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context->bitCount[0] = static_cast<uint32_t>(bits);
    context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

    // FeedBlocks is given the buffer together with the number of bytes already in it. The lambda
    // runs Transform on this context's state for each block FeedBlocks hands it.
    FeedBlocks(context->buffer, used, input, length,
               [context](const uint8_t* block) { Transform(context->state, block); });
}

void Md5Final(Md5Context* context) {
    uint8_t lengthBytes[8];
    // The length is captured before padding, because the Md5Update calls below add the padding's
    // own bits to bitCount.
    StoreLittle(context->bitCount[0], lengthBytes);
    StoreLittle(context->bitCount[1], lengthBytes + 4);
    const size_t used = (context->bitCount[0] >> 3) & 63;
    // One 0x80 byte followed by zeros; the pad length below is never more than 64, so it never
    // reads past this table.
    static const uint8_t kPadding[64] = {0x80};
    // Pads so that the 8 length bytes end exactly on a block edge. With 3 bytes in use it takes 53
    // pad bytes (3 + 53 + 8 = 64); with 60 in use it takes 60 (60 + 60 + 8 = 128).
    Md5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
    Md5Update(context, lengthBytes, 8);
    // The last block has now been transformed, so the state is final; it is stored least
    // significant byte first.
    for (int i = 0; i < 4; ++i) {
        StoreLittle(context->state[i], context->digest + 4 * i);
    }
}

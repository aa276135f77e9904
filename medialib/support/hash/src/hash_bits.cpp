/*
 * Reduces a C string, or a byte buffer with its zero bytes skipped, to a code of up to 32 bits
 * that ignores ASCII case. Both entry points feed characters into an Accumulator one at a time.
 * They then take the top `bits` bits of a multiplied form of its value. A null text or data
 * pointer reads as empty, and empty input yields 0.
 */
#include "mls/hash/hash_bits.h"

namespace {

// Folds characters into a 64-bit accumulator: each one, lower-cased and
// taken as a signed byte, shifted left by 8 bits times its place modulo 7.
class Accumulator {
public:
    void Add(char c) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // The byte is sign-extended, so a byte above 0x7F also sets every bit above its own eight,
        // up to bit 63.
        const auto value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
        m_value ^= value << (8 * m_place);
        // Places run from 0 to 6, so the shift is at most 48 and the eighth character lands at
        // place 0 again.
        m_place = (m_place + 1) % 7;
    }

    uint32_t TopBits(int32_t bits) const {
        if (bits <= 0) {
            return 0;
        }
        // Only the low 32 bits of the accumulator take part, and the product wraps modulo 2^32.
        // For "a" the tests expect 0xf9828f5c at 32 bits and its top half, 0xf982, at 16.
        const uint32_t mixed = static_cast<uint32_t>(m_value) * 1327217884u;
        return bits >= 32 ? mixed : mixed >> (32 - bits);
    }

private:
    uint64_t m_value = 0;
    int m_place = 0;
};

}  // namespace

uint32_t StringHashBits(const char* text, int32_t bits) {
    Accumulator accumulator;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        accumulator.Add(*p);
    }
    return accumulator.TopBits(bits);
}

uint32_t BufferHashBits(const uint8_t* data, size_t length, int32_t bits) {
    Accumulator accumulator;
    for (size_t i = 0; data != nullptr && i < length; ++i) {
        // Zero bytes neither change the value nor advance the place, so {'a', 0, 'B', 0} hashes
        // like "ab".
        if (data[i] != 0) {
            accumulator.Add(static_cast<char>(data[i]));
        }
    }
    return accumulator.TopBits(bits);
}

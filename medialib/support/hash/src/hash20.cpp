/*
 * Holds a 20-byte value that can be built from raw bytes, a Base32 string or another instance, and
 * can be turned back into Base32 text or folded into a 32-bit hash code. Every constructor clears
 * first, so input that is rejected, or that is shorter than 20 bytes, leaves zeros in the bytes it
 * does not fill.
 */
#include "mls/hash/hash20.h"

#include <cstring>

#include "mls/hash/base32.h"

CHash20::CHash20() {
    Clear();
}

// Copies at most kSize bytes: 25 bytes keep the first 20, and 3 bytes fill bytes 0 to 2 and leave
// the rest zero.
CHash20::CHash20(const uint8_t* data, size_t length) {
    Clear();
    if (data != nullptr) {
        std::memcpy(m_bytes, data, length < kSize ? length : kSize);
    }
}

// A null or empty string, or one longer than 32 characters, leaves the value all zero, so a
// 33-character string reads as the cleared value.
CHash20::CHash20(const char* base32) {
    Clear();
    const size_t length = base32 == nullptr ? 0 : std::strlen(base32);
    if (length != 0 && length <= 32) {
        // 32 characters are exactly 160 bits, so the decoder stays inside.
        Base32Decode(base32, static_cast<uint32_t>(length), m_bytes);
    }
}

CHash20::CHash20(const CHash20* other) {
    Clear();
    if (other != nullptr) {
        std::memcpy(m_bytes, other->m_bytes, kSize);
    }
}

// Reads five little-endian words. For an all-zero value, ~0 + 0 + 0 is 0xFFFFFFFF and the right
// side is 0, which gives 0xFFFFFFFF.
uint32_t CHash20::GetHashCode() const {
    uint32_t w[5];
    for (int i = 0; i < 5; ++i) {
        const uint8_t* p = m_bytes + 4 * i;
        w[i] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    return (~w[1] + w[2] + w[0]) ^ (w[4] + w[3]);
}

void CHash20::Clear() {
    std::memset(m_bytes, 0, kSize);
}

std::string CHash20::ToString() const {
    // 20 bytes encode to 32 characters plus the terminator.
    char text[33];
    Base32Encode(m_bytes, kSize, text);
    return text;
}

// CHash20: a 20-byte digest value, as torrent info hashes are kept, with an
// order, a hash code and a base32 text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CHash20 {
public:
    static constexpr size_t kSize = 20;

    CHash20();  // all zeros
    // The first `length` bytes, at most 20; the rest zero.
    CHash20(const uint8_t* data, size_t length);
    // A base32 text of at most 32 characters; a longer or null text gives
    // all zeros.
    explicit CHash20(const char* base32);
    // A copy of `other`; null gives all zeros.
    explicit CHash20(const CHash20* other);

    // Unsigned byte-by-byte order from the first byte.
    friend auto operator<=>(const CHash20& a, const CHash20& b) = default;

    // (~w1 + w2 + w0) ^ (w4 + w3) over the five little-endian 32-bit words.
    uint32_t GetHashCode() const;
    void Clear();
    static constexpr size_t Size() { return kSize; }
    const uint8_t* Data() const { return m_bytes; }
    // The 32-character base32 text.
    std::string ToString() const;

private:
    uint8_t m_bytes[kSize];
};

#include "mlsv/music/gzip_mem_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kMagic0 = 0x1F;
constexpr uint8_t kMagic1 = 0x8B;
constexpr uint8_t kMethodDeflate = 8;
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagsReserved = 0xE0;
// Time, extra flags and system after the flag byte.
constexpr size_t kFixedSkip = 6;
// Output asked of the inflater per call: small enough that the check value
// is computed while the bytes are still in the cache.
constexpr size_t kOutputStep = 256 * 1024;
// Deflate cannot expand beyond about 1032 to 1: a larger stored length is
// no size hint.
constexpr size_t kMaxRatio = 1032;

uint32_t ReadLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

CGzipMemReader::CGzipMemReader(const void* data, size_t size, size_t maxOutput)
    : m_pOutput(m_InlineBuffer),
      m_pInput(static_cast<const uint8_t*>(data)),
      m_nInputSize(data != nullptr ? size : 0),
      m_nMaxOutput(maxOutput) {}

CGzipMemReader::~CGzipMemReader() {
    if (m_bStreamReady) {
        inflateEnd(&m_Stream);
    }
    if (m_pOutput != m_InlineBuffer) {
        std::free(m_pOutput);
    }
}

bool CGzipMemReader::Reserve(size_t extra) {
    if (extra > m_nMaxOutput - m_nLength) {
        return false;
    }
    if (extra <= m_nCapacity - m_nLength) {
        return true;
    }
    const size_t needed = m_nLength + extra;
    // Geometric growth, to the next multiple of 1024 above what is needed.
    size_t capacity = std::max(needed, m_nCapacity + m_nCapacity / 2);
    capacity = (capacity / 1024 + 1) * 1024;
    char* grown = static_cast<char*>(std::malloc(capacity + 1));
    if (grown == nullptr) {
        return false;
    }
    std::memcpy(grown, m_pOutput, m_nLength);
    grown[m_nLength] = 0;  // the zero after the output; the rest is written before it is read
    if (m_pOutput != m_InlineBuffer) {
        std::free(m_pOutput);
    }
    m_pOutput = grown;
    m_nCapacity = capacity;
    return true;
}

bool CGzipMemReader::Append(const uint8_t* bytes, size_t count) {
    if (!Reserve(count)) {
        m_bOverLimit = true;
        return false;
    }
    std::memcpy(m_pOutput + m_nLength, bytes, count);
    m_nLength += count;
    m_pOutput[m_nLength] = 0;
    return true;
}

bool CGzipMemReader::ReadHeader() {
    const uint8_t* p = m_pInput + m_nInputPos;
    const size_t left = Remaining();
    size_t at = 0;
    auto need = [&](size_t count) { return count <= left - at; };
    if (!need(4) || p[0] != kMagic0 || p[1] != kMagic1 || p[2] != kMethodDeflate ||
        (p[3] & kFlagsReserved) != 0) {
        return false;
    }
    const uint8_t flags = p[3];
    at = 4;
    if (!need(kFixedSkip)) {
        return false;
    }
    at += kFixedSkip;
    if ((flags & kFlagExtra) != 0) {
        if (!need(2)) {
            return false;
        }
        const size_t extra = p[at] | static_cast<size_t>(p[at + 1]) << 8;
        at += 2;
        if (!need(extra)) {
            return false;
        }
        at += extra;
    }
    for (const uint8_t text : {kFlagName, kFlagComment}) {
        if ((flags & text) != 0) {
            const void* zero = std::memchr(p + at, 0, left - at);
            if (zero == nullptr) {
                return false;
            }
            at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) + 1;
        }
    }
    if ((flags & kFlagHeaderCrc) != 0) {
        if (!need(2)) {
            return false;
        }
        at += 2;
    }
    m_nInputPos += at;
    return true;
}

// Inflates one member from the input position through its trailer; false
// when the reading has to end (error, cut input or the output bound).
bool CGzipMemReader::InflateMember() {
    m_nCrc = crc32(0L, Z_NULL, 0);
    while (true) {
        const size_t want = std::min(kInputChunk, m_nMaxOutput - m_nLength);
        if (want == 0 || !Reserve(want)) {
            m_bOverLimit = true;
            return false;
        }
        const size_t room =
            std::min({m_nCapacity - m_nLength, m_nMaxOutput - m_nLength, kOutputStep});
        const size_t input = std::min(Remaining(), kInputChunk);
        m_Stream.next_in = const_cast<Bytef*>(m_pInput + m_nInputPos);
        m_Stream.avail_in = static_cast<uInt>(input);
        auto* out = reinterpret_cast<Bytef*>(m_pOutput + m_nLength);
        m_Stream.next_out = out;
        m_Stream.avail_out = static_cast<uInt>(std::min<size_t>(room, 1u << 30));
        const int status = inflate(&m_Stream, Z_NO_FLUSH);
        const size_t produced = static_cast<size_t>(m_Stream.next_out - out);
        m_nInputPos += input - m_Stream.avail_in;
        m_nCrc = crc32(m_nCrc, out, static_cast<uInt>(produced));
        m_nLength += produced;
        m_pOutput[m_nLength] = 0;
        if (status == Z_STREAM_END) {
            break;
        }
        if (status == Z_BUF_ERROR && Remaining() == 0) {
            m_nError = Z_DATA_ERROR;  // the stream is cut
            m_bEndOfInput = true;
            return false;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            m_nError = status;
            return false;
        }
    }
    if (Remaining() < 8) {
        m_nError = Z_DATA_ERROR;
        m_bEndOfInput = true;
        return false;
    }
    const uint32_t stored = ReadLe32(m_pInput + m_nInputPos);
    m_nInputPos += 8;  // the check value, then the length, which is not compared
    if (stored != static_cast<uint32_t>(m_nCrc)) {
        m_nError = Z_DATA_ERROR;
        return false;
    }
    return true;
}

void CGzipMemReader::Read() {
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    if (m_nInputSize == 0) {
        m_bEndOfInput = true;
        return;
    }
    if (m_nInputSize < 2 || m_pInput[0] != kMagic0 || m_pInput[1] != kMagic1) {
        m_bTransparent = true;
        Append(m_pInput, m_nInputSize);
        m_nInputPos = m_nInputSize;
        m_bEndOfInput = true;
        return;
    }
    if (inflateInit2(&m_Stream, -MAX_WBITS) != Z_OK) {
        m_nError = Z_MEM_ERROR;
        return;
    }
    m_bStreamReady = true;
    // The last member's stored length (modulo 2^32) sizes the output once
    // when it is plausible; the bytes do not depend on it.
    if (m_nInputSize >= 18) {
        const size_t hint = ReadLe32(m_pInput + m_nInputSize - 4);
        if (hint <= m_nInputSize * kMaxRatio && hint <= m_nMaxOutput) {
            Reserve(hint);
        }
    }
    if (!ReadHeader()) {
        m_nError = Z_DATA_ERROR;
        return;
    }
    while (InflateMember()) {
        if (Remaining() == 0) {
            m_bEndOfInput = true;
            return;
        }
        const uint8_t* next = m_pInput + m_nInputPos;
        if (Remaining() >= 2 && next[0] == kMagic0 && next[1] == kMagic1) {
            if (!ReadHeader()) {
                m_nError = Z_DATA_ERROR;
                return;
            }
            inflateReset(&m_Stream);
            continue;
        }
        // Trailing bytes that are no member are kept as they stand.
        Append(next, Remaining());
        m_nInputPos = m_nInputSize;
        m_bEndOfInput = true;
        return;
    }
}

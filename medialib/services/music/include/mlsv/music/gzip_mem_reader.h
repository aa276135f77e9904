// CGzipMemReader: unpacks a gzip file held in memory (the music catalogue
// arrives as one) with zlib's raw inflate.
//
// Reading never fails loudly: the output keeps every byte produced before a
// damaged header, a bad CRC or a cut stream. Input that does not start with
// the gzip magic is taken as it stands (transparent). Several members are
// unpacked one after another; bytes after the last member that are not a
// member are appended unchanged. The output is always followed by one zero
// byte, so a text can be read from it directly.
//
// The last member's stored length sizes the output at the start when it is
// plausible; otherwise the output grows geometrically.
//
// The output is bounded: past `maxOutput` bytes the reading stops and
// IsOverLimit() answers true (the catalogue treats that as a failed download).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <limits>

class CGzipMemReader {
public:
    // Bytes of the first output buffer, which lives inside the object.
    static constexpr size_t kInlineBytes = 1024;
    // Input handed to the inflater per step.
    static constexpr size_t kInputChunk = 4096;

    CGzipMemReader(const void* data, size_t size,
                   size_t maxOutput = std::numeric_limits<size_t>::max() - 2 * kInputChunk);
    ~CGzipMemReader();
    CGzipMemReader(const CGzipMemReader&) = delete;
    CGzipMemReader& operator=(const CGzipMemReader&) = delete;

    // Unpacks the whole input (once; later calls do nothing).
    void Read();

    // The output, followed by a zero byte.
    const char* GetData() const { return m_pOutput; }
    size_t GetLength() const { return m_nLength; }
    bool IsTransparent() const { return m_bTransparent; }
    // A damaged header, stream or check value ended the reading early.
    bool HasError() const { return m_nError != Z_OK; }
    bool IsOverLimit() const { return m_bOverLimit; }

private:
    // Reads a member header at the input position; false (the position
    // unchanged) when the bytes there are not a complete, valid header.
    bool ReadHeader();
    bool InflateMember();
    // Makes room for at least `extra` more bytes (plus the zero byte).
    bool Reserve(size_t extra);
    bool Append(const uint8_t* bytes, size_t count);
    size_t Remaining() const { return m_nInputSize - m_nInputPos; }

    char* m_pOutput;
    size_t m_nLength = 0;
    char m_InlineBuffer[kInlineBytes + 1] = {};
    size_t m_nCapacity = kInlineBytes;
    z_stream m_Stream{};
    bool m_bStreamReady = false;
    int m_nError = Z_OK;
    uLong m_nCrc = 0;
    bool m_bEndOfInput = false;
    bool m_bTransparent = false;
    bool m_bOverLimit = false;
    bool m_bDone = false;
    const uint8_t* m_pInput;
    size_t m_nInputPos = 0;
    size_t m_nInputSize;
    size_t m_nMaxOutput;
};

// The byte streams the property archive is stored through: little-endian
// fixed-width numbers, length-prefixed UTF-16LE texts and counted byte
// arrays (docs/architecture.md, "File formats"), over memory or a
// file read and written through a 4,096-byte buffer.
//
// A reader checks every length against the bytes left before it allocates,
// so a damaged or hostile input ends in an error, never in a huge
// allocation; after the first error every read fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_handle.h"

namespace tunerinput_detail {

enum class ArchiveError {
    None,
    EndOfData,   // the data ends before a value does
    ReadFailed,  // the file could not be read
};

class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const uint8_t> bytes);
    // Reads `size` bytes of an open file from its current position.
    ArchiveReader(plat::fs::FileHandle file, uint64_t size);

    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    // A unit count, then the units.
    bool ReadText(plat::WString& text);
    // A byte count, then the bytes.
    bool ReadByteArray(std::vector<uint8_t>& bytes);

    ArchiveError Error() const { return error_; }

private:
    bool ReadRaw(void* dst, size_t n);
    bool Fill();

    std::span<const uint8_t> memory_;
    plat::fs::FileHandle file_ = plat::fs::kInvalidFileHandle;
    uint64_t left_ = 0;  // bytes not yet taken, buffered ones included
    std::vector<uint8_t> buffer_;
    size_t bufferPos_ = 0;
    ArchiveError error_ = ArchiveError::None;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(std::vector<uint8_t>& out);
    explicit ArchiveWriter(plat::fs::FileHandle file);

    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value);
    void WriteText(plat::WStringView text);
    void WriteByteArray(std::span<const uint8_t> bytes);

    // Writes out what is buffered; false when any write failed.
    bool Flush();

private:
    void WriteRaw(const void* src, size_t n);

    std::vector<uint8_t>* memory_ = nullptr;
    plat::fs::FileHandle file_ = plat::fs::kInvalidFileHandle;
    std::vector<uint8_t> buffer_;
    bool failed_ = false;
};

}  // namespace tunerinput_detail

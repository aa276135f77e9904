/*
 * Implements the property archive's reader and writer over either a memory span or an open file.
 * The reader counts the bytes not yet taken in left_ in both modes, and every typed read goes
 * through ReadRaw, which checks the sticky error and the remaining length first. The writer
 * appends straight to the vector in memory mode. In file mode it gathers up to 4,096 bytes and
 * writes them when the buffer is full or on Flush, so the caller must call Flush to write out the
 * last partial buffer.
 */
#include "archive_stream.h"

#include <algorithm>
#include <cstring>

namespace tunerinput_detail {
namespace {

constexpr size_t kFileBufferBytes = 4096;

}  // namespace

ArchiveReader::ArchiveReader(std::span<const uint8_t> bytes)
    : memory_(bytes), left_(bytes.size()) {}

ArchiveReader::ArchiveReader(plat::fs::FileHandle file, uint64_t size) : file_(file), left_(size) {
    buffer_.reserve(kFileBufferBytes);
}

bool ArchiveReader::Fill() {
    // The refill never asks for more than is left. For example, with left_ at 10,000 the reads are
    // 4,096, 4,096 and then 1,808.
    buffer_.resize(static_cast<size_t>(std::min<uint64_t>(kFileBufferBytes, left_)));
    bufferPos_ = 0;
    // A short read sets the same error as a failed one, and it stays set.
    const auto got = plat::fs::ReadFileHandle(file_, buffer_.data(), buffer_.size());
    if (!got || *got != buffer_.size()) {
        // A file that shrank under the reader counts as unreadable too.
        error_ = ArchiveError::ReadFailed;
        return false;
    }
    return true;
}

bool ArchiveReader::ReadRaw(void* dst, size_t n) {
    // Once any error is set, every later read fails without touching the data.
    if (error_ != ArchiveError::None) {
        return false;
    }
    // A value longer than what is left fails before anything is copied, and left_ is unchanged.
    if (n > left_) {
        error_ = ArchiveError::EndOfData;
        return false;
    }
    auto* out = static_cast<uint8_t*>(dst);
    if (file_ == plat::fs::kInvalidFileHandle) {
        // In memory mode the read offset is derived from what is left. For example, a 100-byte
        // span with 40 bytes left reads from offset 60.
        const size_t at = memory_.size() - static_cast<size_t>(left_);
        std::copy_n(memory_.data() + at, n, out);
        left_ -= n;
        return true;
    }
    while (n > 0) {
        // The buffer starts empty with bufferPos_ at 0, so the first read in file mode triggers
        // the first Fill.
        if (bufferPos_ == buffer_.size() && !Fill()) {
            return false;
        }
        const size_t take = std::min(n, buffer_.size() - bufferPos_);
        std::copy_n(buffer_.data() + bufferPos_, take, out);
        bufferPos_ += take;
        left_ -= take;
        out += take;
        n -= take;
    }
    return true;
}

bool ArchiveReader::ReadU8(uint8_t& value) {
    return ReadRaw(&value, 1);
}

bool ArchiveReader::ReadU16(uint16_t& value) {
    uint8_t b[2];
    if (!ReadRaw(b, sizeof b)) {
        return false;
    }
    // Little-endian order: the first byte is the low one.
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ArchiveReader::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (!ReadRaw(b, sizeof b)) {
        return false;
    }
    value =
        uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
}

bool ArchiveReader::ReadI32(int32_t& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) {
        return false;
    }
    // The bits are kept as they are, so 0xFFFFFFFF reads as -1.
    value = static_cast<int32_t>(raw);
    return true;
}

bool ArchiveReader::ReadText(plat::WString& text) {
    uint32_t units = 0;
    if (!ReadU32(units)) {
        return false;
    }
    // The 64-bit product keeps a count near 2^32 from wrapping, and the check comes before resize,
    // so a bad count never allocates.
    if (uint64_t{units} * 2 > left_) {
        error_ = ArchiveError::EndOfData;
        return false;
    }
    text.resize(units);
    for (char16_t& unit : text) {
        uint16_t value = 0;
        if (!ReadU16(value)) {
            return false;
        }
        unit = static_cast<char16_t>(value);
    }
    return true;
}

bool ArchiveReader::ReadByteArray(std::vector<uint8_t>& bytes) {
    uint32_t count = 0;
    if (!ReadU32(count)) {
        return false;
    }
    // The count is checked against the bytes left before the resize for the same reason as in
    // ReadText.
    if (count > left_) {
        error_ = ArchiveError::EndOfData;
        return false;
    }
    bytes.resize(count);
    return ReadRaw(bytes.data(), count);
}

ArchiveWriter::ArchiveWriter(std::vector<uint8_t>& out) : memory_(&out) {}

ArchiveWriter::ArchiveWriter(plat::fs::FileHandle file) : file_(file) {
    buffer_.reserve(kFileBufferBytes);
}

void ArchiveWriter::WriteRaw(const void* src, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(src);
    if (memory_ != nullptr) {
        // Memory mode is unbuffered, so Flush has nothing to write here.
        memory_->insert(memory_->end(), bytes, bytes + n);
        return;
    }
    while (n > 0) {
        // A full buffer is written out first. If that write has failed, the rest of this value and
        // every later one is dropped, because the buffer stays full.
        if (buffer_.size() == kFileBufferBytes && !Flush()) {
            return;
        }
        const size_t take = std::min(n, kFileBufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
    }
}

void ArchiveWriter::WriteU8(uint8_t value) {
    WriteRaw(&value, 1);
}

void ArchiveWriter::WriteU16(uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    WriteRaw(b, sizeof b);
}

void ArchiveWriter::WriteU32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    WriteRaw(b, sizeof b);
}

void ArchiveWriter::WriteI32(int32_t value) {
    WriteU32(static_cast<uint32_t>(value));
}

void ArchiveWriter::WriteText(plat::WStringView text) {
    // The prefix is the count of UTF-16 units, not bytes, which is what ReadText expects.
    WriteU32(static_cast<uint32_t>(text.size()));
    for (const char16_t unit : text) {
        WriteU16(static_cast<uint16_t>(unit));
    }
}

void ArchiveWriter::WriteByteArray(std::span<const uint8_t> bytes) {
    WriteU32(static_cast<uint32_t>(bytes.size()));
    WriteRaw(bytes.data(), bytes.size());
}

bool ArchiveWriter::Flush() {
    // Memory mode always succeeds. After a failed write, false is returned with no further write
    // attempted.
    if (memory_ != nullptr || failed_) {
        return !failed_;
    }
    if (!buffer_.empty()) {
        const auto written = plat::fs::WriteFileHandle(file_, buffer_.data(), buffer_.size());
        // A short write counts as a failure. The buffer is emptied either way.
        failed_ = written != buffer_.size();
        buffer_.clear();
    }
    return !failed_;
}

}  // namespace tunerinput_detail

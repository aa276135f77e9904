// CFile, CMemFile, CArchive and CArchiveStream.
#include "platform/framework/fw_file.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace plat::fw {

// Closes the stream on destruction, so an object that goes out of scope never leaves its file
// open.
CFile::~CFile() {
    Close();
}

// Any open stream is closed first, so a failed Open leaves the object closed rather than still on
// the old file.
BOOL CFile::Open(LPCWSTR path, UINT flags) {
    Close();
    if (path == nullptr) {
        return FALSE;
    }
    // The low two bits pick the access, and values other than modeWrite and modeReadWrite open
    // with "rb". modeWrite|modeCreate gives "wb" and modeReadWrite|modeCreate gives "w+b". Write
    // access without modeCreate, or with modeNoTruncate, uses "r+b", which keeps the existing
    // contents and fails if the file is missing.
    const UINT access = flags & 3;
    const char* mode = "rb";
    if (access == modeWrite || access == modeReadWrite) {
        if ((flags & modeCreate) != 0 && (flags & modeNoTruncate) == 0) {
            mode = access == modeWrite ? "wb" : "w+b";
        } else {
            mode = "r+b";
        }
    }
    file_ = fs::Open(WStringView(path), mode);
    // With modeCreate|modeNoTruncate, a missing file makes the first attempt fail, so the file is
    // then created empty with "w+b". Without modeCreate, a missing file stays a failure.
    if (file_ == nullptr && (flags & modeCreate) != 0 && (flags & modeNoTruncate) != 0) {
        file_ = fs::Open(WStringView(path), "w+b");
    }
    return file_ != nullptr ? TRUE : FALSE;
}

void CFile::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

UINT CFile::Read(void* buffer, UINT count) {
    if (file_ == nullptr || buffer == nullptr) {
        return 0;
    }
    // Returns the count actually read, which is short at end of file or on error; no error flag is
    // kept.
    return static_cast<UINT>(std::fread(buffer, 1, count, file_));
}

BOOL CFile::Write(const void* data, UINT count) {
    if (file_ == nullptr || (data == nullptr && count > 0)) {
        return FALSE;
    }
    // A partial write counts as failure; a zero-byte write succeeds.
    return std::fwrite(data, 1, count, file_) == count ? TRUE : FALSE;
}

// Returns the new absolute position, or -1 when no file is open, when from is above end, or when
// the seek fails.
int64_t CFile::Seek(int64_t offset, UINT from) {
    if (file_ == nullptr || from > end) {
        return -1;
    }
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    if (fseeko(file_, offset, whence) != 0) {
        return -1;
    }
    return ftello(file_);
}

uint64_t CFile::GetLength() const {
    if (file_ == nullptr) {
        return 0;
    }
    // Finds the length by seeking to the end and back, so the current position is restored
    // afterwards even though the stream is moved meanwhile.
    const off_t at = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const off_t length = ftello(file_);
    fseeko(file_, at, SEEK_SET);
    return length < 0 ? 0 : static_cast<uint64_t>(length);
}

uint64_t CFile::GetPosition() const {
    const off_t at = file_ != nullptr ? ftello(file_) : 0;
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

// Wraps caller-owned bytes without copying, so the caller must keep them alive until Close or the
// next Attach. A null pointer gives an empty file.
void CMemFile::Attach(const BYTE* data, UINT size) {
    Close();
    attached_ = data;
    attachedSize_ = data != nullptr ? size : 0;
}

// Drops both the attached view and the owned buffer and rewinds, so the next Write starts a fresh
// owned buffer.
void CMemFile::Close() {
    attached_ = nullptr;
    attachedSize_ = 0;
    own_.clear();
    position_ = 0;
}

uint64_t CMemFile::GetLength() const {
    return attached_ != nullptr ? attachedSize_ : own_.size();
}

UINT CMemFile::Read(void* buffer, UINT count) {
    const uint64_t length = GetLength();
    // A position at or past the end, which Seek allows, reads nothing.
    if (buffer == nullptr || position_ >= length) {
        return 0;
    }
    // Clamps to what remains: with length 10, position 7 and count 8, n is 3.
    const auto n = static_cast<UINT>(std::min<uint64_t>(count, length - position_));
    const BYTE* data = attached_ != nullptr ? attached_ : own_.data();
    std::memcpy(buffer, data + position_, n);
    position_ += n;
    return n;
}

BOOL CMemFile::Write(const void* data, UINT count) {
    if (attached_ != nullptr || (data == nullptr && count > 0)) {
        return FALSE;  // attached bytes are read-only here
    }
    // Growing the owned buffer lets a write extend the file. For example, writing 6 bytes at
    // position 4 into a 5-byte buffer resizes it to 10.
    if (position_ + count > own_.size()) {
        own_.resize(static_cast<size_t>(position_ + count));
    }
    std::memcpy(own_.data() + position_, data, count);
    position_ += count;
    return TRUE;
}

int64_t CMemFile::Seek(int64_t offset, UINT from) {
    const auto length = static_cast<int64_t>(GetLength());
    // Example: with length 10, origin end and offset -3, base is 10 and the position becomes 7. A
    // target below zero returns -1 and leaves the position as it was.
    const int64_t base = from == begin     ? 0
                         : from == current ? static_cast<int64_t>(position_)
                                           : length;
    if (from > end || base + offset < 0) {
        return -1;
    }
    position_ = static_cast<uint64_t>(base + offset);
    return static_cast<int64_t>(position_);
}

// The buffer is at least 16 bytes whatever size is asked for, and the archive only points at the
// file.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : file_(file), mode_(mode), buffer_(static_cast<size_t>(std::max(bufferSize, 16))) {}

// Only a load-mode archive reads. Bytes come from the internal buffer, which is refilled from the
// file whenever it is used up; with a 16-byte buffer, a 40-byte request refills three times. Fewer
// than count bytes come back only when the file yields nothing more.
UINT CArchive::Read(void* out, UINT count) {
    if (file_ == nullptr || mode_ != load || out == nullptr) {
        return 0;
    }
    auto* to = static_cast<BYTE*>(out);
    UINT done = 0;
    while (done < count) {
        if (at_ == filled_) {
            filled_ = file_->Read(buffer_.data(), static_cast<UINT>(buffer_.size()));
            at_ = 0;
            if (filled_ == 0) {
                break;
            }
        }
        const size_t n = std::min<size_t>(count - done, filled_ - at_);
        std::memcpy(to + done, buffer_.data() + at_, n);
        at_ += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

// Assembles a value from little-endian bytes, so {0x34, 0x12} becomes the WORD 0x1234. Bytes that
// a short read did not supply stay zero.
template <typename T>
static void ReadValue(CArchive& ar, T& v) {
    v = 0;
    BYTE bytes[sizeof(T)] = {};
    ar.Read(bytes, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) {
        v = static_cast<T>(v | (static_cast<T>(bytes[i]) << (8 * i)));
    }
}

CArchive& CArchive::operator>>(BYTE& v) {
    ReadValue(*this, v);
    return *this;
}
CArchive& CArchive::operator>>(WORD& v) {
    ReadValue(*this, v);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v) {
    ReadValue(*this, v);
    return *this;
}
// Reads the unsigned 32-bit pattern and reinterprets it, so 0xFFFFFFFF gives -1.
CArchive& CArchive::operator>>(LONG& v) {
    DWORD u = 0;
    ReadValue(*this, u);
    v = static_cast<LONG>(u);
    return *this;
}

// position_ counts only the bytes delivered. A short read returns S_FALSE, and the count is still
// reported through read.
HResult CArchiveStream::Read(void* out, uint32_t bytes, uint32_t* read) {
    if (out == nullptr && bytes > 0) {
        return E_POINTER;
    }
    const UINT n = archive_ != nullptr ? archive_->Read(out, bytes) : 0;
    position_ += n;
    if (read != nullptr) {
        *read = n;
    }
    return n == bytes ? S_OK : S_FALSE;
}

HResult CArchiveStream::Write(const void*, uint32_t, uint32_t*) {
    return com::STG_E_INVALIDFUNCTION;
}

HResult CArchiveStream::Seek(int64_t move, uint32_t origin, uint64_t* position) {
    // Forward-only: staying put (asking where it is) succeeds.
    if (!(move == 0 && origin == com::STREAM_SEEK_CUR)) {
        return com::STG_E_INVALIDFUNCTION;
    }
    if (position != nullptr) {
        *position = position_;
    }
    return S_OK;
}

HResult CArchiveStream::SetSize(uint64_t) {
    return com::STG_E_INVALIDFUNCTION;
}

// cbSize is the length of the whole underlying file, not what remains past the archive's position.
// Other fields are left as the caller set them.
HResult CArchiveStream::Stat(com::STATSTG* stat, uint32_t) {
    if (stat == nullptr) {
        return E_POINTER;
    }
    stat->cbSize = archive_ != nullptr && archive_->GetFile() != nullptr
                       ? archive_->GetFile()->GetLength()
                       : 0;
    return S_OK;
}

}  // namespace plat::fw

// Files and archives of the framework: `CFile` over a file (sharing flags
// are accepted, not enforced), `CMemFile` over bytes in memory, `CArchive`
// reading through a buffer, and `CArchiveStream`, a read-only stream over an
// archive (what OleLoadPicture reads pictures from).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/stream.h"
#include "platform/framework/fw_types.h"

namespace plat::fw {

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE when the file cannot be opened in that mode.
    virtual BOOL Open(LPCWSTR path, UINT flags);
    virtual void Close();
    // Bytes read (fewer at the end; 0 on errors).
    virtual UINT Read(void* buffer, UINT count);
    virtual BOOL Write(const void* data, UINT count);
    // The new position; -1 for a bad origin or a position before the start.
    virtual int64_t Seek(int64_t offset, UINT from);
    virtual uint64_t GetLength() const;
    virtual uint64_t GetPosition() const;
    BOOL IsOpen() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
};

// A file over bytes in memory: attached (read, never freed) or its own
// growing buffer.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    CMemFile(const BYTE* data, UINT size) { Attach(data, size); }
    void Attach(const BYTE* data, UINT size);
    BOOL Open(LPCWSTR, UINT) override { return FALSE; }
    void Close() override;
    UINT Read(void* buffer, UINT count) override;
    BOOL Write(const void* data, UINT count) override;
    int64_t Seek(int64_t offset, UINT from) override;
    uint64_t GetLength() const override;
    uint64_t GetPosition() const override { return position_; }

private:
    const BYTE* attached_ = nullptr;
    size_t attachedSize_ = 0;
    std::vector<BYTE> own_;
    uint64_t position_ = 0;
};

// Reading a file through a buffer (load mode; storing is not modelled).
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive() = default;

    UINT Read(void* buffer, UINT count);
    BOOL IsLoading() const { return mode_ == load; }
    CFile* GetFile() const { return file_; }
    // Reads fixed-width values; a short read leaves the rest zero.
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(LONG& v);

private:
    CFile* file_;
    UINT mode_;
    std::vector<BYTE> buffer_;
    size_t at_ = 0;
    size_t filled_ = 0;
};

// A read-only stream over an archive: Read and Stat (the file's length);
// Seek only to where it is (archives read forward).
class CArchiveStream : public com::ComObject<com::IStream> {
public:
    explicit CArchiveStream(CArchive* archive) : archive_(archive) {}
    HResult Read(void* out, uint32_t bytes, uint32_t* read) override;
    HResult Write(const void*, uint32_t, uint32_t*) override;
    HResult Seek(int64_t move, uint32_t origin, uint64_t* position) override;
    HResult SetSize(uint64_t) override;
    HResult Stat(com::STATSTG* stat, uint32_t flags) override;
    HResult Commit(uint32_t) override { return S_OK; }

private:
    CArchive* archive_;
    uint64_t position_ = 0;
};

}  // namespace plat::fw

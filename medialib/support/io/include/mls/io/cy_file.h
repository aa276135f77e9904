// CCyFile: one file opened by handle, with narrow names in the ANSI code page
// (Windows-form or Linux paths). A name without a folder separator is taken
// relative to the object's base folder, by default the folder of the running
// executable. The readers of media headers and torrents use it to check that
// a file exists, open it and read it whole into a zero-terminated buffer that
// the object owns; it also writes, seeks and works on folders.
//
// Results are BOOL, null or 0 on failure; nothing is logged. One object is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_handle.h"
#include "platform/win_types.h"

class CCyFile {
public:
    // A null or empty base folder means the executable's folder.
    explicit CCyFile(const char* baseFolder = nullptr);
    // Closes the file and frees the buffer.
    virtual ~CCyFile();
    CCyFile(const CCyFile&) = delete;
    CCyFile& operator=(const CCyFile&) = delete;

    // TRUE when the resolved name exists and is not a folder (a symbolic
    // link counts as a file and is not followed).
    BOOL Exists(const char* name) const;
    // Opens an existing file for reading, or for reading and writing (then
    // created when missing). Closes any open file first.
    BOOL Open(const char* name, BOOL forWriting = FALSE);
    void Close();
    BOOL IsOpen() const;
    const std::string& GetPath() const { return m_path; }

    // The low 32 bits of the size (ReadToBuffer and ReadAt judge on the
    // whole 64-bit size).
    uint32_t GetSize() const;
    // Origin below 0: from the start; 0: from the position; above 0: from
    // the end.
    BOOL Seek(int32_t offset, int32_t origin);
    // The position, or -1 when no file is open.
    int64_t Tell() const;
    // Ends the file at `length` from the start (a negative length: at the
    // position).
    BOOL SetLength(int32_t length);

    // Reads `count` bytes at `offset` (0, or more than remain: the rest of
    // the file) into a new buffer with a zero after them, which replaces the
    // old one. Null, keeping the old buffer, when the offset is not below the
    // size, the rest does not fit a 32-bit length, or the read fails.
    char* ReadToBuffer(uint32_t count, uint32_t offset);
    uint32_t GetBufferLength() const { return m_bufferLength; }
    void FreeBuffer();

    // Reads at most the bytes remaining after `offset`; the number read, 0
    // on any failure.
    uint32_t ReadAt(void* buffer, uint32_t size, uint32_t offset);
    // Writes all bytes at `offset`, extending a shorter file first; the
    // range is locked while it is written.
    BOOL WriteAt(const void* data, uint32_t size, uint32_t offset);
    // Writes at the end of the file.
    BOOL Append(const void* data, uint32_t size);

    // Moves `oldName` (null: the open file, which is closed first) to
    // `newName`; fails when `newName` exists.
    BOOL Move(const char* newName, const char* oldName = nullptr);
    // Deletes a file; null deletes the open file after closing it. A name
    // with '*' or '?' is a pattern in the base folder: every match is
    // deleted and the result is FALSE.
    BOOL Delete(const char* name = nullptr);

    // TRUE when the path is a folder.
    BOOL IsDirectory(const char* path) const;
    // Creates a folder and any missing parents; FALSE when it existed.
    BOOL CreateFolderTree(const char* path);
    // Removes a folder and everything in it. Links inside are removed as
    // files: what they point to is never touched.
    BOOL DeleteFolderTree(const char* path);

private:
    std::string Resolve(const char* name) const;
    BOOL WriteAtOffset(const void* data, uint32_t size, uint64_t offset);

    std::string m_baseFolder;  // without a trailing separator
    std::string m_path;        // full path of the open file, empty when none
    plat::fs::FileHandle m_handle = plat::fs::kInvalidFileHandle;
    char* m_buffer = nullptr;  // the last ReadToBuffer result, owned
    uint32_t m_bufferLength = 0;
};

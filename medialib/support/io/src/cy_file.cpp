/*
 * Gives file access relative to a base folder: bare names resolve into it, while names with a
 * separator are used as given. One handle is open at a time, and its resolved path is kept for
 * Move and Delete of the open file. Whole-file reads land in a buffer the object owns until the
 * next successful read, FreeBuffer or destruction. Positional reads and writes each seek to their
 * offset first, so they need no prior Seek, and a write past the end first extends the file. The
 * folder helpers take their paths as given, not resolved.
 */
#include "mls/io/cy_file.h"

#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/folders.h"

namespace fs = plat::fs;

namespace {

// Either separator counts, so "sub/a.dat" and "sub\a.dat" are both used as given.
bool HasSeparator(std::string_view name) {
    return name.find_first_of("\\/") != std::string_view::npos;
}

}  // namespace

// A null or empty base falls back to the module file's folder, which is the text up to its last
// backslash, so "dir\prog.exe" gives "dir". A module path with no backslash leaves the base empty.
CCyFile::CCyFile(const char* baseFolder) {
    if (baseFolder != nullptr && *baseFolder != '\0') {
        m_baseFolder = baseFolder;
    } else {
        m_baseFolder = plat::GetModuleFileNameA();
        m_baseFolder.resize(m_baseFolder.find_last_of('\\') == std::string::npos
                                ? 0
                                : m_baseFolder.find_last_of('\\'));
    }
}

CCyFile::~CCyFile() {
    Close();
    FreeBuffer();
}

// A name with a folder separator stands as it is; a bare name is in the base
// folder. Both separators count, since the layer takes both.
std::string CCyFile::Resolve(const char* name) const {
    return HasSeparator(name) ? std::string(name) : m_baseFolder + "\\" + name;
}

// A directory with this name counts as absent, so only files pass.
BOOL CCyFile::Exists(const char* name) const {
    if (name == nullptr) {
        return FALSE;
    }
    const uint32_t attributes = fs::GetAttributes(Resolve(name));
    return attributes != fs::kInvalidAttributes && (attributes & fs::kAttributeDirectory) == 0;
}

// Closes any open file first, even when the new open then fails. Writing opens the file or creates
// it; reading needs it to exist. Only read sharing is granted.
BOOL CCyFile::Open(const char* name, BOOL forWriting) {
    if (name == nullptr) {
        return FALSE;
    }
    Close();
    const std::string path = Resolve(name);
    fs::FileOpenOptions options;
    options.access = forWriting ? fs::FileAccess::ReadWrite : fs::FileAccess::Read;
    options.creation = forWriting ? fs::FileCreation::OpenAlways : fs::FileCreation::OpenExisting;
    options.shareMode = fs::kShareRead;
    m_handle = fs::OpenFileHandle(path, options);
    if (m_handle == fs::kInvalidFileHandle) {
        return FALSE;
    }
    // Kept only after a successful open, for Move and Delete called with a null name.
    m_path = path;
    return TRUE;
}

void CCyFile::Close() {
    if (m_handle != fs::kInvalidFileHandle) {
        fs::CloseFileHandle(m_handle);
    }
    m_path.clear();
    m_handle = fs::kInvalidFileHandle;
}

BOOL CCyFile::IsOpen() const {
    return m_handle != fs::kInvalidFileHandle;
}

// 0 when the size cannot be had; sizes above 32 bits are cut to their low 32.
uint32_t CCyFile::GetSize() const {
    const auto size = fs::GetFileHandleSize(m_handle);
    return size ? static_cast<uint32_t>(*size) : 0;
}

// The origin is read by its sign: negative seeks from the start, 0 from the current position,
// positive from the end. So Seek(-4, 1) moves four bytes before the end.
BOOL CCyFile::Seek(int32_t offset, int32_t origin) {
    if (!IsOpen()) {
        return FALSE;
    }
    const fs::SeekOrigin from = origin < 0    ? fs::SeekOrigin::Begin
                                : origin == 0 ? fs::SeekOrigin::Current
                                              : fs::SeekOrigin::End;
    return fs::SeekFileHandle(m_handle, offset, from) ? TRUE : FALSE;
}

int64_t CCyFile::Tell() const {
    if (!IsOpen()) {
        return -1;
    }
    const auto position = fs::SeekFileHandle(m_handle, 0, fs::SeekOrigin::Current);
    return position ? static_cast<int64_t>(*position) : -1;
}

// A negative length sets the end at the current position instead of seeking first.
BOOL CCyFile::SetLength(int32_t length) {
    if (!IsOpen()) {
        return FALSE;
    }
    if (length >= 0 && !fs::SeekFileHandle(m_handle, length, fs::SeekOrigin::Begin)) {
        return FALSE;
    }
    return fs::SetEndOfFileHandle(m_handle) ? TRUE : FALSE;
}

// A count of 0, or one past the end, takes the rest of the file: with 100 bytes, offset 40 and
// count 0, 60 bytes are read into a 61-byte buffer. The buffer ends with a zero after the bytes
// actually read, and this object owns it.
char* CCyFile::ReadToBuffer(uint32_t count, uint32_t offset) {
    const auto size = fs::GetFileHandleSize(m_handle);
    if (!size || offset >= *size) {
        return nullptr;
    }
    const uint64_t remaining = *size - offset;
    const uint64_t wanted = count == 0 || count > remaining ? remaining : count;
    if (wanted >= UINT32_MAX) {
        return nullptr;  // the buffer length and its terminator must fit 32 bits
    }
    char* buffer = new (std::nothrow) char[wanted + 1];
    if (buffer == nullptr) {
        return nullptr;
    }
    const auto read = fs::SeekFileHandle(m_handle, offset, fs::SeekOrigin::Begin)
                          ? fs::ReadFileHandle(m_handle, buffer, wanted)
                          : std::nullopt;
    if (!read) {
        delete[] buffer;
        return nullptr;
    }
    // The previous buffer is freed only here, so a failed read leaves it in place.
    delete[] m_buffer;
    buffer[*read] = '\0';
    m_buffer = buffer;
    m_bufferLength = static_cast<uint32_t>(*read);
    return m_buffer;
}

void CCyFile::FreeBuffer() {
    delete[] m_buffer;
    m_buffer = nullptr;
    m_bufferLength = 0;
}

// Clamps the size to what lies past the offset and returns the bytes read, 0 on any failure. An
// offset at or past the end reads nothing.
uint32_t CCyFile::ReadAt(void* buffer, uint32_t size, uint32_t offset) {
    const auto fileSize = fs::GetFileHandleSize(m_handle);
    if (buffer == nullptr || size == 0 || !fileSize || offset >= *fileSize) {
        return 0;
    }
    const uint64_t remaining = *fileSize - offset;
    const size_t wanted = size < remaining ? size : static_cast<size_t>(remaining);
    if (!fs::SeekFileHandle(m_handle, offset, fs::SeekOrigin::Begin)) {
        return 0;
    }
    const auto read = fs::ReadFileHandle(m_handle, buffer, wanted);
    return read ? static_cast<uint32_t>(*read) : 0;
}

BOOL CCyFile::WriteAt(const void* data, uint32_t size, uint32_t offset) {
    return WriteAtOffset(data, size, offset);
}

// Writes at the current end of the file, wherever the cursor is.
BOOL CCyFile::Append(const void* data, uint32_t size) {
    const auto fileSize = fs::GetFileHandleSize(m_handle);
    return fileSize ? WriteAtOffset(data, size, *fileSize) : FALSE;
}

// A file shorter than offset + size is first extended to that end, so a write past the end leaves
// the gap inside the file; only then does the cursor go to the offset. Only a write of all the
// bytes counts as success.
BOOL CCyFile::WriteAtOffset(const void* data, uint32_t size, uint64_t offset) {
    if (data == nullptr || size == 0 || !IsOpen()) {
        return FALSE;
    }
    const auto fileSize = fs::GetFileHandleSize(m_handle);
    const uint64_t end = offset + size;
    if (!fileSize ||
        (*fileSize < end &&
         (!fs::SeekFileHandle(m_handle, static_cast<int64_t>(end), fs::SeekOrigin::Begin) ||
          !fs::SetEndOfFileHandle(m_handle))) ||
        !fs::SeekFileHandle(m_handle, static_cast<int64_t>(offset), fs::SeekOrigin::Begin)) {
        return FALSE;
    }
    // The range is locked as the original locked it: offset + size bytes
    // from the offset. A lock held elsewhere would have made the write fail
    // on Windows, so it fails here too.
    if (!fs::LockFileRange(m_handle, offset, end)) {
        return FALSE;
    }
    const auto written = fs::WriteFileHandle(m_handle, data, size);
    // Unlocked whether or not the write succeeded.
    fs::UnlockFileRange(m_handle, offset, end);
    return written && *written == size ? TRUE : FALSE;
}

// With no old name the open file is moved and is closed first; the move fails when no file was
// open. An existing target is not replaced.
BOOL CCyFile::Move(const char* newName, const char* oldName) {
    if (newName == nullptr) {
        return FALSE;
    }
    std::string from;
    if (oldName == nullptr) {
        from = m_path;
        Close();
    } else {
        from = Resolve(oldName);
    }
    return !from.empty() && fs::MoveNoReplace(from, Resolve(newName)) ? TRUE : FALSE;
}

// A null name deletes the open file after closing it. A name without * or ? is deleted as one
// file, resolved as usual.
BOOL CCyFile::Delete(const char* name) {
    if (name == nullptr) {
        const std::string path = m_path;
        Close();
        return !path.empty() && fs::DeleteFile(path) ? TRUE : FALSE;
    }
    if (std::strpbrk(name, "*?") == nullptr) {
        return fs::DeleteFile(Resolve(name)) ? TRUE : FALSE;
    }
    // A wildcard pattern is always taken inside the base folder, and matches are deleted from the
    // folder part of the pattern, so "logs\*.tmp" deletes the matching files in base\logs.
    const std::string pattern = m_baseFolder + "\\" + name;
    const std::string folder = pattern.substr(0, pattern.find_last_of("\\/"));
    if (const auto found = fs::FindFiles(pattern)) {
        for (const fs::FoundEntry& entry : *found) {
            fs::DeleteFile(folder + "\\" + entry.name);
        }
    }
    return FALSE;
}

// The path is used as given, not resolved against the base folder.
BOOL CCyFile::IsDirectory(const char* path) const {
    if (path == nullptr) {
        return FALSE;
    }
    const uint32_t attributes = fs::GetAttributes(path);
    return attributes != fs::kInvalidAttributes && (attributes & fs::kAttributeDirectory) != 0;
}

// Builds parents first by recursion. For "a\b\c\" the trailing separator goes and the parent is
// "a\b", which is created with its own parents when neither it nor "a\b\c" exists. Fails when the
// parent still is not a directory afterwards.
BOOL CCyFile::CreateFolderTree(const char* path) {
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    std::string folder = path;
    if (folder.back() == '\\' || folder.back() == '/') {
        folder.pop_back();
    }
    // A leading separator, as in "\x", leaves the root "\" as the parent.
    const size_t cut = folder.find_last_of("\\/");
    // A bare name's parent is the current folder, which exists.
    const std::string parent = cut == std::string::npos ? std::string(".")
                               : cut == 0               ? folder.substr(0, 1)
                                                        : folder.substr(0, cut);
    if (!IsDirectory(folder.c_str()) && !IsDirectory(parent.c_str())) {
        CreateFolderTree(parent.c_str());
    }
    if (!IsDirectory(parent.c_str())) {
        return FALSE;
    }
    return fs::CreateFolder(folder) ? TRUE : FALSE;
}

// Deletes depth first: the entries under the folder go, with subfolders handled by recursion,
// before the folder itself is removed.
BOOL CCyFile::DeleteFolderTree(const char* path) {
    if (path == nullptr || fs::GetAttributes(path) != fs::kAttributeDirectory) {
        return FALSE;
    }
    const std::string folder = path;
    if (const auto found = fs::FindFiles(folder + "\\*.*")) {
        for (const fs::FoundEntry& entry : *found) {
            const std::string child = folder + "\\" + entry.name;
            if (entry.attributes == fs::kAttributeDirectory) {
                DeleteFolderTree(child.c_str());
            } else {
                fs::DeleteFile(child);  // files and links alike
            }
        }
    }
    return fs::RemoveFolder(folder) ? TRUE : FALSE;
}

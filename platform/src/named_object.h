// Backing files of the named cross-process objects (mutex, event, page-file
// mapping). Each object is one file in the per-user objects folder; how names
// map to files, and the file layouts, are a contract with the programs that
// open the objects by name (see docs/architecture.md, "Named objects").
//
// A name lives while any process holds the object: every holder keeps a
// shared flock on the file, and the last one to close removes it. A file no
// process holds (its holders died) is stale: it counts as absent and is
// removed by the next creator or the sweep at a process's first creation.
// All handles of one object in a process share one ObjectFile.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plat::detail {

enum class ObjectKind { Mutex, Event, Mapping };

class ObjectFile {
public:
    ObjectFile(ObjectKind kind, int fd, dev_t device, ino_t inode, std::string path, uint64_t size);
    ~ObjectFile();
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;

    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    // The mapped control block of a mutex or event file (null for mappings).
    void* control() const { return control_; }
    bool MapControl(size_t size);

private:
    ObjectKind kind_;
    int fd_;
    dev_t device_;
    ino_t inode_;
    std::string path_;
    uint64_t size_;
    void* control_ = nullptr;
    size_t controlSize_ = 0;
};

struct ObjectHandle {
    std::shared_ptr<ObjectFile> file;
    bool existed = false;  // Create found the object already there
    int error = 0;         // errno when `file` is null
};

// Control blocks of mutex and event files start with this header.
struct ControlHeader {
    char magic[8];
    uint32_t version;
    uint32_t creatorPid;
};
inline constexpr size_t kControlBodyOffset = 64;
inline constexpr size_t kControlFileSize = 128;

// The thread id of the thread that holds the mutex of a mutex file's
// control block (its futex word, as robust mutexes keep it), or 0.
uint32_t MutexOwnerThread(const void* control);

// Creates the object, or opens it when it exists. A new file is `size`
// bytes; `initialise` gets its mapped control block (mutex, event) or null
// (mapping) before any other process can see the file.
ObjectHandle CreateObject(ObjectKind kind, std::string_view name, uint64_t size,
                          const std::function<bool(void* control)>& initialise);
// Opens an existing object; ENOENT when there is none.
ObjectHandle OpenObject(ObjectKind kind, std::string_view name);

// File name for an object name: see the contract. Empty with *error set when
// the name cannot be one (empty, or too long).
std::string ObjectFileName(ObjectKind kind, std::string_view name, int* error);
// The folder that holds the object files; empty with *error when it is not
// this user's own.
std::string ObjectFolder(int* error);

}  // namespace plat::detail

#include "named_object.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/codepage.h"
#include "platform/folders.h"

namespace plat::detail {
namespace {

constexpr uint32_t kControlVersion = 1;
// Retries when a file is removed or replaced between open and lock.
constexpr int kOpenAttempts = 64;

const char* KindPrefix(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Mutex:
            return "mutex.";
        case ObjectKind::Event:
            return "event.";
        case ObjectKind::Mapping:
            return "mapping.";
    }
    return "object.";
}

const char* KindMagic(ObjectKind kind) {
    return kind == ObjectKind::Mutex ? "VXTMUTX1" : "VXTEVNT1";
}

bool HasControl(ObjectKind kind) {
    return kind != ObjectKind::Mapping;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b)) {
            return false;
        }
    }
    return true;
}

// A folder is ours when it is a real folder of this user closed to others.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// A backing file is acceptable when it is a regular file of this user that
// nobody else may read or write.
bool IsPrivateFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool NamesInode(const std::string& path, dev_t device, ino_t inode) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

int LockFile(int fd, int operation) {
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Removes `path` when the file open on `fd` is still what it names and no
// other open file holds it. The caller's own shared lock becomes exclusive
// for that moment.
void RemoveIfUnheld(int fd, const std::string& path) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || LockFile(fd, LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    if (NamesInode(path, info.st_dev, info.st_ino)) {
        unlink(path.c_str());
    }
}

// True when a thread of this process holds the mutex of a mutex file.
bool MutexHeldHere(const void* control) {
    const uint32_t owner = MutexOwnerThread(control);
    return owner != 0 && access(("/proc/self/task/" + std::to_string(owner)).c_str(), F_OK) == 0;
}

// Objects already open in this process, by file identity, so that every
// handle of one object shares one lock and one control mapping.
struct OpenTable {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<ObjectFile>> files;
};

OpenTable& Table() {
    static OpenTable* table = new OpenTable;
    return *table;
}

// Makes an ObjectFile of a locked, checked descriptor, or returns the one
// this process already has for that file (and closes `fd`).
std::shared_ptr<ObjectFile> Adopt(int fd, const struct stat& info, const std::string& path,
                                  ObjectKind kind, int* error) {
    OpenTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    if (auto it = table.files.find(key); it != table.files.end()) {
        if (std::shared_ptr<ObjectFile> existing = it->second.lock()) {
            close(fd);
            return existing;
        }
    }
    auto file = std::make_shared<ObjectFile>(kind, fd, info.st_dev, info.st_ino, path,
                                             static_cast<uint64_t>(info.st_size));
    if (HasControl(kind) && !file->MapControl(kControlFileSize)) {
        *error = errno != 0 ? errno : ENOMEM;
        return nullptr;
    }
    table.files[key] = file;
    return file;
}

enum class OpenOutcome { Opened, Absent, Retry, Failed };

OpenOutcome OpenExisting(ObjectKind kind, const std::string& path, ObjectHandle* out) {
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return OpenOutcome::Absent;
        }
        out->error = errno == ELOOP ? EACCES : errno;
        return OpenOutcome::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !IsPrivateFile(info)) {
        out->error = EACCES;
        close(fd);
        return OpenOutcome::Failed;
    }
    // Nobody holds it: the object ended with its last holder.
    if (LockFile(fd, LOCK_EX | LOCK_NB) == 0) {
        if (NamesInode(path, info.st_dev, info.st_ino)) {
            unlink(path.c_str());
        }
        close(fd);
        return OpenOutcome::Retry;
    }
    // Someone holds it; a remover holds it exclusively only for a moment.
    if (LockFile(fd, LOCK_SH) != 0 || !NamesInode(path, info.st_dev, info.st_ino)) {
        close(fd);
        return OpenOutcome::Retry;
    }
    if (HasControl(kind)) {
        ControlHeader header{};
        if (static_cast<uint64_t>(info.st_size) < kControlFileSize ||
            pread(fd, &header, sizeof(header), 0) != static_cast<ssize_t>(sizeof(header)) ||
            std::memcmp(header.magic, KindMagic(kind), sizeof(header.magic)) != 0 ||
            header.version != kControlVersion) {
            out->error = EPROTO;
            close(fd);
            return OpenOutcome::Failed;
        }
    }
    out->file = Adopt(fd, info, path, kind, &out->error);
    return out->file ? OpenOutcome::Opened : OpenOutcome::Failed;
}

// Builds a new object under a temporary name and links it into place, so no
// other process ever sees it half made. Opened (new), Retry (someone else
// made it first) or Failed.
OpenOutcome CreateNew(ObjectKind kind, const std::string& folder, const std::string& path,
                      uint64_t size, const std::function<bool(void*)>& initialise,
                      ObjectHandle* out) {
    static std::atomic<uint64_t> counter{0};
    const std::string temporary =
        folder + "/.new-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd =
        open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        out->error = errno;
        return OpenOutcome::Failed;
    }
    auto fail = [&](int error) {
        unlink(temporary.c_str());
        close(fd);
        out->error = error;
        return OpenOutcome::Failed;
    };
    // Held before it has a name: a sweep never takes it for stale.
    if (LockFile(fd, LOCK_SH) != 0) {
        return fail(errno);
    }
    const uint64_t fileSize = HasControl(kind) ? kControlFileSize : size;
    if (fileSize > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
        ftruncate(fd, static_cast<off_t>(fileSize)) != 0) {
        return fail(errno != 0 ? errno : EFBIG);
    }
    if (HasControl(kind)) {
        void* control = mmap(nullptr, kControlFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (control == MAP_FAILED) {
            return fail(errno);
        }
        auto* header = static_cast<ControlHeader*>(control);
        std::memcpy(header->magic, KindMagic(kind), sizeof(header->magic));
        header->version = kControlVersion;
        header->creatorPid = static_cast<uint32_t>(getpid());
        const bool ready = !initialise || initialise(control);
        munmap(control, kControlFileSize);
        if (!ready) {
            return fail(EINVAL);
        }
    } else if (initialise && !initialise(nullptr)) {
        return fail(EINVAL);
    }
    if (link(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        close(fd);
        if (error == EEXIST) {
            return OpenOutcome::Retry;
        }
        out->error = error;
        return OpenOutcome::Failed;
    }
    unlink(temporary.c_str());
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        RemoveIfUnheld(fd, path);
        close(fd);
        out->error = error;
        return OpenOutcome::Failed;
    }
    out->file = Adopt(fd, info, path, kind, &out->error);
    return out->file ? OpenOutcome::Opened : OpenOutcome::Failed;
}

// Removes the files of objects nobody holds any more (their holders died).
void SweepStale(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "/" + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && IsPrivateFile(info)) {
            RemoveIfUnheld(fd, path);
        }
        close(fd);
    }
    closedir(dir);
}

}  // namespace

uint32_t MutexOwnerThread(const void* control) {
    const auto* mutex = reinterpret_cast<const pthread_mutex_t*>(static_cast<const char*>(control) +
                                                                 kControlBodyOffset);
    const auto* word = reinterpret_cast<const std::atomic<int>*>(&mutex->__data.__lock);
    return static_cast<uint32_t>(word->load(std::memory_order_relaxed)) & FUTEX_TID_MASK;
}

ObjectFile::ObjectFile(ObjectKind kind, int fd, dev_t device, ino_t inode, std::string path,
                       uint64_t size)
    : kind_(kind), fd_(fd), device_(device), inode_(inode), path_(std::move(path)), size_(size) {}

ObjectFile::~ObjectFile() {
    // A mutex that a thread of this process still holds stays mapped: the
    // thread's list of held robust mutexes runs through it, and the C library
    // and the kernel follow that list when the thread unlocks another one or
    // ends.
    if (control_ != nullptr && !(kind_ == ObjectKind::Mutex && MutexHeldHere(control_))) {
        munmap(control_, controlSize_);
    }
    {
        OpenTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.files.find(std::make_pair(device_, inode_));
        if (it != table.files.end() && it->second.expired()) {
            table.files.erase(it);
        }
    }
    RemoveIfUnheld(fd_, path_);
    close(fd_);
}

bool ObjectFile::MapControl(size_t size) {
    void* control = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (control == MAP_FAILED) {
        return false;
    }
    control_ = control;
    controlSize_ = size;
    return true;
}

std::string ObjectFolder(int* error) {
    const std::string runtime = NativeRuntimeFolder();
    const std::string folder = runtime + "/objects";
    if (!IsPrivateFolder(runtime)) {
        *error = EACCES;
        return {};
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = errno;
        return {};
    }
    if (!IsPrivateFolder(folder)) {
        *error = EACCES;
        return {};
    }
    return folder;
}

std::string ObjectFileName(ObjectKind kind, std::string_view name, int* error) {
    // The session prefixes mean nothing here: objects are per user anyway.
    for (std::string_view prefix : {std::string_view("Global\\"), std::string_view("Local\\")}) {
        if (StartsWithNoCase(name, prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (name.empty()) {
        *error = EINVAL;
        return {};
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string file = KindPrefix(kind);
    for (const char c : AnsiToUtf8(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == '%') {
            file += '%';
            file += kHex[byte >> 4];
            file += kHex[byte & 0xF];
        } else {
            file += c;
        }
    }
    if (file.size() > NAME_MAX) {
        *error = ENAMETOOLONG;
        return {};
    }
    return file;
}

// The backing file of `name` and its folder; empty with *error set when
// the name cannot be one or the folder is not this user's own.
std::string ObjectPath(ObjectKind kind, std::string_view name, std::string* folder, int* error) {
    const std::string fileName = ObjectFileName(kind, name, error);
    if (fileName.empty()) {
        return {};
    }
    *folder = ObjectFolder(error);
    return folder->empty() ? std::string() : *folder + "/" + fileName;
}

namespace {

// Opens what the name holds, or when it holds nothing hands over to
// `absent` (which makes the object, or says why not), starting again while
// files are removed or replaced under us.
template <typename Absent>
ObjectHandle Acquire(ObjectKind kind, std::string_view name, Absent absent) {
    ObjectHandle handle;
    std::string folder;
    const std::string path = ObjectPath(kind, name, &folder, &handle.error);
    if (path.empty()) {
        return handle;
    }
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        switch (OpenExisting(kind, path, &handle)) {
            case OpenOutcome::Opened:
                handle.existed = true;
                return handle;
            case OpenOutcome::Failed:
                return handle;
            case OpenOutcome::Retry:
                continue;
            case OpenOutcome::Absent:
                break;
        }
        const OpenOutcome outcome = absent(folder, path, &handle);
        if (outcome == OpenOutcome::Opened || outcome == OpenOutcome::Failed) {
            return handle;
        }
    }
    handle.error = EAGAIN;
    return handle;
}

}  // namespace

ObjectHandle CreateObject(ObjectKind kind, std::string_view name, uint64_t size,
                          const std::function<bool(void* control)>& initialise) {
    static std::once_flag swept;
    std::call_once(swept, [] {
        int error = 0;
        if (const std::string folder = ObjectFolder(&error); !folder.empty()) {
            SweepStale(folder);
        }
    });
    return Acquire(kind, name,
                   [&](const std::string& folder, const std::string& path, ObjectHandle* handle) {
                       return CreateNew(kind, folder, path, size, initialise, handle);
                   });
}

ObjectHandle OpenObject(ObjectKind kind, std::string_view name) {
    return Acquire(kind, name, [](const std::string&, const std::string&, ObjectHandle* handle) {
        handle->error = ENOENT;
        return OpenOutcome::Failed;
    });
}

}  // namespace plat::detail

// One hive backed by its file: the tree as last read, re-read when another
// process has replaced the file, and changes written back atomically under
// the cross-process lock. Not thread-safe: the registry's lock guards it.
//
// A file is known by its stamp (device, inode, size, modification and change
// times). Writers always replace the file by a rename, and the file last
// read is held open, so a replaced file always shows another inode.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/error_codes.h"
#include "registry_hive.h"

namespace plat::reg {

class HiveStore {
public:
    // How long a write waits for another writer's turn by default: far
    // longer than any write takes, yet a lock that is never released fails
    // the write (ERROR_TIMEOUT) instead of hanging the program.
    static constexpr std::chrono::milliseconds kLockWait{30000};

    // `file`: the native path of the hive file; `mode`: its permission bits
    // when it is first made.
    HiveStore(std::string file, mode_t mode, std::chrono::milliseconds lockWait = kLockWait);
    ~HiveStore();
    HiveStore(const HiveStore&) = delete;
    HiveStore& operator=(const HiveStore&) = delete;

    // Brings the tree up to date with the file: ERROR_SUCCESS, or
    // ERROR_BADDB while the file is damaged (or unreadable).
    LStatus Refresh();

    // The tree; valid after a successful Refresh until the next call here.
    // Callers look keys up by path on every call: a re-read replaces it.
    HiveKey& Root() { return *root_; }

    // Runs `change` on the current tree under the cross-process lock and, when
    // it answers ERROR_SUCCESS, writes the file. The hive's folder and its
    // lock file ("<file>.lock") are made as every write is (save_spot.h); a
    // lock file that another user could open (not this user's, nor the
    // folder owner's) is refused with ERROR_ACCESS_DENIED. When the write fails the
    // tree is read again from the file on the next call, so nothing unsaved
    // stays visible.
    LStatus Modify(const std::function<LStatus(HiveKey& root)>& change);

private:
    // What identifies the file's content without reading it.
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };

    static FileStamp StampFrom(const struct stat& st);
    bool StampOf(FileStamp* stamp) const;
    LStatus Load();
    void Forget();
    // Keeps `fd` (the file the tree holds) open, and its stamp.
    void Hold(int fd, const struct stat& st);

    std::string file_;
    std::string lockFile_;
    mode_t mode_;
    std::chrono::milliseconds lockWait_;
    std::unique_ptr<HiveKey> root_;
    bool loaded_ = false;
    bool damaged_ = false;
    FileStamp stamp_;
    // The file the tree was read from (or written to), held open so that its
    // inode number cannot be given to a later file while the stamp is in use.
    int heldFd_ = -1;
};

}  // namespace plat::reg

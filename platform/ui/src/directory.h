// The per-user window directory: a table of top-level windows, the user's
// foreground window, the z-order counter, handle blocks and hot keys, kept
// in one mapped file in the runtime folder ("ui/windows.table", 0600 in a
// 0700 folder). Writers hold an exclusive flock, readers a shared one.
//
// Each process holds an exclusive flock on its own "p-<pid>-<start>.lock"
// file for its whole life; entries of a process whose lock can be taken are
// dead (crashed) and are skipped and purged. "front.lock" is the front lock
// of front.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/types.h"

namespace plat::ui::detail {

inline constexpr uint32_t kDirVisible = 1;
inline constexpr uint32_t kDirMinimized = 2;
inline constexpr uint32_t kDirTopmost = 4;
inline constexpr uint32_t kDirLayered = 8;
inline constexpr uint32_t kDirDisabled = 16;

struct DirEntry {
    Hwnd hwnd;
    uint32_t pid = 0;
    uint32_t threadId = 0;
    uint64_t processStart = 0;
    uint32_t flags = 0;
    Hwnd owner;
    Rect rect;
    int64_t zStamp = 0;
    std::string socket;  // file name of the owner thread's socket
    std::string className;
    std::string title;
};

struct HotKeyEntry {
    uint32_t pid = 0;
    uint64_t processStart = 0;
    Hwnd hwnd;
    uint32_t threadId = 0;
    int id = 0;
    uint32_t modifiers = 0;
    uint32_t key = 0;
};

class Directory {
public:
    // The directory of this user, or nullptr when the runtime folder cannot
    // hold it (the window system then works in this process only).
    static Directory* Get();

    // Folder of the directory and the sockets.
    const std::string& folder() const { return folder_; }
    uint32_t pid() const { return pid_; }
    uint64_t processStart() const { return start_; }

    // First handle of a new block of `count` handles.
    uint32_t AllocateHandles(uint32_t count);
    int64_t NextZStamp(bool bottom);

    // Inserts or updates the entry of entry.hwnd (own process).
    bool Publish(const DirEntry& entry);
    void Remove(Hwnd hwnd);
    // Removes every entry and hot key of this process (at exit).
    void RemoveOwn();
    // Live entries (of other processes too), in table order.
    std::vector<DirEntry> List();
    std::optional<DirEntry> Find(Hwnd hwnd);

    // The user's foreground window and where the display's keyboard was
    // when the latest change of the front was made (see front.h). Written
    // under the front lock only, but for a window that goes (Remove).
    struct Front {
        Hwnd foreground;
        uint32_t keyboard = 0;
    };
    Front GetFront();
    void SetFront(const Front& front);
    Hwnd Foreground();
    // The lock file of the front lock ("ui/front.lock").
    int frontLockFd() const { return frontLockFd_; }

    // False when a live entry already holds the combination.
    bool AddHotKey(const HotKeyEntry& entry);
    void RemoveHotKey(Hwnd hwnd, int id);
    std::optional<HotKeyEntry> FindHotKey(uint32_t modifiers, uint32_t key);

    // True while the process that wrote an entry lives.
    bool IsAlive(uint32_t pid, uint64_t processStart);

    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

private:
    Directory() = default;
    bool Open();
    struct Table;
    Table* table() const;

    std::string folder_;
    int tableFd_ = -1;
    int lockFd_ = -1;
    int frontLockFd_ = -1;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    uint32_t pid_ = 0;
    uint64_t start_ = 0;
    friend class DirectoryLock;
};

// Start time of a process (clock ticks since boot, from /proc), 0 if gone.
uint64_t ProcessStartTime(uint32_t pid);

}  // namespace plat::ui::detail

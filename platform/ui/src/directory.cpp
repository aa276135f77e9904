/*
 * Keeps a user-wide table of windows and hot keys in a memory-mapped file shared between
 * processes, so each process can find other processes' windows, the foreground window and hot key
 * owners. The file is a 4096-byte header, 256 hot key slots of 48 bytes at offset 4096 and 2048
 * window slots of 1024 bytes at offset 16384, 2113536 bytes in all. Every access holds
 * DirectoryLock, shared for reads and exclusive for writes. Each process holds an exclusive flock
 * on a lock file named by its pid and start time while it lives; IsAlive probes that lock, reads
 * drop dead entries and writers purge them.
 */
#include "directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/folders.h"
#include "platform/process.h"
#include "platform/text_cut.h"

namespace plat::ui::detail {
namespace {

// Every process reads and writes the slots as raw structs, so the layout assumes a little-endian
// host.
static_assert(std::endian::native == std::endian::little, "the table is little-endian");

// Written at offset 0 of a fresh table; Open resets any header whose magic, version or counts
// differ.
constexpr char kMagic[8] = {'V', 'X', 'T', 'W', 'D', 'I', 'R', '1'};
constexpr uint32_t kSlotCount = 2048;
constexpr uint32_t kHotKeyCount = 256;
constexpr size_t kHeaderSize = 4096;
// AllocateHandles never returns a handle below this.
constexpr uint32_t kFirstHandle = 0x10000;

struct Header {
    char magic[8];
    uint32_t version;
    uint32_t slotCount;
    uint32_t hotKeyCount;
    // Handle value of the foreground window, 0 when there is none.
    uint32_t foreground;
    int64_t zCounter;
    // Kept as 64 bits, so nextHandle + count in AllocateHandles cannot wrap before the limit test.
    uint64_t nextHandle;
    uint32_t keyboard;  // see Directory::Front
    uint32_t reserved;
};
static_assert(sizeof(Header) <= kHeaderSize);

// One registered hot key. inUse 0 marks a free slot, and pid with start names the owning process.
struct HotKeySlot {
    uint32_t inUse;
    uint32_t pid;
    uint64_t start;
    uint32_t hwnd;
    uint32_t threadId;
    int32_t id;
    uint32_t modifiers;
    uint32_t key;
    // Pads the slot to the 48 bytes that the static_assert and the table offsets rely on.
    uint32_t pad[3];
};
static_assert(sizeof(HotKeySlot) == 48);

// One published window; its three texts are stored with explicit lengths in fixed buffers rather
// than with terminators.
struct WindowSlot {
    uint32_t inUse;
    uint32_t hwnd;
    uint32_t pid;
    uint32_t threadId;
    uint64_t start;
    uint32_t flags;
    uint32_t owner;
    int32_t rect[4];
    int64_t zStamp;
    uint16_t socketLen;
    uint16_t classLen;
    uint16_t titleLen;
    uint16_t pad;
    char socket[64];
    char className[256];
    char title[640];
};
static_assert(sizeof(WindowSlot) == 1024);

constexpr size_t kHotKeyOffset = kHeaderSize;
constexpr size_t kSlotOffset = kHotKeyOffset + kHotKeyCount * sizeof(HotKeySlot);
// Open grows the file to at least this size before mapping it, so every slot offset lies inside
// the mapping.
constexpr size_t kTableSize = kSlotOffset + size_t{kSlotCount} * sizeof(WindowSlot);

// A stored length larger than the buffer is capped at the buffer's capacity.
std::string ReadBounded(const char* data, uint16_t length, size_t capacity) {
    return std::string(data, std::min<size_t>(length, capacity));
}

// The whole buffer is zeroed before the copy so no bytes of a longer earlier text remain;
// Utf8CutLength decides how much of the text fits.
void WriteBounded(char* data, uint16_t* length, size_t capacity, const std::string& text) {
    const size_t n = Utf8CutLength(text, capacity);
    std::memset(data, 0, capacity);
    std::memcpy(data, text.data(), n);
    *length = static_cast<uint16_t>(n);
}

// pid 1234 started at tick 5678 gives "p-1234-5678.lock"; the start time tells a reused pid apart
// from the earlier process.
std::string LockFileName(uint32_t pid, uint64_t start) {
    return "p-" + std::to_string(pid) + "-" + std::to_string(start) + ".lock";
}

}  // namespace

struct Directory::Table {
    Header header;
};

// Returns 0 when the stat file cannot be read, has no ')', or has too few fields, as happens once
// the process has exited.
uint64_t ProcessStartTime(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and parentheses: fields start after
    // the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Field 3 (state) is the first after ')'; start time is field 22.
    for (int index = 3; index <= 22 && (fields >> field); ++index) {
        if (index == 22) {
            // A field that is not a number yields 0.
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return 0;
}

// Process-local mutex plus the file lock, in that order.
class DirectoryLock {
public:
    // flock locks belong to an open file description that all threads of this process share, so
    // they do not keep this process's own threads apart; the mutex does. An interrupted flock is
    // retried.
    DirectoryLock(Directory& dir, bool exclusive) : dir_(dir), guard_(Mutex()) {
        while (flock(dir_.tableFd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    // Runs before guard_ is destroyed, so the file lock is released before the mutex, the reverse
    // of the order they were taken in.
    ~DirectoryLock() { flock(dir_.tableFd_, LOCK_UN); }
    static std::mutex& Mutex() {
        // Never destroyed, so locking stays possible during process exit.
        static std::mutex* mutex = new std::mutex;
        return *mutex;
    }

private:
    Directory& dir_;
    std::lock_guard<std::mutex> guard_;
};

namespace {

Header& HeaderOf(void* map) {
    return *static_cast<Header*>(map);
}
HotKeySlot* HotKeysOf(void* map) {
    return reinterpret_cast<HotKeySlot*>(static_cast<char*>(map) + kHotKeyOffset);
}
WindowSlot* SlotsOf(void* map) {
    return reinterpret_cast<WindowSlot*>(static_cast<char*>(map) + kSlotOffset);
}

// The slot in use that holds `hwnd`, or null (a lock held).
const WindowSlot* SlotOf(void* map, uint32_t hwnd) {
    const WindowSlot* slots = SlotsOf(map);
    // A linear scan of all 2048 slots; the first in-use match wins.
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].inUse != 0 && slots[i].hwnd == hwnd) {
            return &slots[i];
        }
    }
    return nullptr;
}

// Copies one slot out of shared memory, so the caller can use it after the lock is released.
DirEntry EntryOf(const WindowSlot& s) {
    DirEntry e;
    e.hwnd = Hwnd{s.hwnd};
    e.pid = s.pid;
    e.threadId = s.threadId;
    e.processStart = s.start;
    e.flags = s.flags;
    e.owner = Hwnd{s.owner};
    e.rect = Rect{s.rect[0], s.rect[1], s.rect[2], s.rect[3]};
    e.zStamp = s.zStamp;
    e.socket = ReadBounded(s.socket, s.socketLen, sizeof(s.socket));
    e.className = ReadBounded(s.className, s.classLen, sizeof(s.className));
    e.title = ReadBounded(s.title, s.titleLen, sizeof(s.title));
    return e;
}

}  // namespace

Directory* Directory::Get() {
    // Initialised once, thread-safely. A failed Open leaves the result null for the rest of the
    // process, so callers must check it.
    static Directory* directory = [] {
        auto* d = new Directory;
        if (!d->Open()) {
            delete d;
            return static_cast<Directory*>(nullptr);
        }
        // At exit, this process's windows and hot keys are cleared rather than left for a later
        // purge.
        plat::AtProcessExit([d] { d->RemoveOwn(); });
        return d;
    }();
    return directory;
}

Directory::Table* Directory::table() const {
    return static_cast<Table*>(map_);
}

bool Directory::Open() {
    const std::string runtime = plat::NativeRuntimeFolder();
    // The runtime folder must exist and pass IsPrivateFolder before anything is created in it.
    if (runtime.empty() || !plat::IsPrivateFolder(runtime)) {
        return false;
    }
    folder_ = runtime + "/ui";
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    // Checked again because mkdir leaves an existing "ui" folder with whatever mode it already
    // had.
    if (!plat::IsPrivateFolder(folder_)) {
        return false;
    }
    const std::string path = folder_ + "/windows.table";
    // O_NOFOLLOW refuses a symbolic link as the final path part, and O_CREAT makes the file on
    // first use.
    tableFd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (tableFd_ < 0) {
        return false;
    }
    pid_ = static_cast<uint32_t>(getpid());
    start_ = ProcessStartTime(pid_);
    {
        std::lock_guard<std::mutex> guard(DirectoryLock::Mutex());
        flock(tableFd_, LOCK_EX);
        struct stat st {};
        // The file must belong to this user; a shorter file is grown with ftruncate, which fills
        // the new bytes with zeros.
        bool ok = fstat(tableFd_, &st) == 0 && st.st_uid == getuid();
        if (ok && static_cast<size_t>(st.st_size) < kTableSize) {
            ok = ftruncate(tableFd_, static_cast<off_t>(kTableSize)) == 0;
        }
        if (ok) {
            map_ = mmap(nullptr, kTableSize, PROT_READ | PROT_WRITE, MAP_SHARED, tableFd_, 0);
            ok = map_ != MAP_FAILED;
            if (!ok) {
                map_ = nullptr;
            }
        }
        if (ok) {
            mapSize_ = kTableSize;
            Header& h = HeaderOf(map_);
            if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != 1 ||
                h.slotCount != kSlotCount || h.hotKeyCount != kHotKeyCount) {
                // New or damaged: start afresh.
                std::memset(map_, 0, kTableSize);
                std::memcpy(h.magic, kMagic, sizeof kMagic);
                h.version = 1;
                h.slotCount = kSlotCount;
                h.hotKeyCount = kHotKeyCount;
                h.nextHandle = kFirstHandle;
                h.zCounter = 1;
            }
            // Our life lock, made under the table lock so that no purge
            // sees it before it is held.
            const std::string lockPath = folder_ + "/" + LockFileName(pid_, start_);
            lockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            // LOCK_NB fails at once if another holder has this lock. The descriptor stays open, so
            // the lock is held until the process exits.
            ok = lockFd_ >= 0 && flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
        }
        if (ok) {
            const std::string frontPath = folder_ + "/front.lock";
            frontLockFd_ = open(frontPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            ok = frontLockFd_ >= 0;
        }
        flock(tableFd_, LOCK_UN);
        if (!ok) {
            // On any failure the mapping is removed, the table descriptor is closed and tableFd_
            // is set back to -1.
            if (map_ != nullptr) {
                munmap(map_, kTableSize);
                map_ = nullptr;
            }
            close(tableFd_);
            tableFd_ = -1;
            return false;
        }
    }
    return true;
}

bool Directory::IsAlive(uint32_t pid, uint64_t processStart) {
    if (pid == pid_ && processStart == start_) {
        return true;
    }
    const std::string lockPath = folder_ + "/" + LockFileName(pid, processStart);
    const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // If a shared lock can be taken, nobody holds the exclusive life lock and the process is dead;
    // a LOCK_NB failure means it is alive. Closing fd drops the probe's own lock, and a missing
    // lock file also counts as dead.
    const bool taken = flock(fd, LOCK_SH | LOCK_NB) == 0;
    close(fd);
    return !taken;
}

namespace {

// Clears the slots and hot keys of dead processes (exclusive lock held).
void PurgeDead(Directory& dir, void* map) {
    // Caches one IsAlive answer per (pid, start), so a process that owns many slots is probed only
    // once.
    std::map<std::pair<uint32_t, uint64_t>, bool> alive;
    auto isAlive = [&](uint32_t pid, uint64_t start) {
        auto key = std::make_pair(pid, start);
        auto it = alive.find(key);
        if (it == alive.end()) {
            it = alive.emplace(key, dir.IsAlive(pid, start)).first;
        }
        return it->second;
    };
    WindowSlot* slots = SlotsOf(map);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        WindowSlot& s = slots[i];
        if (s.inUse != 0 && !isAlive(s.pid, s.start)) {
            const std::string socket = ReadBounded(s.socket, s.socketLen, sizeof(s.socket));
            // The socket file is unlinked only when the stored name is a bare file name within the
            // folder; names containing '/' are left alone.
            if (!socket.empty() && socket.find('/') == std::string::npos) {
                unlink((dir.folder() + "/" + socket).c_str());
            }
            std::memset(&s, 0, sizeof s);
        }
    }
    HotKeySlot* keys = HotKeysOf(map);
    for (uint32_t i = 0; i < kHotKeyCount; ++i) {
        if (keys[i].inUse != 0 && !isAlive(keys[i].pid, keys[i].start)) {
            std::memset(&keys[i], 0, sizeof keys[i]);
        }
    }
    for (const auto& [key, live] : alive) {
        if (!live) {
            // Lock files of dead processes are deleted once their slots have been cleared.
            unlink((dir.folder() + "/" + LockFileName(key.first, key.second)).c_str());
        }
    }
}

}  // namespace

uint32_t Directory::AllocateHandles(uint32_t count) {
    DirectoryLock lock(*this, true);
    Header& h = HeaderOf(map_);
    // Returns the first of count consecutive handles: with nextHandle at 0x10000 and count 4, it
    // returns 0x10000 and leaves 0x10004. If the block would pass 0xFFFF0000, or the counter is
    // below kFirstHandle, numbering restarts at kFirstHandle.
    if (h.nextHandle < kFirstHandle || h.nextHandle + count > 0xFFFF0000u) {
        h.nextHandle = kFirstHandle;  // wrapped after four billion windows
    }
    const uint32_t first = static_cast<uint32_t>(h.nextHandle);
    h.nextHandle += count;
    return first;
}

int64_t Directory::NextZStamp(bool bottom) {
    DirectoryLock lock(*this, true);
    Header& h = HeaderOf(map_);
    // With the counter at 41, a top stamp is 42 and a bottom stamp is -42; each bottom stamp is
    // lower than every stamp handed out before it.
    const int64_t value = ++h.zCounter;
    return bottom ? -value : value;
}

bool Directory::Publish(const DirEntry& entry) {
    DirectoryLock lock(*this, true);
    WindowSlot* slots = SlotsOf(map_);
    WindowSlot* target = nullptr;
    WindowSlot* free = nullptr;
    // A slot already holding this hwnd is overwritten in place, whichever process published it;
    // meanwhile the first free slot seen is remembered.
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (slots[i].inUse != 0 && slots[i].hwnd == entry.hwnd.value) {
            target = &slots[i];
            break;
        }
        if (free == nullptr && slots[i].inUse == 0) {
            free = &slots[i];
        }
    }
    if (target == nullptr) {
        // Only a new window triggers a purge. If no free slot was seen, the scan restarts
        // afterwards, since the purge may have freed some.
        PurgeDead(*this, map_);
        if (free == nullptr || free->inUse != 0) {
            free = nullptr;
            for (uint32_t i = 0; i < kSlotCount && free == nullptr; ++i) {
                if (slots[i].inUse == 0) {
                    free = &slots[i];
                }
            }
        }
        target = free;
    }
    if (target == nullptr) {
        return false;  // table full
    }
    WindowSlot& s = *target;
    s.inUse = 1;
    s.hwnd = entry.hwnd.value;
    // The slot records this process's pid and start time rather than the entry's, so its liveness
    // follows this process.
    s.pid = pid_;
    s.start = start_;
    s.threadId = entry.threadId;
    s.flags = entry.flags;
    s.owner = entry.owner.value;
    s.rect[0] = entry.rect.left;
    s.rect[1] = entry.rect.top;
    s.rect[2] = entry.rect.right;
    s.rect[3] = entry.rect.bottom;
    s.zStamp = entry.zStamp;
    WriteBounded(s.socket, &s.socketLen, sizeof(s.socket), entry.socket);
    WriteBounded(s.className, &s.classLen, sizeof(s.className), entry.className);
    WriteBounded(s.title, &s.titleLen, sizeof(s.title), entry.title);
    return true;
}

void Directory::Remove(Hwnd hwnd) {
    DirectoryLock lock(*this, true);
    WindowSlot* slots = SlotsOf(map_);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        // Only this process's slot is removed (matched by pid), but the foreground is cleared
        // whenever it names this handle.
        if (slots[i].inUse != 0 && slots[i].hwnd == hwnd.value && slots[i].pid == pid_) {
            std::memset(&slots[i], 0, sizeof slots[i]);
        }
    }
    Header& h = HeaderOf(map_);
    if (h.foreground == hwnd.value) {
        h.foreground = 0;
    }
}

void Directory::RemoveOwn() {
    DirectoryLock lock(*this, true);
    WindowSlot* slots = SlotsOf(map_);
    Header& h = HeaderOf(map_);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        // Matching both pid and start time leaves entries of an earlier process with the same pid
        // for PurgeDead.
        if (slots[i].inUse != 0 && slots[i].pid == pid_ && slots[i].start == start_) {
            if (h.foreground == slots[i].hwnd) {
                h.foreground = 0;
            }
            std::memset(&slots[i], 0, sizeof slots[i]);
        }
    }
    HotKeySlot* keys = HotKeysOf(map_);
    for (uint32_t i = 0; i < kHotKeyCount; ++i) {
        if (keys[i].inUse != 0 && keys[i].pid == pid_ && keys[i].start == start_) {
            std::memset(&keys[i], 0, sizeof keys[i]);
        }
    }
}

std::vector<DirEntry> Directory::List() {
    std::vector<DirEntry> entries;
    {
        DirectoryLock lock(*this, false);
        const WindowSlot* slots = SlotsOf(map_);
        for (uint32_t i = 0; i < kSlotCount; ++i) {
            if (slots[i].inUse != 0) {
                entries.push_back(EntryOf(slots[i]));
            }
        }
    }
    // Liveness is checked after the shared lock is released, with one probe per process; dead
    // entries stay in the table until a purge.
    std::map<std::pair<uint32_t, uint64_t>, bool> alive;
    std::erase_if(entries, [&](const DirEntry& e) {
        auto key = std::make_pair(e.pid, e.processStart);
        auto it = alive.find(key);
        if (it == alive.end()) {
            it = alive.emplace(key, IsAlive(e.pid, e.processStart)).first;
        }
        return !it->second;
    });
    return entries;
}

std::optional<DirEntry> Directory::Find(Hwnd hwnd) {
    std::optional<DirEntry> found;
    {
        DirectoryLock lock(*this, false);
        if (const WindowSlot* slot = SlotOf(map_, hwnd.value)) {
            found = EntryOf(*slot);
        }
    }
    // Same rule as List: the slot of a dead process reads as absent.
    if (found && !IsAlive(found->pid, found->processStart)) {
        found.reset();
    }
    return found;
}

Directory::Front Directory::GetFront() {
    DirectoryLock lock(*this, false);
    const Header& h = HeaderOf(map_);
    return Front{Hwnd{h.foreground}, h.keyboard};
}

// Foreground and keyboard are written together under one exclusive lock, so GetFront reads a
// matching pair.
void Directory::SetFront(const Front& front) {
    DirectoryLock lock(*this, true);
    Header& h = HeaderOf(map_);
    h.foreground = front.foreground.value;
    h.keyboard = front.keyboard;
}

Hwnd Directory::Foreground() {
    DirectoryLock lock(*this, false);
    return Hwnd{HeaderOf(map_).foreground};
}

bool Directory::AddHotKey(const HotKeyEntry& entry) {
    DirectoryLock lock(*this, true);
    // Purging first lets a key combination held by a dead process be registered again.
    PurgeDead(*this, map_);
    HotKeySlot* keys = HotKeysOf(map_);
    HotKeySlot* free = nullptr;
    for (uint32_t i = 0; i < kHotKeyCount; ++i) {
        if (keys[i].inUse == 0) {
            if (free == nullptr) {
                free = &keys[i];
            }
            continue;
        }
        // A combination held by any live process refuses the new one; the call also fails when all
        // 256 slots are in use.
        if (keys[i].modifiers == entry.modifiers && keys[i].key == entry.key) {
            return false;
        }
    }
    if (free == nullptr) {
        return false;
    }
    free->inUse = 1;
    free->pid = pid_;
    free->start = start_;
    free->hwnd = entry.hwnd.value;
    free->threadId = entry.threadId;
    free->id = entry.id;
    free->modifiers = entry.modifiers;
    free->key = entry.key;
    return true;
}

void Directory::RemoveHotKey(Hwnd hwnd, int id) {
    DirectoryLock lock(*this, true);
    HotKeySlot* keys = HotKeysOf(map_);
    for (uint32_t i = 0; i < kHotKeyCount; ++i) {
        // Only this process's registration for the given window and id is removed.
        if (keys[i].inUse != 0 && keys[i].pid == pid_ && keys[i].hwnd == hwnd.value &&
            keys[i].id == id) {
            std::memset(&keys[i], 0, sizeof keys[i]);
        }
    }
}

std::optional<HotKeyEntry> Directory::FindHotKey(uint32_t modifiers, uint32_t key) {
    std::optional<HotKeyEntry> found;
    {
        DirectoryLock lock(*this, false);
        const HotKeySlot* keys = HotKeysOf(map_);
        for (uint32_t i = 0; i < kHotKeyCount; ++i) {
            // The first in-use slot with this combination is taken; if its owner is dead, the
            // result is empty.
            if (keys[i].inUse != 0 && keys[i].modifiers == modifiers && keys[i].key == key) {
                found = HotKeyEntry{keys[i].pid,      keys[i].start, Hwnd{keys[i].hwnd},
                                    keys[i].threadId, keys[i].id,    keys[i].modifiers,
                                    keys[i].key};
                break;
            }
        }
    }
    if (found && !IsAlive(found->pid, found->processStart)) {
        found.reset();
    }
    return found;
}

}  // namespace plat::ui::detail

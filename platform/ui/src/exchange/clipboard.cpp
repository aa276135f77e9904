// The per-user clipboard over its file: an exclusive lock on the file is
// the opener's hold, the file's entries are its contents.
#include "platform/ui/clipboard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "clipboard_file.h"
#include "platform/folders.h"
#include "platform/ui/window.h"

namespace plat::ui {

using detail::ClipboardEntry;

namespace {

// Process-wide clipboard state guarded by mutex. An fd of -1 means this process does not hold the
// clipboard, and entries and dirty matter only while it does. names and numbers map registered
// format names both ways, for this process only.
struct Clipboard {
    std::mutex mutex;
    int fd = -1;  // open while held
    Hwnd owner;
    bool dirty = false;
    std::vector<ClipboardEntry> entries;
    std::vector<HGlobal> handed;            // blocks given out by GetClipboardData
    std::map<std::string, uint32_t> names;  // lower-case name -> number
    std::map<uint32_t, std::string> numbers;
};

Clipboard& State() {
    // Allocated once and never deleted, so the state outlives static destruction.
    static auto* state = new Clipboard;
    return *state;
}

std::string FilePath() {
    return NativeRuntimeFolder() + "/clipboard";
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Names compare case-insensitively but keep the spelling first registered. Numbers follow
// registration order from kFirstRegisteredFormat, so the third distinct name gets
// kFirstRegisteredFormat + 2.
uint32_t RegisterLocked(Clipboard& c, std::string_view name) {
    const std::string key = Lower(name);
    auto it = c.names.find(key);
    if (it != c.names.end()) {
        return it->second;
    }
    const uint32_t number = kFirstRegisteredFormat + static_cast<uint32_t>(c.names.size());
    c.names.emplace(key, number);
    c.numbers.emplace(number, std::string(name));
    return number;
}

// This process's number for an entry of the file.
uint32_t NumberOfLocked(Clipboard& c, const ClipboardEntry& e) {
    // Named entries are registered on sight, since the number a name gets is local to each
    // process; standard formats carry their number directly.
    return e.name.empty() ? e.format : RegisterLocked(c, e.name);
}

// Reads from the start and stops after the first chunk that takes it past kMaxClipboardBytes + 1
// bytes, enough for DecodeClipboard to see the file as oversized without reading it whole. A read
// error or end of file returns what was read.
std::string ReadAll(int fd) {
    std::string out;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0 || out.size() + static_cast<size_t>(n) > detail::kMaxClipboardBytes + 1) {
            if (n > 0) {
                out.append(buffer, static_cast<size_t>(n));
            }
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// A damaged file is reported on stderr and read as empty rather than failing the open.
std::vector<ClipboardEntry> ReadEntries(int fd) {
    auto entries = detail::DecodeClipboard(ReadAll(fd));
    if (!entries) {
        std::fprintf(stderr, "clipboard: the clipboard file is damaged; it reads as empty\n");
        return {};
    }
    return std::move(*entries);
}

void FreeHandedLocked(Clipboard& c) {
    for (const HGlobal h : c.handed) {
        GlobalFree(h);
    }
    c.handed.clear();
}

int OpenFile() {
    const std::string path = FilePath();
    // The file is created on first use with owner-only permissions; fchmod also narrows a file
    // that already existed with wider ones.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
    }
    return fd;
}

}  // namespace

// Holding has two levels: the mutex guards this process's state, and a non-blocking exclusive
// flock keeps other processes out. A second open in this process fails before touching the file,
// and a file locked elsewhere fails at once with access denied rather than waiting.
bool OpenClipboard(Hwnd owner) {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd >= 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    const int fd = OpenFile();
    if (fd < 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        SetLastError(kErrorAccessDenied);
        return false;
    }
    c.fd = fd;
    c.owner = owner;
    c.dirty = false;
    // Entries are loaded at open, and all reads and changes work on this copy until
    // CloseClipboard.
    c.entries = ReadEntries(fd);
    return true;
}

bool CloseClipboard() {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd < 0) {
        SetLastError(kErrorClipboardNotOpen);
        return false;
    }
    // Only changed contents are written back, and only when the encoding fits in
    // kMaxClipboardBytes; otherwise the file keeps its previous contents.
    if (c.dirty) {
        const std::string bytes = detail::EncodeClipboard(c.entries);
        if (bytes.size() <= detail::kMaxClipboardBytes) {
            if (ftruncate(c.fd, 0) == 0) {
                // Writes from offset 0 after truncating, looping because write may take fewer
                // bytes than asked.
                lseek(c.fd, 0, SEEK_SET);
                size_t done = 0;
                while (done < bytes.size()) {
                    const ssize_t n = write(c.fd, bytes.data() + done, bytes.size() - done);
                    if (n <= 0) {
                        break;
                    }
                    done += static_cast<size_t>(n);
                }
            }
        }
    }
    // Frees every block handed out by GetClipboardData or given to SetClipboardData during this
    // hold, so those handles are invalid after closing.
    FreeHandedLocked(c);
    c.entries.clear();
    // The lock is released only after the write, so other processes reading under a shared lock do
    // not see a half-written file.
    flock(c.fd, LOCK_UN);
    close(c.fd);
    c.fd = -1;
    return true;
}

bool EmptyClipboard() {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd < 0) {
        SetLastError(kErrorClipboardNotOpen);
        return false;
    }
    c.entries.clear();
    c.dirty = true;
    return true;
}

HGlobal SetClipboardData(uint32_t format, HGlobal data) {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd < 0) {
        SetLastError(kErrorClipboardNotOpen);
        return nullptr;
    }
    // A format at or above kFirstRegisteredFormat must already be registered in this process. It
    // is stored by name so other processes can map it to their own numbers.
    const size_t size = GlobalSize(data);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(data));
    if (bytes == nullptr || format == 0) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    ClipboardEntry e;
    if (format >= kFirstRegisteredFormat) {
        auto it = c.numbers.find(format);
        if (it == c.numbers.end()) {
            SetLastError(kErrorInvalidParameter);
            return nullptr;
        }
        e.name = it->second;
    } else {
        e.format = format;
    }
    e.bytes.assign(bytes, bytes + size);
    // Every earlier entry of the same format is removed, so after this call the format has exactly
    // one entry, placed last.
    for (auto it = c.entries.begin(); it != c.entries.end();) {
        it = NumberOfLocked(c, *it) == format ? c.entries.erase(it) : it + 1;
    }
    c.entries.push_back(std::move(e));
    c.dirty = true;
    c.handed.push_back(data);  // the clipboard owns the block from now on
    return data;
}

HGlobal GetClipboardData(uint32_t format) {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.fd < 0) {
        SetLastError(kErrorClipboardNotOpen);
        return nullptr;
    }
    // Each call makes a fresh copy of the first matching entry. The clipboard keeps ownership and
    // frees it at CloseClipboard, so callers must copy the data out before closing.
    for (const ClipboardEntry& e : c.entries) {
        if (NumberOfLocked(c, e) == format) {
            const HGlobal block = GlobalFromBytes(e.bytes.data(), e.bytes.size());
            if (block != nullptr) {
                c.handed.push_back(block);
            }
            return block;
        }
    }
    return nullptr;
}

// Works whether or not the clipboard is held. When held, it checks this process's pending entries;
// otherwise it reads the file under a shared flock, which waits while another process holds the
// exclusive one.
bool IsClipboardFormatAvailable(uint32_t format) {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::vector<ClipboardEntry> entries;
    if (c.fd >= 0) {
        entries = c.entries;
    } else {
        const int fd = OpenFile();
        if (fd < 0) {
            return false;
        }
        flock(fd, LOCK_SH);
        entries = ReadEntries(fd);
        flock(fd, LOCK_UN);
        close(fd);
    }
    for (const ClipboardEntry& e : entries) {
        if (NumberOfLocked(c, e) == format) {
            return true;
        }
    }
    return false;
}

uint32_t RegisterClipboardFormat(std::string_view name) {
    // An empty name is refused with 0 and kErrorInvalidParameter.
    if (name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    return RegisterLocked(c, name);
}

// Only names registered or seen in entries in this process are known; standard formats and unknown
// numbers give an empty string.
std::string GetClipboardFormatName(uint32_t format) {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.numbers.find(format);
    return it == c.numbers.end() ? std::string() : it->second;
}

// Closing does not reset owner, so this reports the window of this process's last successful open.
Hwnd GetClipboardOwner() {
    Clipboard& c = State();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}

// For size 0 nothing is copied, and whatever GlobalAlloc returns is passed on.
HGlobal GlobalFromBytes(const void* bytes, size_t size) {
    const HGlobal block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block != nullptr && size != 0) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

// Copies the whole block by its GlobalSize; a block that cannot be locked gives nullptr.
HGlobal GlobalDuplicate(HGlobal block) {
    const void* data = GlobalLock(block);
    if (data == nullptr) {
        return nullptr;
    }
    const HGlobal copy = GlobalFromBytes(data, GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

bool SetClipboardText(Hwnd owner, WStringView text) {
    if (!OpenClipboard(owner)) {
        return false;
    }
    EmptyClipboard();
    // Only the text's units are copied, leaving the extra char16_t as the terminator; GHND asks
    // for zeroed memory.
    const HGlobal block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(char16_t));
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.data(), text.size() * sizeof(char16_t));
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
    return block != nullptr;
}

// Gives nullopt when the clipboard cannot be opened or holds no CF_UNICODETEXT. The text is copied
// into a WString before CloseClipboard frees the block.
std::optional<WString> GetClipboardText(Hwnd owner) {
    if (!OpenClipboard(owner)) {
        return std::nullopt;
    }
    std::optional<WString> text;
    const HGlobal block = GetClipboardData(CF_UNICODETEXT);
    if (block != nullptr) {
        // The unit count comes from the block size, not from a terminator, so it can include units
        // past the text's end.
        const size_t units = GlobalSize(block) / sizeof(char16_t);
        const auto* data = static_cast<const char16_t*>(GlobalLock(block));
        WString value(data, units);
        // The text ends at its terminator; whatever follows is not text.
        const size_t end = value.find(u'\0');
        if (end != WString::npos) {
            value.resize(end);
        }
        text = std::move(value);
    }
    CloseClipboard();
    return text;
}

}  // namespace plat::ui

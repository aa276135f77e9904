// Dropped files: checked drop handles and their delivery.
#include "platform/ui/shell_drop.h"

#include <map>
#include <mutex>

#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace {

// One pending drop: the dropped paths as UTF-16 and the drop point. It stays in the table until
// DragFinish erases it.
struct Drop {
    std::vector<WString> paths;
    Point point;  // client coordinates of the receiving window
};

struct Drops {
    std::mutex mutex;
    std::map<Hdrop, Drop> live;
    // Drop handles start at 0x3000 and step by 4, in the same scheme as the global memory table.
    Hdrop next = 0x3000;
};

Drops& Table() {
    static auto* table = new Drops;
    return *table;
}

// Passing this index asks for the number of paths instead of one path.
constexpr uint32_t kCount = 0xFFFFFFFFu;

}  // namespace

bool DragAcceptFiles(Hwnd window, bool accept) {
    if (!IsWindow(window)) {
        return false;
    }
    // Sets or clears only the accept-files bit and keeps the rest of the extended style.
    // FileDropTargetAt reads this bit.
    const auto ex = static_cast<uint32_t>(GetWindowLongPtr(window, GWL_EXSTYLE));
    SetWindowLongPtr(
        window, GWL_EXSTYLE,
        static_cast<intptr_t>(accept ? ex | WS_EX_ACCEPTFILES : ex & ~WS_EX_ACCEPTFILES));
    return true;
}

uint32_t DragQueryFileW(Hdrop drop, uint32_t index, char16_t* buffer, uint32_t size) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto it = Table().live.find(drop);
    if (it == Table().live.end()) {
        return 0;
    }
    const auto& paths = it->second.paths;
    if (index == kCount) {
        return static_cast<uint32_t>(paths.size());
    }
    if (index >= paths.size()) {
        return 0;
    }
    const WString& path = paths[index];
    // With no buffer, returns the path length in UTF-16 units, without the terminator.
    if (buffer == nullptr) {
        return static_cast<uint32_t>(path.size());
    }
    if (size == 0) {
        return 0;
    }
    // Truncates to leave room for the terminator. For example, a 10-unit path with size 5 copies 4
    // units, writes the NUL at index 4 and returns 4.
    const size_t n = std::min<size_t>(path.size(), size - 1);
    std::copy_n(path.data(), n, buffer);
    buffer[n] = u'\0';
    return static_cast<uint32_t>(n);
}

uint32_t DragQueryFile(Hdrop drop, uint32_t index, char* buffer, uint32_t size) {
    std::string narrow;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto it = Table().live.find(drop);
        if (it == Table().live.end()) {
            return 0;
        }
        if (index == kCount) {
            return static_cast<uint32_t>(it->second.paths.size());
        }
        if (index >= it->second.paths.size()) {
            return 0;
        }
        // The path is converted to the narrow encoding under the lock. It is copied out after the
        // lock is released, so lengths and truncation count narrow bytes, not UTF-16 units.
        narrow = Utf8ToAnsi(Utf16ToUtf8(it->second.paths[index]));
    }
    if (buffer == nullptr) {
        return static_cast<uint32_t>(narrow.size());
    }
    if (size == 0) {
        return 0;
    }
    const size_t n = std::min<size_t>(narrow.size(), size - 1);
    std::copy_n(narrow.data(), n, buffer);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

bool DragQueryPoint(Hdrop drop, Point* point) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto it = Table().live.find(drop);
    // Fails without writing anything when the handle is unknown or no output pointer was given.
    if (it == Table().live.end() || point == nullptr) {
        return false;
    }
    *point = it->second.point;
    return true;
}

void DragFinish(Hdrop drop) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    // Erasing an unknown or already finished handle does nothing.
    Table().live.erase(drop);
}

Hwnd FileDropTargetAt(Point screen) {
    // Walks up from the window under the point and stops at the first window with the accept-files
    // style. The walk ends at the first top-level (non-child) window, so a drop never reaches past
    // it to an owner or another top-level window.
    for (Hwnd w = WindowFromPoint(screen); w; w = GetParent(w)) {
        if ((GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0) {
            return w;
        }
        if ((GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) == 0) {
            break;
        }
    }
    return kNoWindow;
}

bool DropFiles(Point screen, const std::vector<std::string>& paths) {
    const Hwnd target = FileDropTargetAt(screen);
    if (!target || paths.empty()) {
        return false;
    }
    // The paths are converted before the table lock is taken, so the conversion runs outside the
    // mutex.
    Drop drop;
    for (const std::string& p : paths) {
        drop.paths.push_back(Utf8ToUtf16(p));
    }
    drop.point = screen;
    // The point is stored in the target's client coordinates, which DragQueryPoint reports.
    ScreenToClient(target, &drop.point);
    Hdrop handle = 0;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        handle = Table().next;
        Table().next += 4;
        Table().live.emplace(handle, std::move(drop));
    }
    // The handle travels as wParam, and the receiving window releases it with DragFinish. If
    // posting fails nobody would, so the drop is removed here.
    if (!PostMessage(target, WM_DROPFILES, handle, 0)) {
        DragFinish(handle);
        return false;
    }
    return true;
}

}  // namespace plat::ui

// Window operations on another process's window, through the owner
// thread's socket, and serving them on this side.
#include "remote.h"

#include <cstring>

#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui::detail {

namespace {

// Commands to another process wait at most this long for the owner thread's answer.
constexpr uint32_t kRemoteCommandTimeoutMs = 5000;

}  // namespace

bool IsLocalWindow(Hwnd hwnd) {
    // A window is local when this process's window manager finds the handle. The lookup runs under
    // its lock.
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return FindLocked(hwnd) != nullptr;
}

std::optional<DirEntry> RemoteEntry(Hwnd hwnd) {
    Directory* dir = Directory::Get();
    if (dir == nullptr || !hwnd) {
        return std::nullopt;
    }
    auto e = dir->Find(hwnd);
    // Both pid and process start time are compared, since a pid alone can be reused by a later
    // process. An entry matching both is this process's own, which must not go through a socket.
    if (!e || (e->pid == dir->pid() && e->processStart == dir->processStart())) {
        return std::nullopt;  // unknown, or ours but gone meanwhile
    }
    return e;
}

std::optional<Reply> RemoteCommand(Hwnd hwnd, WindowCommand command, uint64_t wParam,
                                   std::string payload, bool wait) {
    auto e = RemoteEntry(hwnd);
    // An entry with no socket name has no thread serving it, so the command fails as an invalid
    // handle.
    if (!e || e->socket.empty()) {
        SetLastError(kErrorInvalidWindowHandle);
        return std::nullopt;
    }
    Request r;
    r.kind = RequestKind::Command;
    r.hwnd = hwnd;
    r.message = static_cast<uint32_t>(command);
    r.wParam = wParam;
    r.payload = std::move(payload);
    return CallRemote(e->socket, std::move(r), kRemoteCommandTimeoutMs, wait);
}

std::string EncodeWindowPos(const WindowPos& pos) {
    // Six int32 values in host memory order, 24 bytes in all. DecodeWindowPos accepts only exactly
    // this size, and the handle and flags are cast to int32 and back.
    std::string out(sizeof(int32_t) * 6, '\0');
    const int32_t values[6] = {static_cast<int32_t>(pos.insertAfter.value),
                               pos.x,
                               pos.y,
                               pos.cx,
                               pos.cy,
                               static_cast<int32_t>(pos.flags)};
    std::memcpy(out.data(), values, sizeof values);
    return out;
}

std::optional<WindowPos> DecodeWindowPos(const std::string& bytes) {
    int32_t values[6];
    if (bytes.size() != sizeof values) {
        return std::nullopt;
    }
    std::memcpy(values, bytes.data(), sizeof values);
    WindowPos pos;
    pos.insertAfter = Hwnd{static_cast<uint32_t>(values[0])};
    pos.x = values[1];
    pos.y = values[2];
    pos.cx = values[3];
    pos.cy = values[4];
    pos.flags = static_cast<uint32_t>(values[5]);
    return pos;
}

LResult ServeWindowCommand(const Request& r) {
    switch (static_cast<WindowCommand>(r.message)) {
        case WindowCommand::Show:
            // Each command answers 1 on success and 0 otherwise. SetPos also answers 0 when the
            // payload is not exactly 24 bytes.
            return ShowWindow(r.hwnd, static_cast<ShowCmd>(r.wParam)) ? 1 : 0;
        case WindowCommand::Foreground:
            return SetForegroundUnlessOvertaken(r.hwnd) ? 1 : 0;
        case WindowCommand::BringToTop:
            return BringWindowToTop(r.hwnd) ? 1 : 0;
        case WindowCommand::SetPos: {
            auto pos = DecodeWindowPos(r.payload);
            return pos && SetWindowPos(r.hwnd, *pos) ? 1 : 0;
        }
    }
    // A command number outside the enum answers 0.
    return 0;
}

}  // namespace plat::ui::detail

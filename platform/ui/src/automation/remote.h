// Window operations that reach a window of another process of the user.
#pragma once

#include <optional>
#include <string>

#include "directory.h"
#include "ipc.h"
#include "platform/ui/window.h"

namespace plat::ui::detail {

bool IsLocalWindow(Hwnd hwnd);
// The directory entry of a live window of another process.
std::optional<DirEntry> RemoteEntry(Hwnd hwnd);
// Sends a window command to the owner thread of another process's window;
// without `wait` it does not wait for the answer.
std::optional<Reply> RemoteCommand(Hwnd hwnd, WindowCommand command, uint64_t wParam,
                                   std::string payload, bool wait);

std::string EncodeWindowPos(const WindowPos& pos);
std::optional<WindowPos> DecodeWindowPos(const std::string& bytes);

}  // namespace plat::ui::detail

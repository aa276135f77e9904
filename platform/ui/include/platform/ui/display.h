// The display: screen size, composition of the screen and snapshots.
//
// The display is a front over an installed backend. The built-in backend is
// headless: every window renders into memory, and the screen is composited
// on request from this process's visible windows in z-order (top-level
// windows over black, children over their parents, layered windows with
// their per-pixel alpha times their constant alpha; minimised windows are
// not drawn). An X11 backend can be installed later without changing
// callers.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/gdi.h"
#include "platform/ui/types.h"

namespace plat::ui {

// Screen size. Starts from VXT_SCREEN_SIZE ("1280x1024"), else 1920 x 1080;
// tests set it per case. Changing it posts WM_DISPLAYCHANGE to the
// top-level windows of this process.
Size GetScreenSize();
void SetScreenSize(Size size);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

// The screen as it looks now (screen size, opaque).
BitmapPtr ComposeScreen();
// One window with its children, in its own size (its surface for a layered
// window). nullptr for an invalid or foreign window.
BitmapPtr ComposeWindow(Hwnd hwnd);
// PNG snapshots (Windows-form or Linux paths); false when not written.
bool SaveScreenPng(std::string_view path);
bool SaveWindowPng(Hwnd hwnd, std::string_view path);

// What the window manager tells the display. Every call comes with no lock
// of the window system held; a backend may read window state.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual Size ScreenSize() = 0;
    virtual void SetScreenSize(Size size) = 0;
    // A top-level window became visible on the screen (shown, restored).
    virtual void WindowShown(Hwnd hwnd) = 0;
    // A window's image changed (end of a paint, layered update).
    virtual void WindowUpdated(Hwnd hwnd) = 0;
};
// Replaces the backend (nullptr restores the headless one).
void InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend);

}  // namespace plat::ui

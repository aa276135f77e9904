// The display: screen size, composition of the screen and snapshots.
//
// The display is a front over an installed backend, chosen at the first use
// of the display:
//   VXT_DISPLAY=headless  every window renders into memory only;
//   VXT_DISPLAY=x11       the windows are also X windows on $DISPLAY;
//   unset                 x11 when DISPLAY is set, else headless.
// An X display that cannot be opened leaves the headless one, with an error
// line on standard error.
//
// Whatever the backend, every window keeps its image in memory, and the
// screen is composited on request from this process's visible windows in
// z-order (top-level windows over black, children over their parents,
// layered windows with their per-pixel alpha times their constant alpha;
// minimised windows are not drawn).
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/metrics.h"
#include "platform/ui/types.h"

namespace plat::ui {

// Screen size. Headless: starts from VXT_SCREEN_SIZE ("1280x1024"), else
// 1920 x 1080; tests set it per case. On X: the primary output's size. A
// change posts WM_DISPLAYCHANGE to the top-level windows of this process.
Size GetScreenSize();
void SetScreenSize(Size size);

// Colour depth of the display, in bits per pixel of its one plane: 32,
// unless SetDisplayBitsPerPixel() or the environment variable
// VXT_DISPLAY_DEPTH (1 to 32) names another. Every device context answers
// GetDeviceCaps(PLANES) with 1 and GetDeviceCaps(BITSPIXEL) with it; the
// pixels themselves stay 32-bit.
int GetDisplayBitsPerPixel();
// 0 goes back to the default; values outside 1 to 32 are ignored.
void SetDisplayBitsPerPixel(int bits);

// GetSystemMetrics and the screen metrics are in metrics.h.

// The screen as it looks now (screen size, opaque).
BitmapPtr ComposeScreen();
// One window with its children, in its own size (its surface for a layered
// window). nullptr for an invalid or foreign window.
BitmapPtr ComposeWindow(Hwnd hwnd);
// PNG snapshots (Windows-form or Linux paths); false when not written.
bool SaveScreenPng(std::string_view path);
bool SaveWindowPng(Hwnd hwnd, std::string_view path);

// What the real display shows now (the X screen read back from the server,
// the primary output's area), opaque. nullptr on the headless display, which
// has no screen beyond ComposeScreen.
BitmapPtr CaptureDisplay();
bool SaveDisplayPng(std::string_view path);

// What changed about a window, as the window manager tells the display.
enum class WindowChange {
    Shown,      // a top-level window became visible on the screen (shown, restored)
    Hidden,     // hidden
    Minimized,  // minimised (it stays "visible" but is not drawn)
    Image,      // its image changed (end of a paint, layered update)
    Moved,      // position or size
    Restacked,  // z-order: raised, lowered, into or out of the top-most band
    Title,
    Style,      // styles or extended styles (layered, top-most, caption)
    Destroyed,  // gone: the handle names no window any more
};

// Where a display's keyboard is: the display's own id of the window that has
// it (0: not known), and the top-level window of this process that it is
// (none when it is another program's).
struct KeyboardPlace {
    uint32_t id = 0;
    Hwnd window;
};

// A display backend. Every call comes with no lock of the window system
// held, on any thread; a backend may read window state and may call the
// window system, but must not wait for a window's thread. The user's
// processes change the foreground one at a time: ForegroundChanged,
// KeyboardFocus and the Restacked change that goes with a new foreground
// come while a change is being made, and must not make another.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual Size ScreenSize() = 0;
    virtual void SetScreenSize(Size size) = 0;
    virtual void WindowChanged(Hwnd hwnd, WindowChange change) = 0;

    // The rest has defaults for a display that keeps no screen of its own.
    // The user's foreground window is now `hwnd` (a window of this process):
    // the display gives it the keyboard, done before the call returns, and
    // answers where the keyboard is after it.
    virtual KeyboardPlace ForegroundChanged(Hwnd) { return {}; }
    // Where the keyboard is now, asked of the display (not known, for a
    // display without a keyboard of its own).
    virtual KeyboardPlace KeyboardFocus() { return {}; }
    // The mouse capture went to `hwnd` (kNoWindow: released).
    virtual void CaptureChanged(Hwnd) {}
    // A hot key of this process: false when the display cannot give it
    // (another program holds the combination).
    virtual bool HotKeyRegistered(uint32_t /*modifiers*/, VirtualKey) { return true; }
    virtual void HotKeyUnregistered(uint32_t /*modifiers*/, VirtualKey) {}
    // Moves the real pointer; false when there is none (the window system
    // then moves its own and posts the mouse move itself).
    virtual bool MoveCursor(Point) { return false; }
    // Where the real pointer is; nullopt when there is none.
    virtual std::optional<Point> CursorPosition() { return std::nullopt; }
    // The show-cursor count crossed zero.
    virtual void CursorVisibilityChanged(bool /*visible*/) {}
    // The character a key message gives, as the keyboard layout made it
    // when the key was pressed (scanCode as in the message's lParam);
    // nullopt when the display did not deliver that key.
    virtual std::optional<uint32_t> CharacterOfKey(VirtualKey, uint32_t /*scanCode*/) {
        return std::nullopt;
    }
    // What the display's screen shows (CaptureDisplay).
    virtual BitmapPtr CaptureScreen() { return nullptr; }
};
// Replaces the backend (nullptr restores the headless one).
void InstallDisplayBackend(std::unique_ptr<DisplayBackend> backend);

}  // namespace plat::ui

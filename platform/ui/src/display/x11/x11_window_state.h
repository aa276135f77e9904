// What the X backend reads of the window manager's state, in one locked
// copy at a time (the backend never holds the window-system lock itself).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/types.h"

namespace plat::ui::x11 {

struct TopLevelState {
    Hwnd hwnd;
    uint32_t threadId = 0;
    Hwnd owner;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;  // screen coordinates
    bool visible = false;
    bool minimized = false;
    bool layered = false;
    bool topmost = false;
    uint8_t constantAlpha = 255;  // of a layered window
    std::string title;
    std::string className;
    int64_t zStamp = 0;
};

// The top-level window a window belongs to (itself for a top-level one);
// kNoWindow when it names no window of this process.
Hwnd TopLevelOf(Hwnd hwnd);
// A top-level window of this process; nullopt when it is gone or a child.
std::optional<TopLevelState> ReadTopLevel(Hwnd hwnd);

// The picture of a top-level window as the screen shows it, in its own size:
// its surface, or its composition with the children it shows.
struct WindowImage {
    BitmapPtr image;
    bool layered = false;
    bool perPixelAlpha = false;
    std::optional<ColorRef> colorKey;
};
std::optional<WindowImage> ReadImage(Hwnd hwnd);

// This process's top-level windows, top of the z-order first.
struct Stacking {
    Hwnd hwnd;
    int64_t zStamp = 0;
    bool topmost = false;
};
std::vector<Stacking> LocalStacking();

struct HotKeyCombination {
    uint32_t modifiers = 0;
    VirtualKey key = 0;
    friend bool operator<(const HotKeyCombination& a, const HotKeyCombination& b) {
        return a.modifiers != b.modifiers ? a.modifiers < b.modifiers : a.key < b.key;
    }
};
// The hot keys this process holds.
std::vector<HotKeyCombination> LocalHotKeys();

}  // namespace plat::ui::x11

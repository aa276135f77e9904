// Copies of window-manager state for the X backend.
#include "x11_window_state.h"

#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui::x11 {

using namespace plat::ui::detail;

// Takes the window-manager mutex so the lookup and the walk to the root see one consistent state;
// a null root gives kNoWindow.
Hwnd TopLevelOf(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* root = RootLocked(FindLocked(hwnd));
    return root != nullptr ? root->handle : kNoWindow;
}

std::optional<TopLevelState> ReadTopLevel(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const Window* w = FindLocked(hwnd);
    // A window being destroyed counts as gone, so callers never act on a top-level window that is
    // being torn down.
    if (w == nullptr || w->IsChild() || w->destroying) {
        return std::nullopt;
    }
    TopLevelState s;
    s.hwnd = hwnd;
    s.threadId = w->threadId;
    s.owner = w->owner;
    s.style = w->style;
    s.exStyle = w->exStyle;
    s.rect = w->rect;
    s.visible = w->visible;
    s.minimized = w->minimized;
    s.layered = w->IsLayered();
    s.topmost = IsTopmostLocked(*w);
    // Alpha comes from the blend of a window layered by update, else from its layered attributes;
    // in any other case it keeps the default 255.
    if (s.layered && w->layeredByUpdate) {
        s.constantAlpha = w->blend.constantAlpha;
    } else if (s.layered && w->layeredAttributes) {
        s.constantAlpha = w->constantAlpha;
    }
    s.title = w->title;
    s.className = w->cls ? w->cls->name : std::string();
    s.zStamp = w->zStamp;
    return s;
}

// Copies what it needs under the lock and composes after the lock is released, since ComposeWindow
// is called without the mutex held.
std::optional<WindowImage> ReadImage(Hwnd hwnd) {
    WindowImage out;
    bool compose = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Window* w = FindLocked(hwnd);
        if (w == nullptr || w->IsChild()) {
            return std::nullopt;
        }
        out.image = w->surface;
        out.layered = w->IsLayered();
        if (w->IsLayered() && w->layeredByUpdate) {
            out.perPixelAlpha = (w->blend.alphaFormat & AC_SRC_ALPHA) != 0;
        }
        out.colorKey = w->IsLayered() ? w->colorKey : std::nullopt;
        for (Hwnd c : w->children) {
            const Window* child = FindLocked(c);
            // Composition is needed only when at least one child is visible; a child handle that
            // no longer finds a window counts as hidden.
            compose = compose || (child != nullptr && child->visible);
        }
    }
    // Children are drawn into their top-level window's picture.
    if (compose) {
        out.image = ComposeWindow(hwnd);
    }
    // A window with no surface and no composed picture yields nullopt.
    if (!out.image) {
        return std::nullopt;
    }
    return out;
}

// Entries keep TopLevelOrderLocked's order, each with its stamp and topmost flag, all read under
// one lock.
std::vector<Stacking> LocalStacking() {
    std::vector<Stacking> out;
    std::lock_guard<std::mutex> lock(Wm().mutex);
    for (const Window* w : TopLevelOrderLocked()) {
        out.push_back(Stacking{w->handle, w->zStamp, IsTopmostLocked(*w)});
    }
    return out;
}

// Copies only the modifiers and key of each registered hot key, in the registry's order;
// duplicates are copied as they are.
std::vector<HotKeyCombination> LocalHotKeys() {
    std::vector<HotKeyCombination> out;
    std::lock_guard<std::mutex> lock(Wm().mutex);
    for (const HotKey& k : Wm().hotKeys) {
        out.push_back(HotKeyCombination{k.modifiers, k.key});
    }
    return out;
}

}  // namespace plat::ui::x11

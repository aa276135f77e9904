// Moving a window under another parent, or out to the top level.
#include "../wm.h"
#include "platform/ui/window.h"

namespace plat::ui {

using namespace detail;

// Checks run under the lock, which is then released for ReleaseActivation, because it may send
// messages; the window and parent are looked up again afterwards since either may have been
// destroyed meanwhile. Returns the old parent, or kNoWindow when it was top level.
Hwnd SetParent(Hwnd hwnd, Hwnd newParent) {
    bool leavesTopLevel = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Window* w = FindLocked(hwnd);
        if (w == nullptr || (newParent && FindLocked(newParent) == nullptr)) {
            SetLastError(kErrorInvalidWindowHandle);
            return kNoWindow;
        }
        // Refusing a new parent inside the window's own subtree keeps the tree free of cycles.
        if (newParent == hwnd || (newParent && IsDescendantLocked(newParent, hwnd))) {
            SetLastError(kErrorInvalidParameter);
            return kNoWindow;
        }
        leavesTopLevel = !w->IsChild() && newParent;
    }
    // A top-level window that becomes a child gives up activation and focus
    // first, as it would when hidden.
    if (leavesTopLevel) {
        ReleaseActivation(hwnd);
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    Window* parent = newParent ? FindLocked(newParent) : nullptr;
    if (w == nullptr || (newParent && parent == nullptr)) {
        SetLastError(kErrorInvalidWindowHandle);
        return kNoWindow;
    }
    const Hwnd previous = w->IsChild() ? w->parent : kNoWindow;
    if (w->IsChild()) {
        if (Window* old = FindLocked(w->parent)) {
            std::erase(old->children, hwnd);
        }
    } else {
        // A top-level window leaves the published list before being attached elsewhere.
        UnpublishLocked(*w);
    }
    if (parent != nullptr) {
        w->style = (w->style | WS_CHILD) & ~WS_POPUP;
        w->parent = newParent;
        // The owner is dropped when the window becomes a child.
        w->owner = kNoWindow;
        // The moved child goes to the front of the parent's children list.
        parent->children.insert(parent->children.begin(), hwnd);
    } else {
        w->style = (w->style & ~WS_CHILD) | WS_POPUP;
        w->parent = kNoWindow;
        // Back at top level it takes a fresh z stamp and is published again, with WS_POPUP set in
        // place of WS_CHILD.
        w->zStamp = NextZStampLocked(false);
        PublishLocked(*w);
    }
    SetLastError(kErrorSuccess);
    return previous;
}

}  // namespace plat::ui

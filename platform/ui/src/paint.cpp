// Update regions: invalidating, validating and forcing a paint.
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

// Keeps each window's pending update as one rectangle in client coordinates, guarded by the
// window-manager mutex. InvalidateRect clips the given area to the client rectangle, merges it
// into the update rectangle and wakes the owning thread's queue. ValidateRect clears the update
// only when the validated area covers it whole, and GetUpdateRect reports it. UpdateWindow sends
// WM_PAINT right away when there is something to paint, and RedrawWindow combines these steps
// according to its flags.
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    const Rect inner = ClientRectLocked(*w);
    const Rect client{0, 0, inner.Width(), inner.Height()};
    // A null rect means the whole client area. An area that clips to nothing leaves the window
    // unchanged but still returns true.
    const Rect area = rect != nullptr ? Intersect(*rect, client) : client;
    if (area.IsEmpty()) {
        return true;
    }
    w->update = w->update ? Union(*w->update, area) : area;
    // Erase requests accumulate until the update is cleared.
    w->erasePending = w->erasePending || erase;
    if (QueuePtr q = QueueOfThreadLocked(w->threadId)) {
        q->Wake();
    }
    return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    if (rect == nullptr || !w->update) {
        w->update.reset();
        w->erasePending = false;
        return true;
    }
    // The update area stays a rectangle: validating a part that covers it
    // whole empties it, other parts leave it.
    const Rect left = Intersect(*w->update, *rect);
    // Example: an update of {0,0,100,100} validated with {0,0,50,100} intersects to a smaller
    // rectangle, so nothing is cleared.
    if (left == *w->update) {
        w->update.reset();
        w->erasePending = false;
    }
    return true;
}

bool GetUpdateRect(Hwnd hwnd, Rect* rect) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    if (w == nullptr || !w->update || w->update->IsEmpty()) {
        if (rect != nullptr) {
            *rect = Rect{};
        }
        return false;
    }
    if (rect != nullptr) {
        *rect = *w->update;
    }
    return true;
}

bool UpdateWindow(Hwnd hwnd) {
    bool needed = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return false;
        }
        // The decision is made under the lock, but SendMessage is called after releasing it,
        // because the window procedure may call InvalidateRect or other functions that take the
        // same non-recursive mutex. Hidden windows and layeredByUpdate windows are not painted
        // here.
        needed = w->update && !w->update->IsEmpty() && !w->layeredByUpdate && IsShownLocked(*w);
    }
    if (needed) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return true;
}

bool RedrawWindow(Hwnd hwnd, const Rect* rect, uint32_t flags) {
    // The steps run in a fixed order: frame, invalidate, validate, then paint now, so
    // RDW_UPDATENOW sees the region the other flags left.
    if ((flags & RDW_FRAME) != 0) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Window* w = FindLocked(hwnd)) {
            InvalidateFrameLocked(*w);
        }
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_VALIDATE) != 0) {
        ValidateRect(hwnd, rect);
    }
    if ((flags & RDW_UPDATENOW) != 0) {
        UpdateWindow(hwnd);
    }
    return true;
}

}  // namespace plat::ui

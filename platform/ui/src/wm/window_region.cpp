// Window regions: stored on the window, read by composition and hit tests.
#include "platform/ui/window_region.h"

#include "../wm.h"

namespace plat::ui {

using namespace detail;

bool SetWindowRgn(Hwnd hwnd, std::optional<Region> region, bool redraw) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        // An empty optional clears the shape; the region is held as shared and const, so readers
        // can keep it after the lock is released.
        w->shape = region ? std::make_shared<const Region>(std::move(*region)) : nullptr;
    }
    // Redraw only notifies the window that it was updated; nothing is painted here.
    if (redraw) {
        NotifyWindowUpdated(hwnd);
    }
    return true;
}

// The copy is made outside the lock from the shared pointer; a window with no region gives
// RGN_ERROR just as a bad handle does, and one rectangle counts as simple.
int GetWindowRgn(Hwnd hwnd, Region* region) {
    std::shared_ptr<const Region> shape;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        const Window* w = FindLocked(hwnd);
        if (w == nullptr || !w->shape) {
            return RGN_ERROR;
        }
        shape = w->shape;
    }
    if (region != nullptr) {
        *region = *shape;
    }
    if (shape->IsEmpty()) {
        return NULLREGION;
    }
    return shape->Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace plat::ui

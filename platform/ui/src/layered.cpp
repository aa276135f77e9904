// Layered windows: the per-pixel image of UpdateLayeredWindow, constant
// alpha and colour key, and looking the update function up by name.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>

#include "gdi/gdi_internal.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

bool UpdateLayeredWindow(Hwnd hwnd, const LayeredUpdate& update) {
    Rect rect;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        // A window whose layering was set through SetLayeredWindowAttributes is refused here. A
        // missing handle gives the invalid-handle error; a non-layered window gives invalid
        // parameter.
        if (w == nullptr || !w->IsLayered() || w->layeredAttributes) {
            SetLastError(w == nullptr ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
            return false;
        }
        // Only a copy of the rectangle is kept. The image work below runs without the
        // window-manager mutex, and the window is looked up again before it is changed.
        rect = w->rect;
    }
    if (update.position) {
        // A new position keeps the present size: rect 10,10-110,60 moved to 200,0 becomes
        // 200,0-300,50.
        rect = Rect{update.position->x, update.position->y, update.position->x + rect.Width(),
                    update.position->y + rect.Height()};
    }
    if (update.size) {
        // A size below zero or above kMaxBitmapSide on either side fails; a valid size keeps the
        // top-left corner.
        if (update.size->cx < 0 || update.size->cy < 0 || update.size->cx > kMaxBitmapSide ||
            update.size->cy > kMaxBitmapSide) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        rect.right = rect.left + update.size->cx;
        rect.bottom = rect.top + update.size->cy;
    }
    BitmapPtr image;
    const bool newImage = update.source != nullptr;
    // With a source but an empty rectangle, no copy is made and image stays null, and that null is
    // still stored as the surface below.
    if (newImage && !rect.IsEmpty()) {
        Dc::State* src = update.source->state();
        BitmapPtr source = src != nullptr ? src->target : nullptr;
        if (!source) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        image = Bitmap::Create(rect.Width(), rect.Height());
        if (!image) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        const Point o = src->origin;
        // scoped_lock takes both bitmap mutexes together, so their order of locking cannot
        // deadlock against another caller.
        std::scoped_lock lock(MutexOf(*image), MutexOf(*source));
        cairo_t* cr = cairo_create(SurfaceOf(*image));
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The negative offset puts the source point sourceOrigin plus the DC origin at the image's
        // 0,0. For example, sourceOrigin 5,3 with origin 0,0 copies source pixel 5,3 to 0,0. The
        // SOURCE operator replaces pixels and alpha instead of blending.
        cairo_set_source_surface(cr, SurfaceOf(*source), -(update.sourceOrigin.x + o.x),
                                 -(update.sourceOrigin.y + o.y));
        cairo_paint(cr);
        cairo_destroy(cr);
        CopyTextsLocked(*source, *image);
    }
    bool moved = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        // The window may have been destroyed while the lock was released; this path sets no last
        // error.
        if (w == nullptr) {
            return false;
        }
        moved = rect.left != w->rect.left || rect.top != w->rect.top;
        w->rect = rect;
        if (newImage) {
            w->surface = image;
        }
        w->layeredByUpdate = true;
        w->blend = update.blend;
        // ULW_OPAQUE drops per-pixel alpha and forces full constant alpha. Without ULW_ALPHA, only
        // the per-pixel alpha is dropped and the caller's constant alpha stays.
        if ((update.flags & ULW_OPAQUE) != 0) {
            w->blend.alphaFormat = 0;
            w->blend.constantAlpha = 255;
        } else if ((update.flags & ULW_ALPHA) == 0) {
            w->blend.alphaFormat = 0;
        }
        if ((update.flags & ULW_COLORKEY) != 0) {
            w->colorKey = update.colorKey;
        } else {
            w->colorKey.reset();
        }
        w->update.reset();
        PublishLocked(*w);
    }
    (void)moved;
    // The notification is sent after the window-manager mutex is released.
    NotifyWindowUpdated(hwnd);
    return true;
}

bool SetLayeredWindowAttributes(Hwnd hwnd, ColorRef colorKey, uint8_t alpha, uint32_t flags) {
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr || !w->IsLayered()) {
            // Unlike UpdateLayeredWindow, this failure sets no last error.
            return false;
        }
        // This switches the window to attribute mode, and later UpdateLayeredWindow calls on it
        // fail.
        w->layeredAttributes = true;
        w->layeredByUpdate = false;
        w->constantAlpha = (flags & LWA_ALPHA) != 0 ? alpha : 255;
        if ((flags & LWA_COLORKEY) != 0) {
            w->colorKey = colorKey;
        } else {
            w->colorKey.reset();
        }
        // A new surface is made only when none exists or its size no longer matches the rectangle.
        // An empty rectangle leaves no surface. The whole window is then invalidated.
        if (!w->surface || w->surface->Width() != w->rect.Width() ||
            w->surface->Height() != w->rect.Height()) {
            w->surface =
                w->rect.IsEmpty() ? nullptr : Bitmap::Create(w->rect.Width(), w->rect.Height());
        }
        InvalidateAllLocked(*w, true);
    }
    NotifyWindowUpdated(hwnd);
    return true;
}

namespace {

std::mutex g_absentMutex;
// Holds the names SetSystemFunctionAbsent marked, for which GetSystemFunction returns null. The
// set is allocated once and never freed, so it outlives static destruction.
std::set<std::string>& Absent() {
    static auto* absent = new std::set<std::string>;
    return *absent;
}

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 valid for tolower.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

void* GetSystemFunction(std::string_view module, std::string_view name) {
    const std::string m = Lower(module);
    // The module name is matched without regard to case, but the function name must match exactly.
    if (m != "user32.dll" && m != "user32") {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_absentMutex);
        if (Absent().count(std::string(name)) != 0) {
            return nullptr;
        }
    }
    if (name == "UpdateLayeredWindow") {
        return reinterpret_cast<void*>(&UpdateLayeredWindow);
    }
    if (name == "SetLayeredWindowAttributes") {
        return reinterpret_cast<void*>(&SetLayeredWindowAttributes);
    }
    return nullptr;
}

UpdateLayeredWindowFunction LookupUpdateLayeredWindow(std::string_view module,
                                                      std::string_view name) {
    // Any other name gives null even where GetSystemFunction would resolve it, so the cast below
    // only ever applies to UpdateLayeredWindow.
    if (name != "UpdateLayeredWindow") {
        return nullptr;
    }
    return reinterpret_cast<UpdateLayeredWindowFunction>(GetSystemFunction(module, name));
}

void SetSystemFunctionAbsent(std::string_view name, bool absent) {
    std::lock_guard<std::mutex> lock(g_absentMutex);
    // Marking a name twice, or clearing an unmarked name, changes nothing.
    if (absent) {
        Absent().insert(std::string(name));
    } else {
        Absent().erase(std::string(name));
    }
}

}  // namespace plat::ui

// The system libraries that components load by name for optional entries:
// "USER32.DLL" answers from the window system's function table,
// "UxTheme.dll" answers the buffered-paint entries only (no themes here).
#include "platform/module_handle.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/buffered_paint.h"

namespace plat::ui {

namespace {

void* SystemEntry(std::string_view module, std::string_view name) {
    return GetSystemFunction(module, name);
}

void* ThemeEntry(std::string_view, std::string_view name) {
    if (name == "BeginBufferedPaint") {
        return reinterpret_cast<void*>(&BeginBufferedPaint);
    }
    if (name == "BufferedPaintSetAlpha") {
        return reinterpret_cast<void*>(&BufferedPaintSetAlpha);
    }
    if (name == "EndBufferedPaint") {
        return reinterpret_cast<void*>(&EndBufferedPaint);
    }
    return nullptr;
}

// Registered when the window system is loaded: a program that can bind
// window functions has this library.
[[maybe_unused]] const bool g_registered = [] {
    RegisterPseudoModule("USER32.DLL", &SystemEntry);
    RegisterPseudoModule("UxTheme.dll", &ThemeEntry);
    return true;
}();

}  // namespace

}  // namespace plat::ui

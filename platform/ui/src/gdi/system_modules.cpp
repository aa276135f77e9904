// The system libraries that components load by name for optional entries:
// "USER32.DLL" answers from the window system's function table,
// "UxTheme.dll" loads but has none of its entries (no themes here).
#include "platform/module_handle.h"
#include "platform/ui/gdi.h"

namespace plat::ui {

namespace {

void* SystemEntry(std::string_view module, std::string_view name) {
    return GetSystemFunction(module, name);
}

void* NoEntry(std::string_view, std::string_view) {
    return nullptr;
}

// Registered when the window system is loaded: a program that can bind
// window functions has this library.
[[maybe_unused]] const bool g_registered = [] {
    RegisterPseudoModule("USER32.DLL", &SystemEntry);
    RegisterPseudoModule("UxTheme.dll", &NoEntry);
    return true;
}();

}  // namespace

}  // namespace plat::ui

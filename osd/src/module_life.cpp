// What the library does when it is loaded into a process and unloaded.
#include "platform/ui/window.h"

namespace {

// Touches the window system once, so it is set up before any export runs.
__attribute__((constructor)) void OnLibraryLoad() {
    plat::ui::DefWindowProc(plat::ui::kNoWindow, 0, 0, 0);
}

}  // namespace

#include "version_box.h"

#include <cstdio>

#if defined(RELAUNCHER_HAS_UI)
#include "platform/ui/message_box.h"
#endif

void ShowVersionBox(const char* text, const char* caption) {
#if defined(RELAUNCHER_HAS_UI)
    plat::ui::MessageBoxA(plat::ui::kNoWindow, text, caption, plat::ui::MB_OK);
#else
    std::fprintf(stderr, "%s: %s\n", caption, text);
#endif
}

/*
 * Shows the version text, as an OK message box in UI builds or as one stderr line otherwise, and
 * detects the version flag among arguments.
 */
#include "suite/version_box.h"

#include <cstdio>

#include "common/text_string.h"

#if defined(SUITE_HELPERS_HAVE_UI)
#include "platform/ui/message_box.h"
#endif

void ShowVersionBox(const char* text, const char* caption) {
#if defined(SUITE_HELPERS_HAVE_UI)
    plat::ui::MessageBoxA(plat::ui::kNoWindow, text, caption, plat::ui::MB_OK);
#else
    // Without UI the same text is printed as "caption: text", so nothing waits for an answer.
    std::fprintf(stderr, "%s: %s\n", caption, text);
#endif
}

bool AsksForVersion(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (CompareNoCase(argument.c_str(), "-version") == 0) {
            return true;
        }
    }
    return false;
}

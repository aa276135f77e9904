// Points the host's existing Start-menu and desktop shortcuts at the host's
// executable in the application folder. Shortcuts are only rewritten, never
// created.
#pragma once

#include <string>

// `appFolder`: UTF-8 with "/" separators, as the path service gives it.
void RefreshShortcuts(const std::string& appFolder);

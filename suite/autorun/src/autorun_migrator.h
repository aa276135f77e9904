// Moves the host's autorun entry from its old executable name to its new one:
// when the machine-wide Run value "Vextora" starts "Vextora.exe" in the
// application folder, it is changed to start "VextoraTV.exe" there. Any
// other value is left alone.
#pragma once

#include <string>

// `appFolder`: UTF-8 with "/" separators, as the path service gives it.
void MigrateAutorunEntry(const std::string& appFolder);

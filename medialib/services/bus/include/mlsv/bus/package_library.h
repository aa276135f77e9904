// Where the player package's outside libraries (the bus, the user-video
// client, the upload dialog) are found: each is registered under a key of
// HKEY_CLASSES_ROOT, else it lies beside the host program.
#pragma once

#include <string>
#include <string_view>

// The default value of HKEY_CLASSES_ROOT\<classKey> when it is REG_SZ or
// REG_EXPAND_SZ (taken unexpanded) and fits in 260 bytes; otherwise the
// host executable's folder followed by `fileName` (which starts with a
// backslash, as "\deroz.dll").
std::u16string FindPackageLibraryPath(std::u16string_view classKey, std::u16string_view fileName);

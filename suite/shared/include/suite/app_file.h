// Paths of files in the application folder, as the helper programs write
// them into the registry and into shell links.
#pragma once

#include <string_view>

#include "platform/codepage.h"

// The application folder (UTF-8 with "/" separators, as the path service
// gives it), "/" and `relative`, with every "/" turned into a backslash, in
// UTF-16: "C:/Apps/TV" + "VextoraTV.exe" gives "C:\Apps\TV\VextoraTV.exe".
// Written through the wide calls, a folder whose name the ANSI code page
// cannot hold arrives whole.
plat::WString AppFilePath(std::string_view appFolder, std::string_view relative);

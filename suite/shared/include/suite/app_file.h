// Paths of files in the application folder, as the helper programs write
// them into the registry and into shell links.
#pragma once

#include <string>
#include <string_view>

// The application folder (UTF-8 with "/" separators, as the path service
// gives it), "/" and `relative`, with every "/" turned into a backslash, in
// the ANSI code page: "C:/Apps/TV" + "VextoraTV.exe" gives
// "C:\Apps\TV\VextoraTV.exe".
std::string AppFilePath(std::string_view appFolder, std::string_view relative);

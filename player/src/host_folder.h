// Where the player finds its files: under the folder of the running host
// program, never the library's own folder.
#pragma once

#include <string>
#include <string_view>

// The folder part of a Windows-form path in the ANSI code page, up to and
// including its last backslash; the whole path when it has none. A
// double-byte character whose trail byte is 0x5C is never taken for a
// separator.
std::string HostFolderOf(std::string_view path);

// The host program's folder (ANSI, ending in a backslash).
std::string HostFolder();

// A file under the host folder, as UTF-8 for the file calls of the platform
// layer (which converts narrow names itself only when they are ANSI).
std::string HostFileUtf8(std::string_view relativeAnsi);

// Windows-form paths over the Linux file system.
//
// The system's code speaks "X:\dir\file" paths, as it did on its first
// platform. A drive table maps letters to Linux folders:
//   C:  the system root (VXT_SYSTEM_ROOT, else $VXT_ROOT/c, else
//       $XDG_DATA_HOME/vextora/c); it holds C:\Windows\system32.
//   Z:  the Linux root "/".
//   other letters: VXT_DRIVE_<LETTER> when set.
// Both separators are accepted. Where a component does not exist with its
// exact name, the existing entry that matches it ignoring case (any letter,
// as text_case.h maps it) is used.
// Narrow names are in the ANSI code page (codepage.h) and are converted to
// UTF-8 at the kernel boundary; plain Linux paths ("/tmp/x") pass through. A
// narrow name that is valid UTF-8 and names nothing as ANSI text is taken as
// UTF-8 when that names something (ToNarrowPath relies on this).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

// Native (Linux, UTF-8) path for a narrow path in the ANSI code page.
// Relative paths stay relative. An unknown drive letter gives nullopt.
std::optional<std::string> ToNativePath(std::string_view path);
// The same for a UTF-8 path (no code-page step).
std::optional<std::string> ToNativePathUtf8(std::string_view path);
// The same for a wide path.
std::optional<std::string> ToNativePathW(WStringView path);

// Windows form (UTF-8) of a native absolute path: "C:\..." for paths under
// the system root, "Z:\..." otherwise. A relative path gets backslashes only.
std::string ToWindowsPathUtf8(std::string_view nativePath);
// The narrow form of a UTF-8 path for this layer's narrow path calls: the
// ANSI form when the code page holds every character, else the UTF-8 text
// whole, which those calls resolve as UTF-8 (see above), so a folder outside
// the code page still reaches its files. Not ANSI text in the second case:
// never write it into a lasting place (use the wide calls there).
std::string ToNarrowPath(std::string_view utf8Path);
// Windows form as a narrow path (ToNarrowPath), as the narrow system calls
// return it.
std::string ToWindowsPath(std::string_view nativePath);
WString ToWindowsPathW(std::string_view nativePath);

// Folders found under another spelling are remembered, so the next name in
// the same folder resolves at once (on by default; benchmarks switch it off
// to show what it saves).
void SetFolderSpellingCache(bool enabled);

// Folder that drive `letter` (A-Z, either case) maps to, or nullopt.
std::optional<std::string> DriveRoot(char letter);

}  // namespace plat

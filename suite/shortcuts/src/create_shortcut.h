// Writing one shortcut through the platform's shell-link object.
#pragma once

#include "platform/codepage.h"
#include "platform/error_codes.h"

// Longest shortcut path, in UTF-16 units with its terminating zero.
inline constexpr size_t kMaxShortcutPath = 260;

// Writes a link to `target` into the file `shortcutPath`, with `folder` as
// its description and working folder, and makes that file the link's own.
// All three are UTF-16 and reach the link's UTF-16 fields as they are.
// Returns the result of the save, or the failure of the first step that
// failed. A path that does not fit kMaxShortcutPath units is not written (a
// cut path would name another file): HResultFromWin32(ERROR_FILENAME_EXCED_RANGE).
plat::HResult CreateShortcut(plat::WStringView shortcutPath, plat::WStringView target,
                             plat::WStringView folder);

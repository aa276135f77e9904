// The media library's readers of INI settings: every value of the control's
// own "Reelbox.ini" and of the vendor's "rvnetwork.ini" is read through
// them, by bare file name.
//
// A file name without a backslash names a file of the vendor's per-user
// folder (the application-data folder followed by "\zorbiant") on Windows
// Vista and later: major version above 5, and 6 when the version query
// fails (platform/os_version.h). On older versions, and for any name with a
// backslash, the name goes to the platform's profile reader unchanged, which
// looks for a bare name in the Windows folder. The file format and the
// reading rules (names ignoring case, quotes and blanks around a value
// removed, the default for a missing key, a value cut to the buffer,
// integers by their leading decimal digits) are the platform's
// (platform/profile.h).
#pragma once

#include <cstdint>

// Copies the value of `key` in `section` of `fileName`, or `defaultValue`
// when it is missing, into `out` (`size` characters with the terminator).
void ReadProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                       char16_t* out, uint32_t size, const char16_t* fileName);

// The value of `key` as a decimal number, or `defaultValue` when it is
// missing or empty.
int32_t ReadProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                       const char16_t* fileName);

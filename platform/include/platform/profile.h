// Reading settings from INI files, with the meaning of the original
// platform's private-profile calls ("path.ini" of the monitor, the media
// library's settings). The file format and its rules are in ini_document.h.
//
// Every call reads the file afresh. A file name without any folder is looked
// for in the Windows folder (C:\Windows); other names are paths as the file
// API takes them (files.h). A file that is missing or cannot be read is read
// as an empty file. Narrow calls speak the ANSI code page, wide ones UTF-16;
// the file may be ANSI, UTF-8 with a byte-order mark or UTF-16LE with one.
#pragma once

#include <cstdint>

namespace plat {

// Copies the value of `key` in `section` into `out` (a buffer of `size`
// characters, terminated), or `defaultValue` when the section, the key or
// its "=" is missing (nullptr: an empty text; blanks at its end are cut). A
// value longer than the buffer is cut to size - 1 characters. Returns the
// number of characters copied, without the terminating zero.
//
// With `section` nullptr it copies the names of all sections, with `key`
// nullptr the names of the section's keys: each name terminated, the list
// ended by a second zero. A list too long for the buffer is cut and ended
// by two zeros; the call then returns size - 2.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* out, uint32_t size, const char* fileName);
uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key,
                                  const char16_t* defaultValue, char16_t* out, uint32_t size,
                                  const char16_t* fileName);

// The value of `key` read as a decimal number: leading digits after an
// optional sign, up to the first other character ("12ab" is 12, "ab" is 0;
// negative numbers in two's complement; overflow wraps at 32 bits).
// `defaultValue` when the key is missing or its value empty.
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue,
                               const char* fileName);
uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* fileName);

}  // namespace plat

// Conversion between 16-bit wide text and multibyte code pages named by their
// Windows numbers (936, 1252, 65001 ...), as the system's narrow and wide
// calls convert: 0 is the process's ANSI code page (plat::AnsiCodePage()).
//
// A code page converts here when glibc's iconv has a converter for it, and
// HZ (52936) through iconv's EUC-CN. One it
// lacks behaves as a code page that is not installed: the conversion fails and
// gives no text. 1200 and 1201 (UTF-16) are the wide form itself, not
// multibyte code pages, and fail the same way.
//
// Safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

inline constexpr unsigned kCodePageAnsi = 0;
inline constexpr unsigned kCodePageUtf16Le = 1200;
inline constexpr unsigned kCodePageUtf16Be = 1201;
inline constexpr unsigned kCodePageUtf7 = 65000;
inline constexpr unsigned kCodePageUtf8 = 65001;

// The iconv name of a code page number; empty when the number names no
// multibyte code page this layer knows.
std::string CodePageIconvName(unsigned codePage);

// True when text of `codePage` can be converted here.
bool IsCodePageAvailable(unsigned codePage);

// Multibyte bytes of `codePage` to UTF-16. A byte sequence that does not decode
// becomes U+FFFD (UTF-8) or "?" (other code pages), and conversion goes on.
// nullopt when the code page cannot be converted.
std::optional<WString> MultiByteToWide(unsigned codePage, std::string_view bytes);

// Options of a wide-to-multibyte conversion.
struct WideToMultiByteOptions {
    // Written for each character the code page lacks (and for a lone
    // surrogate). Ignored for UTF-8 and UTF-7, which lose nothing: a lone
    // surrogate becomes U+FFFD there.
    std::string_view defaultChar = "?";
    // When set, receives whether any character was replaced by defaultChar.
    bool* usedDefaultChar = nullptr;
};

// UTF-16 to multibyte bytes of `codePage`. nullopt when the code page cannot
// be converted.
std::optional<std::string> WideToMultiByte(unsigned codePage, WStringView wide,
                                           const WideToMultiByteOptions& options = {});

// The same conversions shaped as the system's calls, for code ported from it.
// `sourceLength` -1 converts through the terminating zero, which is counted
// and written. With `outCapacity` 0 the call only measures: it returns the
// units the output needs. Otherwise it returns the units written, or 0 when
// the output is too small or the code page cannot be converted.
int MultiByteToWideChar(unsigned codePage, const char* source, int sourceLength, char16_t* out,
                        int outCapacity);
int WideCharToMultiByte(unsigned codePage, const char16_t* source, int sourceLength, char* out,
                        int outCapacity, const char* defaultChar, bool* usedDefaultChar);

}  // namespace plat

// Conversions, case mapping and whitespace of the framework's strings.
#include <locale.h>
#include <wctype.h>

#include "platform/framework/fw_string.h"

namespace plat::fw {

namespace {

// The fixed case rule: the C.UTF-8 character tables, never the process
// locale. Without them (a system that lacks the locale) ASCII only.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

char16_t MapChar(char16_t c, bool upper) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        return c;  // surrogate halves map as themselves
    }
    if (const locale_t locale = CaseLocale()) {
        const wint_t mapped = upper ? towupper_l(c, locale) : towlower_l(c, locale);
        return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
    }
    if (upper && c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - 32);
    }
    if (!upper && c >= u'A' && c <= u'Z') {
        return static_cast<char16_t>(c + 32);
    }
    return c;
}

}  // namespace

void AfxThrowInvalidArgException() {
    static CInvalidArgException shared;
    throw &shared;
}

namespace string_detail {

std::u16string Widen(std::string_view ansi) {
    return plat::AnsiToUtf16(ansi);
}

std::string Narrow(std::u16string_view wide) {
    return plat::Utf16ToAnsi(wide);
}

void ToUpper(std::u16string& text) {
    for (char16_t& c : text) {
        c = MapChar(c, true);
    }
}

void ToLower(std::u16string& text) {
    for (char16_t& c : text) {
        c = MapChar(c, false);
    }
}

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000;
}

}  // namespace string_detail
}  // namespace plat::fw

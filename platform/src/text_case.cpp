/*
 * Changes the case of UTF-16 text unit by unit: ASCII letters directly, and other units through
 * towlower_l or towupper_l in a C.UTF-8 locale made once. A unit whose mapping lands above 0xFFFF
 * or on a surrogate keeps its own value, so each unit maps to exactly one unit. LowerCaseUtf8
 * lowers a leading ASCII run directly and passes only the rest through UTF-16.
 */
#include "platform/text_case.h"

#include <locale.h>
#include <wctype.h>

namespace plat {
namespace {

locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

char16_t Mapped(wint_t mapped, char16_t unit) {
    return mapped <= 0xFFFF && !IsSurrogate(static_cast<char16_t>(mapped))
               ? static_cast<char16_t>(mapped)
               : unit;
}

}  // namespace

char16_t LowerCaseUnit(char16_t unit) {
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
    }
    // Surrogates stay as they are, and so does every non-ASCII unit when the locale could not be
    // made.
    if (IsSurrogate(unit) || CaseLocale() == locale_t{}) {
        return unit;
    }
    return Mapped(towlower_l(unit, CaseLocale()), unit);
}

char16_t UpperCaseUnit(char16_t unit) {
    if (unit < 0x80) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    }
    if (IsSurrogate(unit) || CaseLocale() == locale_t{}) {
        return unit;
    }
    return Mapped(towupper_l(unit, CaseLocale()), unit);
}

void MakeLowerCase(WString& text) {
    for (char16_t& unit : text) {
        unit = LowerCaseUnit(unit);
    }
}

void MakeUpperCase(WString& text) {
    for (char16_t& unit : text) {
        unit = UpperCaseUnit(unit);
    }
}

std::string LowerCaseUtf8(std::string_view text) {
    size_t i = 0;
    // For "ABÇd", i stops at 2: "ab" is lowered here and "Çd" through UTF-16.
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    std::string out(text.substr(0, i));
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k] >= 'A' && out[k] <= 'Z') {
            out[k] = static_cast<char>(out[k] + 0x20);
        }
    }
    if (i == text.size()) {
        return out;
    }
    WString rest = Utf8ToUtf16(text.substr(i));
    MakeLowerCase(rest);
    return out + Utf16ToUtf8(rest);
}

}  // namespace plat

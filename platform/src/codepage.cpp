#include "platform/codepage.h"

#include <cstdlib>

#include "iconv_run.h"

namespace plat {
namespace {

// What a character the ANSI code page lacks becomes, as in the system's own
// conversion.
constexpr char kAnsiDefaultChar = '?';

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsUtf8CodePage(const std::string& name) {
    return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8" ||
           name == "CP65001";
}

// Length of the UTF-8 sequence that starts at text[0], or 1 for a stray byte.
size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t need = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 1;
    if (need > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < need; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return need;
}

}  // namespace

const std::string& AnsiCodePage() {
    static const std::string name = [] {
        const char* value = std::getenv("VXT_ACP");
        return std::string(value != nullptr && *value != '\0' ? value : "CP936");
    }();
    return name;
}

std::string AnsiToUtf8(std::string_view ansi) {
    if (IsAscii(ansi) || IsUtf8CodePage(AnsiCodePage())) {
        return std::string(ansi);
    }
    iconv_t cd = iconv_run::Converter("UTF-8", AnsiCodePage());
    if (cd == iconv_run::kNoConverter) {
        return std::string(ansi);
    }
    std::string out;
    out.reserve(ansi.size() * 2);
    iconv_run::Run(cd, ansi, out, [&](size_t pos) {
        out.push_back(ansi[pos]);
        return size_t{1};
    });
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* usedDefaultChar) {
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = false;
    }
    if (IsAscii(utf8) || IsUtf8CodePage(AnsiCodePage())) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size());
    bool used = false;
    iconv_t cd = iconv_run::Converter(AnsiCodePage(), "UTF-8");
    if (cd == iconv_run::kNoConverter) {
        // A code page without a converter takes only ASCII.
        for (size_t pos = 0; pos < utf8.size();) {
            const size_t length = Utf8SequenceLength(utf8.substr(pos));
            const bool character = length > 1;
            out.push_back(character ? kAnsiDefaultChar : utf8[pos]);
            used = used || character;
            pos += length;
        }
    } else {
        iconv_run::Run(cd, utf8, out, [&](size_t pos) {
            const size_t length = Utf8SequenceLength(utf8.substr(pos));
            if (length == 1) {
                // Not UTF-8: a byte AnsiToUtf8 could not decode, given back as it came.
                out.push_back(utf8[pos]);
            } else {
                out.push_back(kAnsiDefaultChar);
                used = true;
            }
            return length;
        });
    }
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = used;
    }
    return out;
}

// Both converters measure the result first and then write it into a string
// of that size: store files of megabytes pass through them, and appending
// unit by unit costs more than the second pass.
namespace {

// The code point of the UTF-16 text at `i` and the units it takes; a lone
// surrogate reads as U+FFFD.
uint32_t CodePointAt(WStringView wide, size_t i, size_t* units) {
    const uint32_t cp = wide[i];
    *units = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
        *units = 2;
        return 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    }
    return cp >= 0xD800 && cp <= 0xDFFF ? 0xFFFD : cp;
}

size_t Utf8Length(uint32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// The code point of the UTF-8 text at `i` and the bytes it takes; a byte
// that starts no whole sequence reads as U+FFFD.
uint32_t CodePointAt(std::string_view utf8, size_t i, size_t* bytes) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
        *bytes = 1;
        return lead;
    }
    const size_t len = Utf8SequenceLength(utf8.substr(i));
    *bytes = len;
    if (len == 1) {
        return 0xFFFD;
    }
    uint32_t cp = lead & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    return cp;
}

}  // namespace

std::string Utf16ToUtf8(WStringView wide) {
    size_t length = 0;
    for (size_t i = 0, units = 1; i < wide.size(); i += units) {
        length += Utf8Length(CodePointAt(wide, i, &units));
    }
    std::string out(length, '\0');
    char* to = out.data();
    for (size_t i = 0, units = 1; i < wide.size(); i += units) {
        const uint32_t cp = CodePointAt(wide, i, &units);
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *to++ = static_cast<char>(0xC0 | (cp >> 6));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (cp >> 12));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (cp >> 18));
            *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

WString Utf8ToUtf16(std::string_view utf8) {
    size_t length = 0;
    for (size_t i = 0, bytes = 1; i < utf8.size(); i += bytes) {
        length += CodePointAt(utf8, i, &bytes) >= 0x10000 ? 2 : 1;
    }
    WString out(length, u'\0');
    char16_t* to = out.data();
    for (size_t i = 0, bytes = 1; i < utf8.size(); i += bytes) {
        uint32_t cp = CodePointAt(utf8, i, &bytes);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *to++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(cp);
        }
    }
    return out;
}

WString AnsiToUtf16(std::string_view ansi) {
    return Utf8ToUtf16(AnsiToUtf8(ansi));
}

std::string Utf16ToAnsi(WStringView wide, bool* usedDefaultChar) {
    return Utf8ToAnsi(Utf16ToUtf8(wide), usedDefaultChar);
}

size_t WideLength(const char16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

}  // namespace plat

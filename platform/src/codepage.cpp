#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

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

// One cached iconv descriptor per direction, used under its own lock.
class Converter {
public:
    Converter(const char* to, const char* from) : to_(to), from_(from) {}

    // Converts `text`; a sequence the target cannot take, or bytes the source
    // cannot decode, are copied unchanged (a whole UTF-8 character at a time
    // when the source is UTF-8).
    std::string Convert(std::string_view text, bool sourceIsUtf8) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            cd_ = iconv_open(to_.c_str(), from_.c_str());
            if (cd_ == reinterpret_cast<iconv_t>(-1)) {
                return std::string(text);
            }
        }
        std::string out;
        out.reserve(text.size() * 2);
        char buffer[1024];
        size_t pos = 0;
        while (pos < text.size()) {
            char* in = const_cast<char*>(text.data() + pos);
            size_t inLeft = text.size() - pos;
            char* outPtr = buffer;
            size_t outLeft = sizeof(buffer);
            const size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            pos = static_cast<size_t>(in - text.data());
            if (rc != static_cast<size_t>(-1)) {
                continue;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL: pass the offending bytes through.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            const size_t skip = sourceIsUtf8 ? Utf8SequenceLength(text.substr(pos)) : 1;
            out.append(text.substr(pos, skip));
            pos += skip;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return out;
    }

private:
    std::mutex mutex_;
    std::string to_;
    std::string from_;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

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
    static Converter converter("UTF-8", AnsiCodePage().c_str());
    return converter.Convert(ansi, false);
}

std::string Utf8ToAnsi(std::string_view utf8) {
    if (IsAscii(utf8) || IsUtf8CodePage(AnsiCodePage())) {
        return std::string(utf8);
    }
    static Converter converter(AnsiCodePage().c_str(), "UTF-8");
    return converter.Convert(utf8, true);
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

std::string Utf16ToAnsi(WStringView wide) {
    return Utf8ToAnsi(Utf16ToUtf8(wide));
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

/*
 * Converts text between the ANSI code page and Unicode only where the conversion is exact. Each
 * direction runs through a StrictConverter, and the result is converted back and must equal the
 * input, so text that would change on the way gives nullopt. IsUtf8 checks bytes against the UTF-8
 * form by itself.
 */
#include "platform/strict_codepage.h"

#include <iconv.h>

#include <cstdint>
#include <mutex>

namespace plat {
namespace {

// One iconv descriptor per direction, used under its own lock; any error
// fails the whole conversion.
class StrictConverter {
public:
    StrictConverter(std::string to, std::string from)
        : to_(std::move(to)), from_(std::move(from)) {}

    std::optional<std::string> Convert(std::string_view text) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The iconv descriptor is opened on first use; when opening fails it stays -1 and the next
        // call tries again.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            cd_ = iconv_open(to_.c_str(), from_.c_str());
            if (cd_ == reinterpret_cast<iconv_t>(-1)) {
                return std::nullopt;
            }
        }
        // Resets the conversion state, so nothing from an earlier call carries over.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Room for four output bytes per input byte plus eight. Output that needs more makes iconv
        // fail, and with it the conversion.
        std::string out(text.size() * 4 + 8, '\0');
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* to = out.data();
        size_t outLeft = out.size();
        // The second call writes out any pending shift sequence; invalid or incomplete input fails
        // either call.
        if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) {
            return std::nullopt;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    std::mutex mutex_;
    std::string to_;
    std::string from_;
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

StrictConverter& AnsiToUtf8Strict() {
    // Made once and never destroyed; its code page is the one AnsiCodePage gives on first use.
    static auto* converter = new StrictConverter("UTF-8", AnsiCodePage());
    return *converter;
}

StrictConverter& Utf8ToAnsiStrict() {
    static auto* converter = new StrictConverter(AnsiCodePage(), "UTF-8");
    return *converter;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t need = 0;
        uint32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + need >= bytes.size()) {
            return false;  // cut short
        }
        for (size_t k = 1; k <= need; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and fails as overlong; two-byte overlongs are
        // already kept out by the C2 lower bound. ED A0 80 gives surrogate 0xD800 and F4 90 80 80
        // gives 0x110000, and both fail.
        const bool overlong = (need == 2 && cp < 0x800) || (need == 3 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return false;
        }
        i += need + 1;
    }
    return true;
}

std::optional<WString> AnsiToUtf16Exact(std::string_view ansi) {
    const std::optional<std::string> utf8 = AnsiToUtf8Strict().Convert(ansi);
    // The UTF-8 must convert back to the very same ANSI bytes, or the text has no exact form.
    if (!utf8 || Utf8ToAnsiStrict().Convert(*utf8) != ansi) {
        return std::nullopt;
    }
    return Utf8ToUtf16(*utf8);
}

std::optional<std::string> Utf16ToAnsiExact(WStringView wide) {
    const std::string utf8 = Utf16ToUtf8(wide);
    if (Utf8ToUtf16(utf8) != wide) {
        return std::nullopt;  // a lone surrogate has no form anywhere
    }
    std::optional<std::string> ansi = Utf8ToAnsiStrict().Convert(utf8);
    if (!ansi || AnsiToUtf8Strict().Convert(*ansi) != utf8) {
        return std::nullopt;
    }
    return ansi;
}

}  // namespace plat

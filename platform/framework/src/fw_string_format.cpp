// printf-style formatting for both kinds of string. Numbers go through the
// C library's narrow formatting with a conversion rebuilt from the
// parsed one; texts and characters are padded here, so wide text never
// meets the process locale.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/framework/fw_string.h"

namespace plat::fw::string_detail {

namespace {

// One parsed conversion. width and precision stay -1 when the format gives none, and flags keeps
// the flag characters in their order.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum class Size { Default, Short, Long, LongLong } size = Size::Default;
    char conversion = 0;
};

template <typename Char>
void Pad(std::basic_string<Char>& out, std::basic_string_view<Char> text, const Spec& spec) {
    // Only spaces pad, so the '0' flag does not apply to text and characters. Width 5 with "ab"
    // gives "   ab", or "ab   " with the '-' flag.
    const bool left = spec.flags.find('-') != std::string::npos;
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const size_t fill = width > text.size() ? width - text.size() : 0;
    if (!left) {
        out.append(fill, static_cast<Char>(' '));
    }
    out.append(text);
    if (left) {
        out.append(fill, static_cast<Char>(' '));
    }
}

template <typename Char>
void AppendNarrow(std::basic_string<Char>& out, const std::string& text) {
    // Each byte widens to one code unit, which suits the ASCII output of the C library's number
    // formatting.
    for (char c : text) {
        out.push_back(static_cast<Char>(static_cast<unsigned char>(c)));
    }
}

// For example, flags "-0", width 8, precision 3, length "ll" and 'd' give "%-08.3lld".
std::string NumberSpec(const Spec& spec, const char* length, char conversion) {
    std::string f = "%" + spec.flags;
    if (spec.width >= 0) {
        f += std::to_string(spec.width);
    }
    if (spec.precision >= 0) {
        f += "." + std::to_string(spec.precision);
    }
    f += length;
    f += conversion;
    return f;
}

template <typename T>
std::string PrintNumber(const std::string& spec, T value) {
    char small[128];
    // A 128-byte buffer holds most numbers. When snprintf reports a longer result, the number is
    // printed again into a buffer of exactly n bytes plus the terminator. A formatting error
    // yields an empty string.
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof small) {
        return std::string(small, static_cast<size_t>(n));
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// A text argument of either width, cut to the precision.
template <typename Char, typename Arg>
void AppendText(std::basic_string<Char>& out, const Arg* text, const Spec& spec) {
    std::basic_string<Char> value;
    // A null pointer prints as "(null)" and is never read.
    if (text == nullptr) {
        AppendNarrow(value, "(null)");
    } else {
        value = Convert<Char, Arg>(std::basic_string_view<Arg>(text));
    }
    // The cut happens after conversion, so precision counts code units of the target string.
    if (spec.precision >= 0 && value.size() > static_cast<size_t>(spec.precision)) {
        value.resize(static_cast<size_t>(spec.precision));
    }
    Pad<Char>(out, value, spec);
}

template <typename Char>
std::basic_string<Char> FormatImpl(const Char* format, va_list args) {
    std::basic_string<Char> out;
    // A null format gives an empty string and reads no arguments.
    if (format == nullptr) {
        return out;
    }
    constexpr bool wide = std::is_same_v<Char, char16_t>;
    for (const Char* p = format; *p != 0; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.push_back('%');
            continue;
        }
        Spec spec;
        while (*p == '-' || *p == '+' || *p == '0' || *p == ' ' || *p == '#') {
            spec.flags.push_back(static_cast<char>(*p++));
        }
        if (*p == '*') {
            // A negative '*' width means left alignment at its magnitude: -6 becomes width 6 with
            // the '-' flag.
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.flags.push_back('-');
                spec.width = -spec.width;
            }
            ++p;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p) {
                // width starts at -1, so the first digit must start from 0: "12" gives 1, then 12.
                spec.width = std::max(spec.width, 0) * 10 + (*p - '0');
            }
        }
        if (*p == '.') {
            ++p;
            // A bare '.' means precision 0. A negative '*' precision stays negative and is then
            // treated as no precision at all.
            spec.precision = 0;
            if (*p == '*') {
                spec.precision = va_arg(args, int);
                ++p;
            } else {
                for (; *p >= '0' && *p <= '9'; ++p) {
                    spec.precision = spec.precision * 10 + (*p - '0');
                }
            }
        }
        // h, l, ll, I64, z, j and t are understood; all of ll, I64, z, j and t read a 64-bit
        // argument.
        if (*p == 'h') {
            spec.size = Spec::Size::Short;
            ++p;
        } else if (*p == 'l') {
            ++p;
            spec.size = Spec::Size::Long;
            if (*p == 'l') {
                spec.size = Spec::Size::LongLong;
                ++p;
            }
        } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
            spec.size = Spec::Size::LongLong;
            p += 3;
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            spec.size = Spec::Size::LongLong;
            ++p;
        }
        // A format that ends inside a conversion stops output there.
        if (*p == 0) {
            break;
        }
        const char c = static_cast<char>(*p);
        switch (c) {
            case 'd':
            case 'i':
                if (spec.size == Spec::Size::LongLong) {
                    AppendNarrow(out, PrintNumber(NumberSpec(spec, "ll", 'd'),
                                                  static_cast<long long>(va_arg(args, int64_t))));
                } else if (spec.size == Spec::Size::Long) {
                    AppendNarrow(out, PrintNumber(NumberSpec(spec, "l", 'd'), va_arg(args, long)));
                } else {
                    int v = va_arg(args, int);
                    if (spec.size == Spec::Size::Short) {
                        // Short values arrive as int and are cut back to short here, so 70000 with
                        // %hd prints 4464.
                        v = static_cast<short>(v);
                    }
                    AppendNarrow(out, PrintNumber(NumberSpec(spec, "", 'd'), v));
                }
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                if (spec.size == Spec::Size::LongLong) {
                    AppendNarrow(
                        out, PrintNumber(NumberSpec(spec, "ll", c),
                                         static_cast<unsigned long long>(va_arg(args, uint64_t))));
                } else if (spec.size == Spec::Size::Long) {
                    AppendNarrow(
                        out, PrintNumber(NumberSpec(spec, "l", c), va_arg(args, unsigned long)));
                } else {
                    unsigned v = va_arg(args, unsigned);
                    if (spec.size == Spec::Size::Short) {
                        v = static_cast<unsigned short>(v);
                    }
                    AppendNarrow(out, PrintNumber(NumberSpec(spec, "", c), v));
                }
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                AppendNarrow(out, PrintNumber(NumberSpec(spec, "", c), va_arg(args, double)));
                break;
            case 'p':
                AppendNarrow(out, PrintNumber(NumberSpec(spec, "", 'p'), va_arg(args, void*)));
                break;
            case 'c':
            case 'C': {
                // %c is the string's own kind, %C the other; both arrive as int.
                const int v = va_arg(args, int);
                // In a char16_t format %c is wide and %C narrow; in a char format it is the
                // reverse. h forces narrow and l forces wide in either.
                bool asWide = (c == 'c') == wide;
                if (spec.size == Spec::Size::Short) {
                    asWide = false;
                } else if (spec.size == Spec::Size::Long) {
                    asWide = true;
                }
                std::basic_string<Char> one;
                if (asWide) {
                    const char16_t ch = static_cast<char16_t>(v);
                    one = Convert<Char, char16_t>(std::u16string_view(&ch, 1));
                } else {
                    const char ch = static_cast<char>(v);
                    one = Convert<Char, char>(std::string_view(&ch, 1));
                }
                Pad<Char>(out, one, spec);
                break;
            }
            case 's':
            case 'S': {
                // %s is the string's own kind, %S the other; h and l force it.
                bool asWide = (c == 's') == wide;
                if (spec.size == Spec::Size::Short) {
                    asWide = false;
                } else if (spec.size == Spec::Size::Long) {
                    asWide = true;
                }
                if (asWide) {
                    AppendText<Char>(out, va_arg(args, const char16_t*), spec);
                } else {
                    AppendText<Char>(out, va_arg(args, const char*), spec);
                }
                break;
            }
            case 'n':
                (void)va_arg(args, int*);  // never written: a format is not a pointer store
                break;
            default:
                // An unknown conversion is echoed as '%' and its character, so "%5q" becomes "%q".
                // No argument is read for it, though a '*' width or precision has already consumed
                // its own.
                out.push_back('%');
                out.push_back(*p);
                break;
        }
    }
    return out;
}

}  // namespace

// Both entry points share one implementation, which reads from args in the order of the
// conversions.
std::u16string FormatWide(const char16_t* format, va_list args) {
    return FormatImpl<char16_t>(format, args);
}

std::string FormatNarrow(const char* format, va_list args) {
    return FormatImpl<char>(format, args);
}

}  // namespace plat::fw::string_detail

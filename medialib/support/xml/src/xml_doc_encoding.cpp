/*
 * Converts text between code pages and finds a document's declared encoding. Encoding names map to
 * code page numbers through a lookup table built on first use. UTF-32, UTF-8 and little-endian
 * UTF-16 are coded byte by byte here. Other code pages go through ICU when the platform has no
 * converter for them, and through the platform converter otherwise, with plat::WString UTF-16 text
 * as the common form between source and target. DeclaredEncoding reads an XML declaration or an
 * HTML meta element, and Utf8FileText is a fast UTF-8 reader that drops NUL bytes.
 */
#include "xml_doc_encoding.h"

#include <cstring>
#include <unordered_map>

#include "icu_code_pages.h"
#include "mls/xml/xml_doc.h"
#include "platform/multibyte.h"
#include "xml_doc_lexer.h"

namespace mls::xml {
namespace {

// Name and code page pairs from the included list. They match only if stored in lowercase ASCII,
// because CodePageOfName lowercases its key.
constexpr EncodingName kNames[] = {
#include "xml_doc_encodings.inc"
};

// Longer names get -1 before any copy or lookup.
constexpr size_t kMaxNameLength = 100;

plat::WString LowerAscii(plat::WStringView name) {
    plat::WString lower(name);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            // 'A' (0x41) plus 32 is 'a' (0x61); all other characters pass unchanged.
            c = static_cast<char16_t>(c + 32);
        }
    }
    return lower;
}

bool IsSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

void AppendUtf16Le(std::string& out, char16_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

// Pairs of bytes, low byte first; an odd last byte is dropped.
plat::WString FromUtf16LeBytes(std::string_view bytes) {
    plat::WString wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

// UTF-32 little-endian code points of whole 4-byte groups.
template <typename Emit>
void ForEachUtf32(std::string_view bytes, Emit emit) {
    // A trailing group of 1 to 3 bytes is ignored.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + i);
        emit(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                   (static_cast<uint32_t>(b[3]) << 24)));
    }
}

// Four bytes, low byte first.
void AppendUtf32(std::string& out, char32_t code) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((code >> shift) & 0xFF));
    }
}

// Code points of UTF-16 text, pairs joined; an undecodable unit is "?".
template <typename Emit>
void ForEachCodePoint(plat::WStringView wide, Emit emit) {
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate of
        // either half becomes '?'.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            emit(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        } else {
            emit(IsSurrogate(unit) ? U'?' : static_cast<char32_t>(unit));
        }
    }
}

// ICU converts only the pages iconv has no converter for.
bool UsesIcu(int codePage) {
    return IsIcuCodePage(codePage) && !plat::IsCodePageAvailable(static_cast<unsigned>(codePage));
}

// A value above 0x10FFFF makes EncodeUtf16 return 0 and is written as '?'.
std::optional<plat::WString> Utf32ToWide(std::string_view bytes) {
    plat::WString wide;
    ForEachUtf32(bytes, [&](char32_t code) {
        char16_t units[2];
        const int n = EncodeUtf16(code, units);
        wide.append(units, static_cast<size_t>(n > 0 ? n : 0));
        if (n == 0) {
            wide.push_back(u'?');
        }
    });
    return wide;
}

}  // namespace

std::span<const EncodingName> EncodingNames() {
    return kNames;
}

// An empty name gives the ANSI code page. Any name starting with "UTF-32", matched
// case-sensitively, gives the UTF-32 page without a lookup. Unknown names and names of 100 or more
// units give -1.
int CodePageOfName(plat::WStringView name) {
    if (name.empty()) {
        return kCodePageAnsi;
    }
    if (name.substr(0, 6) == u"UTF-32") {
        return kCodePageUtf32;
    }
    if (name.size() >= kMaxNameLength) {
        return -1;
    }
    // The map is built once on first use and never freed; for duplicate names, emplace keeps the
    // first.
    static const auto* table = [] {
        auto* map = new std::unordered_map<plat::WString, int>;
        for (const EncodingName& entry : kNames) {
            map->emplace(plat::WString(entry.name), entry.codePage);
        }
        return map;
    }();
    const auto it = table->find(LowerAscii(name));
    return it != table->end() ? it->second : -1;
}

// Returns the encoding named by an XML declaration or an HTML meta element, or empty. An XML
// declaration counts only before any tag. Otherwise the first element must be html; then the first
// meta whose http-equiv is Content-Type decides by its charset, and an end tag for head ends the
// search.
plat::WString DeclaredEncoding(plat::WStringView text) {
    tagXmlToken cursor(text.data(), static_cast<int32_t>(text.size()), XML_DOC_IGNORE_CASE);
    tagXmlNode node;
    bool tagSeen = false;
    bool html = false;
    auto attribute = [&](int32_t from, const char16_t* name) -> plat::WString {
        // The attribute scan runs from `from` to just before the node's last character; when
        // found, the token holds the value.
        tagXmlToken at(text.data(), node.start + node.length - 1, XML_DOC_IGNORE_CASE, from);
        return FindAttribute(at, name, 0).found ? plat::WString(at.Token()) : plat::WString();
    };
    for (;;) {
        const int32_t kind = ScanNode(cursor, node);
        if (kind == kScanEnd || kind == kScanError) {
            return {};
        }
        if (kind == static_cast<int32_t>(XML_NODE_PI) && !tagSeen) {
            // The instruction target is read right after "<?".
            tagXmlToken target(text.data(), node.start + node.length, XML_DOC_IGNORE_CASE,
                               node.start + 2);
            ReadToken(target);
            return NameMatch(target, u"xml") ? attribute(node.start + 2, u"encoding")
                                             : plat::WString();
        }
        if (kind == kScanEndTag) {
            tagSeen = true;
            if (NameMatch(cursor, u"head")) {
                return {};
            }
            continue;
        }
        if (kind != static_cast<int32_t>(XML_NODE_ELEMENT)) {
            continue;
        }
        tagXmlToken name(text.data(), node.start + node.length, XML_DOC_IGNORE_CASE,
                         node.start + 1);
        ReadToken(name);
        // The first element decides: anything but html ends the search.
        if (!tagSeen) {
            tagSeen = true;
            html = NameMatch(name, u"html");
            if (!html) {
                return {};
            }
            continue;
        }
        if (!NameMatch(name, u"meta")) {
            continue;
        }
        const plat::WString equiv = attribute(node.start + 1, u"http-equiv");
        constexpr plat::WStringView kContentType = u"Content-Type";
        // Lengths are compared first, because CompareNoCase compares a fixed count of characters.
        if (equiv.size() != kContentType.size() ||
            CompareNoCase(equiv.data(), kContentType.data(),
                          static_cast<int32_t>(kContentType.size())) != 0) {
            continue;
        }
        const plat::WString content = attribute(node.start + 1, u"content");
        tagXmlToken tokens(content.c_str(), static_cast<int32_t>(content.size()),
                           XML_DOC_IGNORE_CASE);
        // The content value is read token by token up to the first "charset", which must be
        // followed by "=" and a value token.
        while (ReadToken(tokens)) {
            if (!NameMatch(tokens, u"charset")) {
                continue;
            }
            if (ReadToken(tokens) && tokens.Token() == u"=" && ReadToken(tokens)) {
                return plat::WString(tokens.Token());
            }
            break;
        }
        return {};  // the first such meta element decides
    }
}

// Returns how many bytes were used, with the code point or kInvalid in `code`. The first clear bit
// among 0x20, 0x10 and 0x08 of the lead gives a length of 2, 3 or 4. Example E2 82 AC: the code
// goes 0x2, 0x82, then 0x20AC, using 3 bytes. A break at byte i returns i, so the caller resumes
// at the byte that broke the sequence.
size_t DecodeUtf8(const unsigned char* bytes, size_t length, char32_t& code) {
    if (length == 0) {
        code = kInvalid;
        return 0;
    }
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t count;
    if ((lead & 0x20) == 0) {
        count = 2;
        code = lead & 0x1F;
    } else if ((lead & 0x10) == 0) {
        count = 3;
        code = lead & 0x0F;
    } else if ((lead & 0x08) == 0) {
        count = 4;
        code = lead & 0x07;
    } else {
        code = kInvalid;
        return 1;
    }
    for (size_t i = 1; i < count; ++i) {
        if (i >= length || bytes[i] < 0x80) {
            code = kInvalid;
            return i;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    return count;
}

// Empty input counts as UTF-8; the first invalid sequence ends the check.
bool IsUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        char32_t code;
        i += DecodeUtf8(data + i, bytes.size() - i, code);
        if (code == kInvalid) {
            return false;
        }
    }
    return true;
}

// With out null the bytes go to a local buffer, so the call only measures. Values above 0x10FFFF
// give 0. Example: 0x20AC gives E2 82 AC.
int EncodeUtf8(char32_t code, char* out) {
    char buffer[4];
    char* b = out != nullptr ? out : buffer;
    if (code < 0x80) {
        b[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        b[0] = static_cast<char>(0xC0 | (code >> 6));
        b[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        b[0] = static_cast<char>(0xE0 | (code >> 12));
        b[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    if (code <= 0x10FFFF) {
        b[0] = static_cast<char>(0xF0 | (code >> 18));
        b[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        b[3] = static_cast<char>(0x80 | (code & 0x3F));
        return 4;
    }
    return 0;
}

// Example: for 0x1F600, 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
// Values below 0x10000, surrogates included, are written as one unit.
int EncodeUtf16(char32_t code, char16_t* out) {
    char16_t buffer[2];
    char16_t* b = out != nullptr ? out : buffer;
    if (code < 0x10000) {
        b[0] = static_cast<char16_t>(code);
        return 1;
    }
    if (code <= 0x10FFFF) {
        b[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        b[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        return 2;
    }
    return 0;
}

// UTF-32 is decoded here. A negative code page, as CodePageOfName gives for unknown names, yields
// nullopt. Other pages go to ICU or the platform converter, as UsesIcu decides.
std::optional<plat::WString> ToWide(int codePage, std::string_view bytes) {
    if (codePage == kCodePageUtf32) {
        return Utf32ToWide(bytes);
    }
    if (codePage < 0) {
        return std::nullopt;
    }
    if (UsesIcu(codePage)) {
        return IcuToWide(codePage, bytes);
    }
    return plat::MultiByteToWide(static_cast<unsigned>(codePage), bytes);
}

// lost is cleared first and set only by the converters; for UTF-8 the platform call gets no flag,
// so lost stays false there. UTF-32 output writes lone surrogates as '?'.
std::optional<std::string> FromWide(int codePage, plat::WStringView wide, bool* lost) {
    if (lost != nullptr) {
        *lost = false;
    }
    if (codePage == kCodePageUtf32) {
        std::string out;
        out.reserve(wide.size() * 4);
        ForEachCodePoint(wide, [&](char32_t code) { AppendUtf32(out, code); });
        return out;
    }
    if (codePage < 0) {
        return std::nullopt;
    }
    if (UsesIcu(codePage)) {
        return IcuFromWide(codePage, wide, lost);
    }
    return plat::WideToMultiByte(static_cast<unsigned>(codePage), wide,
                                 {.usedDefaultChar = codePage == kCodePageUtf8 ? nullptr : lost});
}

// UTF-32 input is converted directly, and only to UTF-8 or UTF-16. UTF-8 to UTF-32 is also direct,
// with '?' for invalid sequences. Every other pair passes through UTF-16 text, and UTF-16 means
// little-endian bytes on both sides.
std::optional<std::string> ConvertText(int target, int source, std::string_view data, bool* lost) {
    if (lost != nullptr) {
        *lost = false;
    }
    if (source == kCodePageUtf32) {
        if (target != kCodePageUtf8 && target != kCodePageUtf16) {
            return std::nullopt;
        }
        std::string out;
        ForEachUtf32(data, [&](char32_t code) {
            char16_t units[2];
            char bytes[4];
            if (target == kCodePageUtf8) {
                const int n = EncodeUtf8(code, bytes);
                out.append(n > 0 ? std::string_view(bytes, static_cast<size_t>(n)) : "?");
            } else {
                const int n = EncodeUtf16(code, units);
                for (int i = 0; i < n; ++i) {
                    AppendUtf16Le(out, units[i]);
                }
                if (n == 0) {
                    AppendUtf16Le(out, u'?');
                }
            }
        });
        return out;
    }
    if (source == kCodePageUtf8 && target == kCodePageUtf32) {
        std::string out;
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        for (size_t i = 0; i < data.size();) {
            char32_t code;
            i += DecodeUtf8(bytes + i, data.size() - i, code);
            AppendUtf32(out, code == kInvalid ? U'?' : code);
        }
        return out;
    }
    std::optional<plat::WString> wide = source == kCodePageUtf16
                                            ? std::optional<plat::WString>(FromUtf16LeBytes(data))
                                            : ToWide(source, data);
    if (!wide) {
        return std::nullopt;
    }
    if (target == kCodePageUtf16) {
        std::string out;
        for (char16_t unit : *wide) {
            AppendUtf16Le(out, unit);
        }
        return out;
    }
    return FromWide(target, *wide, lost);
}

// Writes whole UTF-8 sequences only. Once one does not fit, every later code point is skipped too,
// so no shorter one fills the gap. Example with size 4 and "aé€": 1 + 2 bytes fit, the euro sign
// needs 3 more, so 3 is returned and out[3] is 0. The NUL is written only if room remains and is
// not counted.
int Utf16ToUtf8Buffer(plat::WStringView text, char* out, int size) {
    int written = 0;
    bool full = false;
    ForEachCodePoint(text, [&](char32_t code) {
        char bytes[4];
        const int n = EncodeUtf8(code, bytes);
        if (full || written + n > size) {
            full = true;
            return;
        }
        for (int i = 0; i < n; ++i) {
            out[written++] = bytes[i];
        }
    });
    if (written < size) {
        out[written] = '\0';
    }
    return written;
}

// Decodes UTF-8 bytes to UTF-16, dropping NUL bytes (counted in *nulls) and writing U+FFFD for
// each lead byte that does not start a whole sequence.
plat::WString Utf8FileText(std::string_view bytes, size_t* nulls) {
    // Never more units than bytes: sized once, trimmed at the end.
    plat::WString text(bytes.size(), u'\0');
    char16_t* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();
    size_t skipped = 0;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    while (in < end) {
        // Eight ASCII bytes, none of them NUL, at a time.
        if (end - in >= 8) {
            uint64_t word;
            std::memcpy(&word, in, 8);
            // The test is zero only when every byte lies in 1..0x7F. The word itself catches high
            // bits, and (word - kOnes) & ~word sets the high bit of a zero byte.
            if (((word | ((word - kOnes) & ~word)) & kHigh) == 0) {
                for (int k = 0; k < 8; ++k) {
                    out[k] = in[k];
                }
                out += 8;
                in += 8;
                continue;
            }
        }
        const unsigned char lead = *in++;
        if (lead == 0) {
            ++skipped;
            continue;
        }
        if (lead < 0x80) {
            *out++ = lead;
            continue;
        }
        // The lead gives need: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4. Continuation
        // bytes and 0xF8 and above give 1, which always fails below.
        const size_t need = (lead >> 5) == 0x6    ? 2
                            : (lead >> 4) == 0xE  ? 3
                            : (lead >> 3) == 0x1E ? 4
                                                  : 1;
        // The continuation bytes, NULs between them left out as the whole
        // text leaves them out.
        const unsigned char* at = in;
        // 0x7F >> need keeps the payload bits: 0x1F for 2, 0x0F for 3, 0x07 for 4.
        uint32_t code = lead & (0x7F >> need);
        size_t got = 1;
        size_t nullsInside = 0;
        for (; got < need && at < end; ++at) {
            if (*at == 0) {
                ++nullsInside;
                continue;
            }
            if ((*at & 0xC0) != 0x80) {
                break;
            }
            code = (code << 6) | (*at & 0x3F);
            ++got;
        }
        if (need == 1 || got < need) {
            *out++ = 0xFFFD;  // the following bytes are read again on their own
            continue;
        }
        in = at;
        // NULs inside a sequence are counted only when it succeeds; after a failure the main loop
        // reads and counts them itself.
        skipped += nullsInside;
        // Example: 0x1F600 - 0x10000 = 0xF600, giving D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = static_cast<char16_t>(code);
        }
    }
    text.resize(static_cast<size_t>(out - text.data()));
    if (nulls != nullptr) {
        *nulls = skipped;
    }
    return text;
}

// Stops at the first NUL byte; invalid sequences and values above 0x10FFFF become '?'.
plat::WString Utf8ToUtf16Text(std::string_view bytes) {
    plat::WString wide;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size() && data[i] != 0;) {
        char32_t code;
        i += DecodeUtf8(data + i, bytes.size() - i, code);
        char16_t units[2];
        const int n = code == kInvalid ? 0 : EncodeUtf16(code, units);
        if (n == 0) {
            wide.push_back(u'?');
        } else {
            wide.append(units, static_cast<size_t>(n));
        }
    }
    return wide;
}

}  // namespace mls::xml

/*
 * Converts between text in a code page and UTF-16 text by mapping each code page number to an
 * iconv name and running an iconv converter from iconv_run. UTF-8 names bypass iconv and use
 * Utf8ToUtf16 and Utf16ToUtf8. HZ is converted through EUC-CN with the hz_text helpers. The UTF-16
 * code pages get no name and so fail. Input that cannot be converted becomes '?' when decoding and
 * the caller's default character when encoding. MultiByteToWideChar and WideCharToMultiByte wrap
 * the two conversions in a buffer interface: a capacity of 0 asks for the needed length, and a
 * buffer that is too small yields 0.
 */
#include "platform/multibyte.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "iconv_run.h"

#include "hz_text.h"

namespace plat {
namespace {

using iconv_run::Converter;
using iconv_run::kNoConverter;

// Windows numbers whose iconv name is not simply "CP<number>".
const std::map<unsigned, const char*>& NamedCodePages() {
    // Several numbers share one name, for example 50220, 50221 and 50222 all map to ISO-2022-JP,
    // so those numbers convert identically here.
    static const std::map<unsigned, const char*> table = {
        {37, "IBM037"},         {708, "ASMO-708"},       {1361, "JOHAB"},
        {10000, "MACINTOSH"},   {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
        {10079, "MAC-IS"},      {20127, "ASCII"},        {20273, "IBM273"},
        {20277, "IBM277"},      {20278, "IBM278"},       {20280, "IBM280"},
        {20284, "IBM284"},      {20285, "IBM285"},       {20106, "ISO646-DE"},
        {20107, "ISO646-SE"},   {20108, "ISO646-NO"},    {20290, "IBM290"},
        {20297, "IBM297"},      {20420, "IBM420"},       {20423, "IBM423"},
        {20424, "IBM424"},      {20871, "IBM871"},       {20880, "IBM880"},
        {20905, "IBM905"},      {20866, "KOI8-R"},       {21025, "IBM1025"},
        {21866, "KOI8-U"},      {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
        {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},   {28595, "ISO-8859-5"},
        {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},   {28598, "ISO-8859-8"},
        {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},  {28605, "ISO-8859-15"},
        {38598, "ISO-8859-8"},  {50220, "ISO-2022-JP"},  {50221, "ISO-2022-JP"},
        {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},  {50930, "IBM930"},
        {50933, "IBM933"},      {50935, "IBM935"},       {50937, "IBM937"},
        {50939, "IBM939"},      {51932, "EUC-JP"},       {51936, "EUC-CN"},
        {51949, "EUC-KR"},      {54936, "GB18030"},      {65000, "UTF-7"},
        {65001, "UTF-8"},
    };
    return table;
}

// The comparison ignores case, so "utf8" or "cp65001" from AnsiCodePage also takes the direct
// UTF-8 path.
bool IsUtf8Name(const std::string& name) {
    return strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "UTF8") == 0 ||
           strcasecmp(name.c_str(), "CP65001") == 0;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

WString FromUtf16LeBytes(const std::string& bytes) {
    // An odd trailing byte is dropped, so 5 bytes give 2 units. The low byte comes first.
    WString wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return wide;
}

std::string ToUtf16LeBytes(WStringView wide) {
    std::string bytes(wide.size() * 2, '\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        bytes[2 * i] = static_cast<char>(wide[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(wide[i] >> 8);
    }
    return bytes;
}

int ClampToInt(size_t value) {
    // Lengths above INT_MAX come back as 0, which callers cannot tell apart from failure.
    return value > 0x7FFFFFFF ? 0 : static_cast<int>(value);
}

}  // namespace

// An unlisted number becomes "CP" plus its digits, so 1252 gives "CP1252". An empty result means
// the number cannot be converted.
std::string CodePageIconvName(unsigned codePage) {
    if (codePage == kCodePageAnsi) {
        return AnsiCodePage();
    }
    if (codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be) {
        return {};
    }
    const auto& named = NamedCodePages();
    if (auto it = named.find(codePage); it != named.end()) {
        return it->second;
    }
    return "CP" + std::to_string(codePage);
}

bool IsCodePageAvailable(unsigned codePage) {
    // HZ is available exactly when EUC-CN is, because both directions convert through EUC-CN.
    if (codePage == detail::kCodePageHz) {
        codePage = detail::kCodePageEucCn;
    }
    const std::string name = CodePageIconvName(codePage);
    return !name.empty() && Converter("UTF-16LE", name) != kNoConverter;
}

std::optional<WString> MultiByteToWide(unsigned codePage, std::string_view bytes) {
    if (codePage == detail::kCodePageHz) {
        return MultiByteToWide(detail::kCodePageEucCn, detail::HzToEucCn(bytes));
    }
    const std::string name = CodePageIconvName(codePage);
    if (name.empty()) {
        return std::nullopt;
    }
    if (IsUtf8Name(name)) {
        return Utf8ToUtf16(bytes);
    }
    iconv_t cd = Converter("UTF-16LE", name);
    if (cd == kNoConverter) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size() * 2);
    // Each byte iconv cannot convert becomes one UTF-16LE '?' (the bytes '?' and 0), and returning
    // 1 passes over that single input byte.
    iconv_run::Run(cd, bytes, out, [&](size_t) {
        out.append("?\0", 2);
        return size_t{1};
    });
    return FromUtf16LeBytes(out);
}

std::optional<std::string> WideToMultiByte(unsigned codePage, WStringView wide,
                                           const WideToMultiByteOptions& options) {
    // The flag is cleared first, so it reads false on every early return, including failures.
    if (options.usedDefaultChar != nullptr) {
        *options.usedDefaultChar = false;
    }
    if (codePage == detail::kCodePageHz) {
        auto euc = WideToMultiByte(detail::kCodePageEucCn, wide, options);
        return euc ? std::optional<std::string>(detail::EucCnToHz(*euc)) : std::nullopt;
    }
    const std::string name = CodePageIconvName(codePage);
    if (name.empty()) {
        return std::nullopt;
    }
    if (IsUtf8Name(name)) {
        return Utf16ToUtf8(wide);
    }
    iconv_t cd = Converter(name, "UTF-16LE");
    if (cd == kNoConverter) {
        return std::nullopt;
    }
    // For UTF-7 a substitution is still written but never reported through usedDefaultChar.
    const bool reportsLoss = codePage != kCodePageUtf7;
    bool used = false;
    std::string out;
    out.reserve(wide.size() * 2);
    iconv_run::Run(cd, ToUtf16LeBytes(wide), out, [&](size_t offset) {
        // The offset counts bytes of the UTF-16LE input, so offset 6 is unit 3. If units 3 and 4
        // form a surrogate pair, 4 bytes are skipped and one default character stands for the
        // whole character.
        const size_t unit = offset / 2;
        const bool pair =
            unit + 1 < wide.size() && IsHighSurrogate(wide[unit]) && IsLowSurrogate(wide[unit + 1]);
        out.append(options.defaultChar);
        used = used || reportsLoss;
        return pair ? size_t{4} : size_t{2};
    });
    if (options.usedDefaultChar != nullptr) {
        *options.usedDefaultChar = used;
    }
    return out;
}

int MultiByteToWideChar(unsigned codePage, const char* source, int sourceLength, char16_t* out,
                        int outCapacity) {
    if (source == nullptr || sourceLength < -1 || outCapacity < 0) {
        return 0;
    }
    // A length of -1 means NUL-terminated, and the terminator is included, so the result also
    // counts its converted terminator.
    const size_t length =
        sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    const auto wide = MultiByteToWide(codePage, std::string_view(source, length));
    if (!wide) {
        return 0;
    }
    // With capacity 0 only the needed length is returned, and `out` may be null.
    if (outCapacity == 0) {
        return ClampToInt(wide->size());
    }
    // A buffer too small for the whole result gets nothing written and the call returns 0.
    if (out == nullptr || wide->size() > static_cast<size_t>(outCapacity)) {
        return 0;
    }
    std::copy(wide->begin(), wide->end(), out);
    return ClampToInt(wide->size());
}

int WideCharToMultiByte(unsigned codePage, const char16_t* source, int sourceLength, char* out,
                        int outCapacity, const char* defaultChar, bool* usedDefaultChar) {
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = false;
    }
    if (source == nullptr || sourceLength < -1 || outCapacity < 0) {
        return 0;
    }
    const size_t length =
        sourceLength == -1 ? WideLength(source) + 1 : static_cast<size_t>(sourceLength);
    WideToMultiByteOptions options;
    // A null defaultChar keeps whatever default WideToMultiByteOptions holds.
    if (defaultChar != nullptr) {
        options.defaultChar = defaultChar;
    }
    options.usedDefaultChar = usedDefaultChar;
    const auto bytes = WideToMultiByte(codePage, WStringView(source, length), options);
    if (!bytes) {
        return 0;
    }
    if (outCapacity == 0) {
        return ClampToInt(bytes->size());
    }
    if (out == nullptr || bytes->size() > static_cast<size_t>(outCapacity)) {
        return 0;
    }
    std::memcpy(out, bytes->data(), bytes->size());
    return ClampToInt(bytes->size());
}

}  // namespace plat

// The profile calls: one reading step (file to document to UTF-8 answer),
// then the copy into the caller's narrow or wide buffer.
#include "platform/profile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_document.h"
#include "platform/paths.h"

namespace plat {
namespace {

// What a string call answers, in UTF-8: one value, or a list of names.
struct Answer {
    // When true, `names` is the answer and `value` is ignored; CopyOut then writes the names as a
    // zero-separated list that ends in an extra zero.
    bool isList = false;
    std::string value;
    std::vector<std::string> names;
};

// Either slash kind counts as a folder; a name with neither is looked up in the Windows folder by
// the loaders below.
bool HasFolder(std::string_view name) {
    return name.find_first_of("\\/") != std::string_view::npos;
}

// A file that cannot be read gives an empty document, so lookups fall back to the default value or
// to an empty list instead of failing.
ini::Document Load(const std::optional<std::string>& bytes) {
    return bytes ? ini::Parse(*bytes) : ini::Document{};
}

ini::Document LoadAnsi(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        return {};
    }
    if (!HasFolder(fileName)) {
        return Load(fs::ReadFile(GetWindowsDirectoryA() + "\\" + fileName));
    }
    return Load(fs::ReadFile(fileName));
}

ini::Document LoadWide(const char16_t* fileName) {
    if (fileName == nullptr || *fileName == u'\0') {
        return {};
    }
    WString name(fileName);
    // The folder test runs on the UTF-8 form because HasFolder takes narrow text.
    if (!HasFolder(Utf16ToUtf8(name))) {
        name = GetWindowsDirectoryW() + u"\\" + name;
    }
    // A name that cannot be mapped to a native path also loads as an empty document.
    const std::optional<std::string> native = ToNativePathW(name);
    return native ? Load(fs::ReadFile(*native)) : ini::Document{};
}

// Only trailing spaces are cut: "abc  " gives "abc", and an all-space or empty default gives ""
// (find_last_not_of returns npos).
std::string DefaultText(std::string_view defaultValue) {
    const size_t last = defaultValue.find_last_not_of(' ');
    return std::string(defaultValue.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// The answer for names and a default already in UTF-8; nullopt names mean
// "list them".
Answer Read(const ini::Document& document, const std::optional<std::string>& section,
            const std::optional<std::string>& key, const std::string& defaultValue) {
    Answer answer;
    if (!section) {
        answer.isList = true;
        answer.names = document.SectionNames();
        return answer;
    }
    const size_t sectionLine = document.FindSection(*section);
    if (!key) {
        answer.isList = true;
        // A missing section with a null key answers an empty list, not the default.
        if (sectionLine != ini::kNoLine) {
            answer.names = document.KeyNames(sectionLine);
        }
        return answer;
    }
    // The default stands when the section or key is missing, or when the entry line has no value.
    answer.value = defaultValue;
    if (sectionLine != ini::kNoLine) {
        const size_t entry = document.FindEntry(sectionLine, *key);
        if (entry != ini::kNoLine && document.lines[entry].hasValue) {
            answer.value = document.lines[entry].value;
        }
    }
    return answer;
}

// Copies the answer, converted by `convert`, into the caller's buffer.
template <typename Char, typename Convert>
uint32_t CopyOut(const Answer& answer, Char* out, uint32_t size, Convert convert) {
    // Nothing is written and 0 is returned when there is no room even for a terminator.
    if (out == nullptr || size == 0) {
        return 0;
    }
    if (!answer.isList) {
        const auto text = convert(answer.value);
        // A single value is cut to size - 1 units; for example, size 4 and "hello" give "hel" plus
        // a zero and return 3, a count that excludes the terminator.
        const size_t count = std::min<size_t>(text.size(), size - 1);
        text.copy(out, count);
        out[count] = Char(0);
        return static_cast<uint32_t>(count);
    }
    // Each name is followed by its own zero: names "a" and "bc" build "a\0bc\0", 5 units long.
    std::basic_string<Char> list;
    for (const std::string& name : answer.names) {
        list += convert(name);
        list += Char(0);
    }
    // The whole list fits only with room for the closing zero, so the example needs size 6 or more
    // and returns 5.
    if (list.size() + 1 <= size) {
        list.copy(out, list.size());
        out[list.size()] = Char(0);
        return static_cast<uint32_t>(list.size());
    }
    // With size 1 there is room for only one zero, so an empty string is written.
    if (size < 2) {
        out[0] = Char(0);
        return 0;
    }
    // Cut: as much as fits before two closing zeros.
    list.copy(out, size - 2);
    out[size - 2] = Char(0);
    out[size - 1] = Char(0);
    return size - 2;
}

std::optional<std::string> FromAnsi(const char* text) {
    return text != nullptr ? std::optional<std::string>(AnsiToUtf8(text)) : std::nullopt;
}

std::optional<std::string> FromWide(const char16_t* text) {
    return text != nullptr ? std::optional<std::string>(Utf16ToUtf8(text)) : std::nullopt;
}

// Leading decimal digits after an optional sign, wrapping at 32 bits.
uint32_t DecimalValue(std::string_view text, int32_t defaultValue) {
    if (text.empty()) {
        return static_cast<uint32_t>(defaultValue);
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    // A minus sign negates modulo 2^32, so "-5" returns 4294967291.
    return negative ? 0u - value : value;
}

// An entry's number; the default when a name is not given.
uint32_t IntValue(const ini::Document& document, const std::optional<std::string>& section,
                  const std::optional<std::string>& key, int32_t defaultValue) {
    // A null section or key answers the default directly, without the listing that Read would do.
    if (!section || !key) {
        return static_cast<uint32_t>(defaultValue);
    }
    // With "" as Read's default, a missing entry yields empty text, which DecimalValue turns into
    // defaultValue.
    return DecimalValue(Read(document, section, key, "").value, defaultValue);
}

}  // namespace

uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* out, uint32_t size, const char* fileName) {
    const Answer answer =
        Read(LoadAnsi(fileName), FromAnsi(section), FromAnsi(key),
             AnsiToUtf8(DefaultText(defaultValue != nullptr ? defaultValue : "")));
    // Lengths are counted in ANSI bytes after the conversion, so the cut happens in that code
    // page.
    return CopyOut(answer, out, size, [](const std::string& utf8) { return Utf8ToAnsi(utf8); });
}

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key,
                                  const char16_t* defaultValue, char16_t* out, uint32_t size,
                                  const char16_t* fileName) {
    const Answer answer = Read(LoadWide(fileName), FromWide(section), FromWide(key),
                               DefaultText(FromWide(defaultValue).value_or("")));
    // Here lengths and the cut are counted in UTF-16 units.
    return CopyOut(answer, out, size, [](const std::string& utf8) { return Utf8ToUtf16(utf8); });
}

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue,
                               const char* fileName) {
    return IntValue(LoadAnsi(fileName), FromAnsi(section), FromAnsi(key), defaultValue);
}

uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* fileName) {
    return IntValue(LoadWide(fileName), FromWide(section), FromWide(key), defaultValue);
}

}  // namespace plat

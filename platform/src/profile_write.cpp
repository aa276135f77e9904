/*
 * Carries out WritePrivateProfileStringA and WritePrivateProfileStringW, which make one change to
 * an INI file: delete a section, delete a key, or set a key. Each call resolves the file path,
 * then holds the lock from reading the file until writing it. It parses the bytes into an
 * ini::Document, or starts from an empty one when nothing could be read. Names and values are
 * converted to UTF-8 before Apply changes the document. Encode then turns the text back into the
 * file's own encoding, and the result is written in one step.
 */
#include "platform/profile_write.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_document.h"
#include "platform/paths.h"

namespace plat {
namespace {

// Every write reads the file, changes it and writes it back: two threads
// writing keys of one file at once would each lose the other's key.
std::mutex& WriteLock() {
    // A function-local static is built on first use, so the mutex exists whenever a write runs,
    // whatever order statics are initialised in.
    static std::mutex lock;
    return lock;
}

std::string FilePath(std::string_view fileName) {
    // A name with no slash or backslash is taken as relative to the Windows directory: "win.ini"
    // becomes the Windows directory plus "\win.ini", while "cfg\a.ini" or "./a.ini" is used as
    // given.
    if (fileName.find_first_of("\\/") == std::string_view::npos) {
        return GetWindowsDirectoryA() + "\\" + std::string(fileName);
    }
    return std::string(fileName);
}

ini::Line EntryLine(const std::string& key, const std::string& value) {
    // The line is built by parsing "key=value", so it gets the same kind and name fields as a line
    // read from the file; an empty value gives "key=".
    return ini::ParseLine(key + "=" + value);
}

// The document's lines in its own encoding, each ended by its line end;
// nullopt when an ANSI file cannot hold a character of the text.
std::optional<std::string> Encode(const ini::Document& document) {
    std::string text;
    // Every line gets the document's line end, the last one too, so a written file always ends
    // with a line end.
    for (const ini::Line& line : document.lines) {
        text += line.text;
        text += document.lineEnd;
    }
    switch (document.encoding) {
        case ini::TextEncoding::Utf8Bom:
            // Only the BOM bytes are put in front; the text itself is already UTF-8.
            return "\xEF\xBB\xBF" + text;
        case ini::TextEncoding::Utf16LeBom: {
            // For UTF-16LE, the BOM comes first, then each UTF-16 unit as its low byte followed by
            // its high byte.
            std::string bytes = "\xFF\xFE";
            for (char16_t unit : Utf8ToUtf16(text)) {
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            }
            return bytes;
        }
        case ini::TextEncoding::Ansi:
            break;
    }
    // `lossy` reports a character with no ANSI form. Returning nullopt then makes the caller fail
    // without writing, instead of storing a replacement character.
    bool lossy = false;
    std::string ansi = Utf8ToAnsi(text, &lossy);
    if (lossy) {
        return std::nullopt;
    }
    return ansi;
}

void DeleteEntries(ini::Document& document, size_t section, std::string_view key) {
    // The lookup runs again after each erase because erasing shifts the later indices. The loop
    // removes every entry FindEntry finds for the key in that section, not only the first.
    for (size_t entry; (entry = document.FindEntry(section, key)) != ini::kNoLine;) {
        document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(entry));
    }
}

void SetEntry(ini::Document& document, const std::string& section, const std::string& key,
              const std::string& value) {
    size_t at = document.FindSection(section);
    if (at == ini::kNoLine) {
        // A missing section is added at the end of the file, holding just this one entry.
        document.lines.push_back(ini::ParseLine("[" + section + "]"));
        document.lines.push_back(EntryLine(key, value));
        return;
    }
    const size_t entry = document.FindEntry(at, key);
    if (entry != ini::kNoLine) {
        // The stored line's own name is reused rather than `key`, so the file keeps its spelling
        // of the name and only the value changes.
        document.lines[entry] = EntryLine(document.lines[entry].name, value);
        return;
    }
    // After the section's last non-blank line, so blank separators stay
    // between sections.
    size_t end = document.SectionEnd(at);
    // Example: the header is at 3, "a=1" at 4, a blank line at 5, and the section ends at 6. `end`
    // steps back to 5, so the entry goes right after "a=1". The `end > at + 1` bound means a
    // section of only blank lines gets the entry right below its header.
    while (end > at + 1 && document.lines[end - 1].kind == ini::LineKind::Blank) {
        --end;
    }
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(end),
                          EntryLine(key, value));
}

// The change of one call on the parsed file; names and value in UTF-8,
// nullopt as the call's null pointers.
void Apply(ini::Document& document, const std::string& section,
           const std::optional<std::string>& key, const std::optional<std::string>& value) {
    // With no key, the whole section goes, from its header up to SectionEnd. A missing section
    // means no change, yet the file is still encoded and written.
    if (!key) {
        const size_t at = document.FindSection(section);
        if (at != ini::kNoLine) {
            document.lines.erase(
                document.lines.begin() + static_cast<std::ptrdiff_t>(at),
                document.lines.begin() + static_cast<std::ptrdiff_t>(document.SectionEnd(at)));
        }
    } else if (!value) {
        // With a key but no value, every entry of that key in the section is deleted. A missing
        // section leaves the document as it was.
        const size_t at = document.FindSection(section);
        if (at != ini::kNoLine) {
            DeleteEntries(document, at, *key);
        }
    } else {
        SetEntry(document, section, *key, *value);
    }
}

template <typename Convert, typename Char>
std::optional<std::string> Optional(const Char* text, Convert convert) {
    // Only a non-null pointer is converted, so null stays distinct from an empty string; Apply
    // treats an empty string as a value to set.
    return text != nullptr ? std::optional<std::string>(convert(text)) : std::nullopt;
}

}  // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    // A null section or an empty file name fails before anything is read. The key and the value
    // may each be null.
    if (section == nullptr || fileName == nullptr || *fileName == '\0') {
        return false;
    }
    const std::string path = FilePath(fileName);
    const std::lock_guard<std::mutex> hold(WriteLock());
    const std::optional<std::string> bytes = fs::ReadFile(path);
    // A missing or unreadable file parses as an empty document, so the first write produces a file
    // holding just this change.
    ini::Document document = bytes ? ini::Parse(*bytes) : ini::Document{};
    const auto convert = [](const char* text) { return AnsiToUtf8(text); };
    Apply(document, AnsiToUtf8(section), Optional(key, convert), Optional(value, convert));
    const std::optional<std::string> encoded = Encode(document);
    // The call returns false when the text has no ANSI form or when the write fails.
    return encoded && fs::WriteFileAtomic(path, *encoded);
}

bool WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* fileName) {
    if (section == nullptr || fileName == nullptr || *fileName == u'\0') {
        return false;
    }
    WString name(fileName);
    // This is the same bare-name rule as FilePath, applied to the UTF-16 name before it becomes a
    // native path.
    if (name.find_first_of(u"\\/") == WString::npos) {
        name = GetWindowsDirectoryW() + u"\\" + name;
    }
    const std::optional<std::string> native = ToNativePathW(name);
    // A name with no native form fails before the lock is taken.
    if (!native) {
        return false;
    }
    const std::lock_guard<std::mutex> hold(WriteLock());
    const std::optional<std::string> bytes = fs::ReadFile(*native);
    ini::Document document = bytes ? ini::Parse(*bytes) : ini::Document{};
    const auto convert = [](const char16_t* text) { return Utf16ToUtf8(text); };
    Apply(document, Utf16ToUtf8(section), Optional(key, convert), Optional(value, convert));
    const std::optional<std::string> encoded = Encode(document);
    // Unlike the ANSI version, this writes to the native path directly and passes the file mode
    // 0644.
    return encoded && fs::WriteNativeFileAtomic(*native, *encoded, 0644);
}

}  // namespace plat

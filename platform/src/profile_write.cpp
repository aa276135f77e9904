#include "platform/profile_write.h"

#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_document.h"

namespace plat {
namespace {

std::string FilePath(std::string_view fileName) {
    if (fileName.find_first_of("\\/") == std::string_view::npos) {
        return GetWindowsDirectoryA() + "\\" + std::string(fileName);
    }
    return std::string(fileName);
}

ini::Line EntryLine(const std::string& key, const std::string& value) {
    return ini::ParseLine(key + "=" + value);
}

// The document's lines in its own encoding, each ended by its line end.
std::string Encode(const ini::Document& document) {
    std::string text;
    for (const ini::Line& line : document.lines) {
        text += line.text;
        text += document.lineEnd;
    }
    switch (document.encoding) {
        case ini::TextEncoding::Utf8Bom:
            return "\xEF\xBB\xBF" + text;
        case ini::TextEncoding::Utf16LeBom: {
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
    return Utf8ToAnsi(text);
}

void DeleteEntries(ini::Document& document, size_t section, std::string_view key) {
    for (size_t entry; (entry = document.FindEntry(section, key)) != ini::kNoLine;) {
        document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(entry));
    }
}

void SetEntry(ini::Document& document, const std::string& section, const std::string& key,
              const std::string& value) {
    size_t at = document.FindSection(section);
    if (at == ini::kNoLine) {
        document.lines.push_back(ini::ParseLine("[" + section + "]"));
        document.lines.push_back(EntryLine(key, value));
        return;
    }
    const size_t entry = document.FindEntry(at, key);
    if (entry != ini::kNoLine) {
        document.lines[entry] = EntryLine(document.lines[entry].name, value);
        return;
    }
    // After the section's last non-blank line, so blank separators stay
    // between sections.
    size_t end = document.SectionEnd(at);
    while (end > at + 1 && document.lines[end - 1].kind == ini::LineKind::Blank) {
        --end;
    }
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(end),
                          EntryLine(key, value));
}

}  // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (section == nullptr || fileName == nullptr || *fileName == '\0') {
        return false;
    }
    const std::string path = FilePath(fileName);
    const std::optional<std::string> bytes = fs::ReadFile(path);
    ini::Document document = bytes ? ini::Parse(*bytes) : ini::Document{};
    const std::string sectionName = AnsiToUtf8(section);
    if (key == nullptr) {
        const size_t at = document.FindSection(sectionName);
        if (at != ini::kNoLine) {
            document.lines.erase(
                document.lines.begin() + static_cast<std::ptrdiff_t>(at),
                document.lines.begin() + static_cast<std::ptrdiff_t>(document.SectionEnd(at)));
        }
    } else if (value == nullptr) {
        const size_t at = document.FindSection(sectionName);
        if (at != ini::kNoLine) {
            DeleteEntries(document, at, AnsiToUtf8(key));
        }
    } else {
        SetEntry(document, sectionName, AnsiToUtf8(key), AnsiToUtf8(value));
    }
    return fs::WriteFileAtomic(path, Encode(document));
}

}  // namespace plat

// The parsed form of an INI file: what the profile calls (profile.h) read,
// kept line by line so that a writer can change or add lines and save the
// file again in its own encoding, with every other line as it was.
//
// Rules, as the private-profile calls of the original platform read files:
//   - a line whose first non-blank character is ";" is a comment;
//   - "[name]" opens a section; the name is the text up to the first "]"
//     (or the line's end), blanks around it removed;
//   - any other non-blank line is an entry: the key is the text before the
//     first "=", the value the text after it, each with blanks around it
//     removed, and the value without one pair of matching quotation marks
//     ("..." or '...'); a line without "=" is a key without a value;
//   - names of sections and keys compare ignoring ASCII case; the first
//     section of a name and the first key of a name in it are the ones read;
//   - lines end with CR LF, LF or CR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ini {

// How the file's text is stored.
enum class TextEncoding {
    Ansi,        // the ANSI code page, no byte-order mark
    Utf8Bom,     // UTF-8 behind the mark EF BB BF
    Utf16LeBom,  // UTF-16LE behind the mark FF FE
};

enum class LineKind { Blank, Comment, Section, Entry };

struct Line {
    LineKind kind = LineKind::Blank;
    std::string text;       // the whole line as read (UTF-8), without its line end
    std::string name;       // the section's or key's name (UTF-8)
    std::string value;      // an entry's value, cleaned as above (UTF-8)
    bool hasValue = false;  // an entry written with "="
};

inline constexpr size_t kNoLine = static_cast<size_t>(-1);

struct Document {
    TextEncoding encoding = TextEncoding::Ansi;
    std::string lineEnd = "\r\n";  // the first line end of the file
    std::vector<Line> lines;

    // Index of the first section line of the name, or kNoLine.
    size_t FindSection(std::string_view name) const;
    // One past the last line that belongs to the section at `section`.
    size_t SectionEnd(size_t section) const;
    // Index of the first entry of the key in the section at `section`, or
    // kNoLine.
    size_t FindEntry(size_t section, std::string_view key) const;
    // Names of all sections, and of the keys of the section at `section`,
    // in file order, each name once (the first spelling).
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(size_t section) const;
};

// Decodes a file's bytes (by its byte-order mark, else the ANSI code page)
// and splits them into lines. Never fails: any bytes give some document.
Document Parse(std::string_view bytes);

// One line of text (UTF-8) as the parser classifies it.
Line ParseLine(std::string_view text);

// The value rule: blanks around it removed, then one pair of matching
// quotation marks.
std::string CleanValue(std::string_view raw);

// Equality of section and key names, ignoring ASCII case.
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace plat::ini

// vxt_rescomp <out> (<TYPE> <NAME> <FILE>)...: writes a resource section
// (platform/module_resources.h) from files, for vxt_target_resources.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/module_resources.h"

namespace {

using plat::ResourceEntry;

// Takes the whole file as bytes. It fails only when the file cannot be opened; an empty file gives
// empty data and true.
bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Accepts decimal digits only, at most five of them, so stoul never throws here. Text such as "-1"
// or "0x10" counts as a name.
bool IsNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos && s.size() < 6;
}

// A number or a name into the entry's type or name.
void SetRef(const std::string& text, uint16_t* id, std::u16string* name) {
    // Writes only one of the two outputs, so the other keeps its default.
    if (IsNumber(text)) {
        *id = static_cast<uint16_t>(std::stoul(text));
    } else {
        *name = plat::Utf8ToUtf16(text);
    }
}

// Little-endian: 0x1234 becomes the bytes 0x34, 0x12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// "\n" and "\t" become newline and tab. After any other backslash the next character is taken as
// it stands, so "\\" gives one backslash. A lone backslash at the end of the line stays.
std::u16string Unescape(const std::string& text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            s += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            s += text[i];
        }
    }
    return plat::Utf8ToUtf16(s);
}

// Reads lines of the form "<id> <text>", skipping empty lines and '#' comments, into string tables
// of type 6. Each table holds 16 slots. A later line with the same id replaces the earlier one.
// The map keeps the tables in ascending order.
bool AddStrings(const std::string& path, std::vector<ResourceEntry>* out) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::map<uint32_t, std::map<uint32_t, std::u16string>> blocks;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // A line without a space uses the whole line as the id and gives an empty string.
        const size_t space = line.find(' ');
        const std::string id = line.substr(0, space);
        if (!IsNumber(id)) {
            std::cerr << path << ": bad line: " << line << "\n";
            return false;
        }
        const uint32_t n = static_cast<uint32_t>(std::stoul(id));
        // Id 35 goes to table 35/16+1 = 3, slot 35%16 = 3.
        blocks[n / 16 + 1][n % 16] =
            space == std::string::npos ? std::u16string() : Unescape(line.substr(space + 1));
    }
    for (const auto& [block, strings] : blocks) {
        ResourceEntry e;
        e.typeId = 6;
        e.nameId = static_cast<uint16_t>(block);
        // Every table holds all 16 slots. Each slot is a length in units followed by its UTF-16
        // units, and a missing slot is just a zero length.
        for (uint32_t i = 0; i < 16; ++i) {
            auto it = strings.find(i);
            const std::u16string text = it == strings.end() ? std::u16string() : it->second;
            PutU16(e.data, static_cast<uint16_t>(text.size()));
            for (char16_t c : text) {
                PutU16(e.data, c);
            }
        }
        out->push_back(std::move(e));
    }
    return true;
}

// Little-endian 32-bit read; the caller checks that four bytes exist at `at`.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// An .ico file: each image a numbered icon, the directory an icon group.
bool AddIcon(const std::string& group, const std::string& path, uint16_t* nextIcon,
             std::vector<ResourceEntry>* out) {
    // The 6-byte header must hold type 1 (icon) and the image count. Then come `count` directory
    // entries of 16 bytes each, which are bounds-checked before any is read.
    std::vector<uint8_t> ico;
    if (!ReadAll(path, &ico) || ico.size() < 6 || ico[2] != 1 || ico[3] != 0) {
        return false;
    }
    const size_t count = ico[4] | (ico[5] << 8);
    if (ico.size() < 6 + 16 * count) {
        return false;
    }
    ResourceEntry dir;
    // Type 14 with a header of reserved 0, type 1 and the image count, as in the .ico header.
    dir.typeId = 14;
    SetRef(group, &dir.nameId, &dir.nameName);
    PutU16(dir.data, 0);
    PutU16(dir.data, 1);
    PutU16(dir.data, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + 16 * i;
        const uint32_t bytes = U32(ico, at + 8);
        const uint32_t offset = U32(ico, at + 12);
        // Written so that no sum can overflow: offset + bytes is never formed before both parts
        // are known to fit.
        if (offset > ico.size() || ico.size() - offset < bytes) {
            return false;
        }
        ResourceEntry image;
        image.typeId = 3;
        // The counter is shared by every ICON argument and starts at 1. Files with three and two
        // images thus get icon ids 1–3 and 4–5.
        image.nameId = (*nextIcon)++;
        image.data.assign(ico.begin() + offset, ico.begin() + offset + bytes);
        // The group keeps the first 12 bytes of each directory entry and puts the 2-byte icon id
        // where the file's 4-byte offset stood, so each group entry is 14 bytes.
        dir.data.insert(dir.data.end(), ico.begin() + at, ico.begin() + at + 12);
        PutU16(dir.data, image.nameId);
        out->push_back(std::move(image));
    }
    out->push_back(std::move(dir));
    return true;
}

}  // namespace

// Needs the output path plus whole triples; with argc 5, (5-2)%3 is 0. A bad argument count exits
// with 2, any other failure with 1.
int main(int argc, char** argv) {
    if (argc < 2 || (argc - 2) % 3 != 0) {
        std::cerr << "usage: vxt_rescomp <out> (<TYPE> <NAME> <FILE>)...\n";
        return 2;
    }
    std::vector<ResourceEntry> entries;
    uint16_t nextIcon = 1;
    for (int i = 2; i < argc; i += 3) {
        const std::string type = argv[i];
        const std::string name = argv[i + 1];
        const std::string file = argv[i + 2];
        bool ok = true;
        // STRINGS uses only the file; the name argument is ignored.
        if (type == "STRINGS") {
            ok = AddStrings(file, &entries);
        } else if (type == "ICON") {
            ok = AddIcon(name, file, &nextIcon, &entries);
        } else {
            // Any other type stores the file's bytes as they are, and numeric type or name text
            // becomes an id.
            ResourceEntry e;
            SetRef(type, &e.typeId, &e.typeName);
            SetRef(name, &e.nameId, &e.nameName);
            ok = ReadAll(file, &e.data);
            entries.push_back(std::move(e));
        }
        if (!ok) {
            std::cerr << "vxt_rescomp: cannot use " << type << " " << name << " " << file << "\n";
            return 1;
        }
    }
    const std::vector<uint8_t> section = plat::WriteResourceSection(entries);
    // The exit status is 1 when the file cannot be opened or the write fails.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(section.data()),
              static_cast<std::streamsize>(section.size()));
    return out ? 0 : 1;
}

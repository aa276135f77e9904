// The clipboard file's form: "VXCLIP1\n", an entry count, then per entry the
// format (u32), name length (u16) and name, size (u32) and bytes; integers
// little-endian.
#include "clipboard_file.h"

#include <cstring>

namespace plat::ui::detail {

namespace {

// The trailing newline is part of the magic, so eight header bytes come before the count.
constexpr std::string_view kMagic = "VXCLIP1\n";
// Caps the count read from a file, so a damaged count fails at once instead of driving a long
// loop.
constexpr uint32_t kMaxEntries = 4096;

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A cursor over the undecoded bytes. Every read fails without consuming anything when too few
// bytes remain, and DecodeClipboard turns that into nullopt.
struct Reader {
    std::string_view rest;
    bool Take(size_t n, std::string_view* out) {
        if (rest.size() < n) {
            return false;
        }
        *out = rest.substr(0, n);
        rest.remove_prefix(n);
        return true;
    }
    bool U32(uint32_t* v) {
        std::string_view b;
        if (!Take(4, &b)) {
            return false;
        }
        *v = 0;
        // Assembles the value from the last byte down, so bytes 01 02 03 04 give 0x04030201.
        for (int i = 3; i >= 0; --i) {
            *v = (*v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
        }
        return true;
    }
    bool U16(uint32_t* v) {
        std::string_view b;
        if (!Take(2, &b)) {
            return false;
        }
        *v = static_cast<unsigned char>(b[0]) |
             (static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8);
        return true;
    }
};

}  // namespace

std::string EncodeClipboard(const std::vector<ClipboardEntry>& entries) {
    std::string out(kMagic);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const ClipboardEntry& e : entries) {
        PutU32(out, e.format);
        // Names longer than 65535 bytes are cut to fit the u16 length field, low byte first.
        const size_t nameLength = std::min<size_t>(e.name.size(), 0xFFFF);
        out.push_back(static_cast<char>(nameLength & 0xFF));
        out.push_back(static_cast<char>(nameLength >> 8));
        out.append(e.name, 0, nameLength);
        PutU32(out, static_cast<uint32_t>(e.bytes.size()));
        out.append(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
    }
    return out;
}

std::optional<std::vector<ClipboardEntry>> DecodeClipboard(std::string_view bytes) {
    if (bytes.empty()) {
        return std::vector<ClipboardEntry>{};  // never written: empty
    }
    if (bytes.size() > kMaxClipboardBytes || bytes.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    Reader r{bytes.substr(kMagic.size())};
    uint32_t count = 0;
    // The count is checked before any entry is read, so an oversized count is refused without
    // allocating.
    if (!r.U32(&count) || count > kMaxEntries) {
        return std::nullopt;
    }
    std::vector<ClipboardEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        ClipboardEntry e;
        uint32_t nameLength = 0;
        uint32_t size = 0;
        std::string_view name;
        std::string_view data;
        if (!r.U32(&e.format) || !r.U16(&nameLength) || !r.Take(nameLength, &name) ||
            !r.U32(&size) || !r.Take(size, &data)) {
            return std::nullopt;
        }
        e.name = std::string(name);
        e.bytes.assign(data.begin(), data.end());
        entries.push_back(std::move(e));
    }
    // Bytes left over after the last counted entry mark the file as damaged, so the count must
    // match the file exactly.
    if (!r.rest.empty()) {
        return std::nullopt;
    }
    return entries;
}

}  // namespace plat::ui::detail

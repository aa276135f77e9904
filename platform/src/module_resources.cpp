// Resources per module: the ".vxt_resources" section of the module's file.
//
// Section layout (little endian):
//   "VXRS", u32 version (1), u32 count,
//   count entries of { u32 type, u32 name, u32 data offset, u32 data size },
//   then texts and data. A type or name with the top bit set is the offset
//   of a text (u16 length, then UTF-16 units, upper case); else a number.
#include "platform/module_resources.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "module_table.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/text_case.h"

namespace plat {

namespace detail {
// Held through shared_ptr on the module entry, so entries and their bytes stay alive while the
// module's entry keeps them.
struct ModuleResources {
    std::vector<ResourceEntry> entries;
};
}  // namespace detail

using detail::Module;
using detail::ModuleResources;
using detail::ModuleTable;

namespace {

constexpr char kMagic[4] = {'V', 'X', 'R', 'S'};
constexpr uint32_t kVersion = 1;
// Set in a reference to mark it as a text offset; without it the reference is a 16-bit number.
constexpr uint32_t kTextBit = 0x80000000u;
constexpr size_t kEntryBytes = 16;
constexpr size_t kHeaderBytes = 12;
// Caps the entry count so the vector built in ParseResourceSection stays bounded.
constexpr uint32_t kMaxEntries = 65536;
// Largest module file read for its resources.
constexpr size_t kMaxModuleFileBytes = size_t{512} << 20;
const char* const kSectionName = ".vxt_resources";

// No bounds check; every caller verifies that four bytes from at are inside the span.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Works unit by unit; names are stored upper case and queries upper-cased before comparing, which
// makes matching case-insensitive.
std::u16string Upper(std::u16string s) {
    for (char16_t& c : s) {
        c = UpperCaseUnit(c);
    }
    return s;
}

// A number or a text at `ref`; false when out of bounds.
bool ReadRef(std::span<const uint8_t> b, uint32_t ref, uint16_t* id, std::u16string* text) {
    if ((ref & kTextBit) == 0) {
        // A number must fit in 16 bits; 0x00010000 is refused.
        if (ref > 0xFFFF) {
            return false;
        }
        *id = static_cast<uint16_t>(ref);
        return true;
    }
    const size_t at = ref & ~kTextBit;
    if (at > b.size() || b.size() - at < 2) {
        return false;
    }
    const size_t units = U16(b, at);
    // A zero length is refused because an empty text stands for a number. The units must fit after
    // the length field: in a 100-byte section a text at 96 holds at most (100 - 96 - 2) / 2 = 1
    // unit.
    if (units == 0 || (b.size() - at - 2) / 2 < units) {
        return false;
    }
    text->resize(units);
    for (size_t i = 0; i < units; ++i) {
        (*text)[i] = static_cast<char16_t>(U16(b, at + 2 + 2 * i));
    }
    return true;
}

}  // namespace

bool ParseResourceSection(std::span<const uint8_t> b, std::vector<ResourceEntry>* out) {
    // Cleared first, and entries are moved in only after every entry checks out, so a failed parse
    // leaves out empty.
    out->clear();
    if (b.size() < kHeaderBytes || std::memcmp(b.data(), kMagic, 4) != 0 || U32(b, 4) != kVersion) {
        return false;
    }
    const uint32_t count = U32(b, 8);
    // Written as a division so count * 16 cannot overflow; a 44-byte section holds (44 - 12) / 16
    // = 2 entries.
    if (count > kMaxEntries || (b.size() - kHeaderBytes) / kEntryBytes < count) {
        return false;
    }
    std::vector<ResourceEntry> entries(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = kHeaderBytes + i * kEntryBytes;
        ResourceEntry& e = entries[i];
        const uint32_t offset = U32(b, at + 8);
        const uint32_t size = U32(b, at + 12);
        if (!ReadRef(b, U32(b, at), &e.typeId, &e.typeName) ||
            !ReadRef(b, U32(b, at + 4), &e.nameId, &e.nameName) || offset > b.size() ||
            b.size() - offset < size) {
            return false;
        }
        // Each entry copies its bytes, so entries do not depend on the section buffer afterwards.
        e.data.assign(b.begin() + offset, b.begin() + offset + size);
    }
    *out = std::move(entries);
    return true;
}

std::vector<uint8_t> WriteResourceSection(const std::vector<ResourceEntry>& entries) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put32(out, kVersion);
    Put32(out, static_cast<uint32_t>(entries.size()));
    std::vector<uint8_t> tail;
    // Text and data offsets are absolute from the section start. One entry with type 6 and name
    // "ABC" puts the name at 28 (12 + 16), giving reference 0x8000001C; its 8 text bytes end at
    // 36, already a multiple of 4, so the data goes at 36.
    const size_t tailStart = kHeaderBytes + entries.size() * kEntryBytes;
    auto ref = [&](uint16_t id, const std::u16string& text) -> uint32_t {
        if (text.empty()) {
            return id;
        }
        const auto at = static_cast<uint32_t>(tailStart + tail.size());
        const std::u16string upper = Upper(text);
        tail.push_back(static_cast<uint8_t>(upper.size()));
        tail.push_back(static_cast<uint8_t>(upper.size() >> 8));
        for (char16_t c : upper) {
            tail.push_back(static_cast<uint8_t>(c));
            tail.push_back(static_cast<uint8_t>(c >> 8));
        }
        return at | kTextBit;
    };
    for (const ResourceEntry& e : entries) {
        Put32(out, ref(e.typeId, e.typeName));
        Put32(out, ref(e.nameId, e.nameName));
        // Data starts on a 4-byte boundary within the tail; texts are not padded.
        while (tail.size() % 4 != 0) {
            tail.push_back(0);
        }
        Put32(out, static_cast<uint32_t>(tailStart + tail.size()));
        Put32(out, static_cast<uint32_t>(e.data.size()));
        tail.insert(tail.end(), e.data.begin(), e.data.end());
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

namespace {

template <typename Ehdr, typename Shdr>
bool FindSection(std::span<const uint8_t> file, std::vector<uint8_t>* section) {
    if (file.size() < sizeof(Ehdr)) {
        return false;
    }
    Ehdr eh;
    // Headers are copied out with memcpy because the file bytes need not be aligned for the
    // structs.
    std::memcpy(&eh, file.data(), sizeof eh);
    // The header table must lie inside the file, checked by division so e_shnum * size cannot
    // overflow, and the section-name index must name one of its headers.
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shoff == 0 || eh.e_shoff > file.size() ||
        (file.size() - eh.e_shoff) / sizeof(Shdr) < eh.e_shnum || eh.e_shstrndx >= eh.e_shnum) {
        return false;
    }
    auto header = [&](size_t i) {
        Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + i * sizeof(Shdr), sizeof sh);
        return sh;
    };
    const Shdr names = header(eh.e_shstrndx);
    if (names.sh_offset > file.size() || file.size() - names.sh_offset < names.sh_size) {
        return false;
    }
    const std::string_view wanted(kSectionName);
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Shdr sh = header(i);
        // The name must have room for the wanted text plus its terminator inside the name table
        // before it is read.
        if (sh.sh_name >= names.sh_size || names.sh_size - sh.sh_name <= wanted.size()) {
            continue;
        }
        const char* name =
            reinterpret_cast<const char*>(file.data() + names.sh_offset + sh.sh_name);
        if (std::memcmp(name, wanted.data(), wanted.size()) != 0 || name[wanted.size()] != 0) {
            continue;
        }
        // The first section with the name decides: one with no file bytes or out of bounds fails
        // the search instead of looking further.
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > file.size() ||
            file.size() - sh.sh_offset < sh.sh_size) {
            return false;
        }
        section->assign(file.begin() + static_cast<ptrdiff_t>(sh.sh_offset),
                        file.begin() + static_cast<ptrdiff_t>(sh.sh_offset + sh.sh_size));
        return true;
    }
    return false;
}

}  // namespace

bool ExtractResourceSection(std::span<const uint8_t> file, std::vector<uint8_t>* section) {
    section->clear();
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        file[EI_DATA] != ELFDATA2LSB) {
        return false;
    }
    if (file[EI_CLASS] == ELFCLASS64) {
        return FindSection<Elf64_Ehdr, Elf64_Shdr>(file, section);
    }
    if (file[EI_CLASS] == ELFCLASS32) {
        return FindSection<Elf32_Ehdr, Elf32_Shdr>(file, section);
    }
    return false;
}

namespace {

std::shared_ptr<const ModuleResources> ReadModuleResources(const std::string& path) {
    auto res = std::make_shared<ModuleResources>();
    std::optional<std::string> bytes =
        fs::ReadFile(path, nullptr, {.maxBytes = kMaxModuleFileBytes});
    if (!bytes) {
        // An unreadable file, a file without the section or a damaged section all give an empty
        // set, never null; only damage is logged.
        return res;
    }
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes->data()),
                                        bytes->size());
    std::vector<uint8_t> section;
    if (ExtractResourceSection(file, &section) && !ParseResourceSection(section, &res->entries)) {
        OutputDebugString("resources: the resource section of " + path + " is damaged\n");
    }
    return res;
}

// The module's resources, read on first use. Null for a bad handle.
std::shared_ptr<const ModuleResources> ResourcesOf(HMODULE module) {
    ModuleTable& t = ModuleTable::Get();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(t.mutex());
        Module* m = t.FindLocked(module);
        if (m == nullptr) {
            return nullptr;
        }
        if (m->resources || m->path.empty()) {
            // Modules without a path, such as pseudo modules, get a fresh empty set that is not
            // cached.
            return m->resources ? m->resources : std::make_shared<ModuleResources>();
        }
        path = m->path;
    }
    // Read outside the lock; if the handle was freed meanwhile the result is dropped and null
    // returned.
    std::shared_ptr<const ModuleResources> read = ReadModuleResources(path);
    std::lock_guard<std::mutex> lock(t.mutex());
    Module* m = t.FindLocked(module);
    if (m == nullptr) {
        return nullptr;
    }
    // When another thread stored a set first, that one is kept, so every caller shares one set per
    // module.
    if (!m->resources) {
        m->resources = read;
    }
    return m->resources;
}

bool Matches(const char16_t* wanted, uint16_t id, const std::u16string& text) {
    if (IsIntResource(wanted)) {
        // An integer query matches only numbered entries with the same id.
        return text.empty() && id == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    }
    // "#101" names the number 101, as the original reads it.
    std::u16string w(wanted);
    if (!w.empty() && w[0] == u'#') {
        uint32_t n = 0;
        // Digits after '#' up to the sixth are read; any non-digit refuses the match, and "#"
        // alone reads 0.
        for (size_t i = 1; i < w.size() && i < 7; ++i) {
            if (w[i] < u'0' || w[i] > u'9') {
                return false;
            }
            n = n * 10 + static_cast<uint32_t>(w[i] - u'0');
        }
        return text.empty() && n == id;
    }
    // Stored names are upper case, so the query is upper-cased before the exact comparison.
    return !text.empty() && Upper(std::move(w)) == text;
}

// HRSRC: the entry's index (plus one) beside the module's handle bits.
HRSRC EncodeResource(size_t index) {
    // Index plus one from bit 4 up with tag 5 in the low nibble, so index 0 gives 0x15; it carries
    // no module bits, so it is only meaningful with the module it was found in.
    return reinterpret_cast<HRSRC>((index + 1) << 4 | 0x5);
}
const ResourceEntry* DecodeResource(const ModuleResources& res, HRSRC resource) {
    const auto v = reinterpret_cast<uintptr_t>(resource);
    const uintptr_t indexPlusOne = v >> 4;
    // Refuses values without the 5 tag, index zero and indexes past this module's entries.
    if ((v & 0xF) != 0x5 || indexPlusOne == 0 || indexPlusOne > res.entries.size()) {
        return nullptr;
    }
    return &res.entries[indexPlusOne - 1];
}

}  // namespace

HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type) {
    if (name == nullptr || type == nullptr) {
        return nullptr;
    }
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    std::shared_ptr<const ModuleResources> res = ResourcesOf(module);
    if (!res) {
        return nullptr;
    }
    for (size_t i = 0; i < res->entries.size(); ++i) {
        const ResourceEntry& e = res->entries[i];
        // The first entry in section order whose type and name both match wins.
        if (Matches(type, e.typeId, e.typeName) && Matches(name, e.nameId, e.nameName)) {
            return EncodeResource(i);
        }
    }
    return nullptr;
}

std::vector<uint16_t> NumberedResourceIds(HMODULE module, const char16_t* type) {
    std::vector<uint16_t> ids;
    if (type == nullptr) {
        return ids;
    }
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    std::shared_ptr<const ModuleResources> res = ResourcesOf(module);
    if (!res) {
        return ids;
    }
    for (const ResourceEntry& e : res->entries) {
        if (e.nameName.empty() && Matches(type, e.typeId, e.typeName)) {
            ids.push_back(e.nameId);
        }
    }
    // Numbered names of the type, sorted ascending with duplicates removed.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    std::shared_ptr<const ModuleResources> res = ResourcesOf(module);
    const ResourceEntry* e = res ? DecodeResource(*res, resource) : nullptr;
    if (e == nullptr) {
        return nullptr;
    }
    // The bytes live as long as the module's entry (never moved).
    static const uint8_t kEmpty = 0;
    return reinterpret_cast<HGLOBAL>(
        const_cast<uint8_t*>(e->data.empty() ? &kEmpty : e->data.data()));
}

const void* LockResource(HGLOBAL loaded) {
    // LoadResource already returns the bytes' address, so locking is the identity.
    return loaded;
}

uint32_t SizeofResource(HMODULE module, HRSRC resource) {
    if (module == nullptr) {
        module = GetModuleHandleW(nullptr);
    }
    std::shared_ptr<const ModuleResources> res = ResourcesOf(module);
    const ResourceEntry* e = res ? DecodeResource(*res, resource) : nullptr;
    return e != nullptr ? static_cast<uint32_t>(e->data.size()) : 0;
}

bool FreeResource(HGLOBAL) {
    return false;  // nothing to free, as on the original
}

int LoadStringW(HMODULE module, uint32_t id, char16_t* buffer, int size) {
    if (buffer == nullptr || size < 0) {
        return 0;
    }
    // Strings come in blocks of 16: id 37 is in block 37 / 16 + 1 = 3 at position 37 % 16 = 5, so
    // five length-prefixed strings are skipped before it.
    HRSRC block = FindResourceW(module, MakeIntResource(id / 16 + 1), RT_STRING);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, block)));
    const uint32_t bytes = SizeofResource(module, block);
    if (data == nullptr) {
        return 0;
    }
    const std::span<const uint8_t> b(data, bytes);
    size_t at = 0;
    for (uint32_t n = 0; n <= id % 16; ++n) {
        // at never passes the end, because each step first checked that the previous string fit.
        if (b.size() - at < 2) {
            return 0;
        }
        const size_t units = U16(b, at);
        if ((b.size() - at - 2) / 2 < units) {
            return 0;
        }
        if (n == id % 16) {
            if (units == 0) {
                return 0;
            }
            const auto* text = reinterpret_cast<const char16_t*>(data + at + 2);
            if (size == 0) {
                // With size 0 the buffer receives a pointer to the resource's own unterminated
                // text and the full length is returned.
                std::memcpy(buffer, &text, sizeof text);
                return static_cast<int>(units);
            }
            // Otherwise truncated to size - 1 units and terminated; a missing or empty string
            // returns 0.
            const size_t copied = std::min<size_t>(units, static_cast<size_t>(size) - 1);
            std::memcpy(buffer, text, copied * 2);
            buffer[copied] = 0;
            return static_cast<int>(copied);
        }
        at += 2 + 2 * units;
    }
    return 0;
}

namespace {

std::mutex g_resourceLock;
// Shared by all threads; null means no override.
HINSTANCE g_resourceHandle = nullptr;

}  // namespace

__attribute__((noinline)) HINSTANCE AfxGetInstanceHandle() {
    // noinline keeps __builtin_return_address(0) pointing into the caller, so the result is the
    // module that contains the calling code.
    return ModuleOfAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
}

__attribute__((noinline)) HINSTANCE AfxGetResourceHandle() {
    {
        std::lock_guard<std::mutex> lock(g_resourceLock);
        // A handle set through AfxSetResourceHandle wins; setting null returns to the caller's own
        // module.
        if (g_resourceHandle != nullptr) {
            return g_resourceHandle;
        }
    }
    return ModuleOfAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
}

void AfxSetResourceHandle(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_resourceHandle = module;
}

}  // namespace plat

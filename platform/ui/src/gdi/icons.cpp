// Icons from resources and files, drawn with their alpha.
#include "platform/ui/gdi/icons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/handle_table.h"
#include "gdi_internal.h"
#include "platform/environment.h"
#include "platform/module_resources.h"
#include "platform/registry.h"
#include "platform/ui/pictures/decode.h"

namespace plat::ui {

using detail::GdiEntry;
using detail::GdiKind;
using detail::GdiTable;

namespace {

// Reads a little-endian 32-bit value. The top byte is widened before its shift so bit 31 never
// lands in a signed int.
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One entry of an icon group: its size and the icon resource's id.
struct GroupEntry {
    int width = 0;
    int height = 0;
    uint16_t id = 0;
};

// Parses an icon group. It has a 6-byte header whose 16-bit type at offset 2 must be 1 and whose
// entry count is at offset 4, followed by 14-byte entries. A null, short or wrongly typed group,
// or one too short for its count, gives an empty list, never a partial one.
std::vector<GroupEntry> ParseGroup(const uint8_t* data, size_t size) {
    std::vector<GroupEntry> out;
    if (data == nullptr || size < 6 || U16(data + 2) != 1) {
        return out;
    }
    const size_t count = U16(data + 4);
    // Dividing the spare bytes avoids multiplying count by 14. For example, 34 bytes hold (34 - 6)
    // / 14 = 2 entries, so a count of 3 is refused.
    if ((size - 6) / 14 < count) {
        return out;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 14 * i;
        // A width or height byte of 0 stands for 256. The id of the entry's RT_ICON resource sits
        // at entry offset 12.
        out.push_back(GroupEntry{e[0] == 0 ? 256 : e[0], e[1] == 0 ? 256 : e[1], U16(e + 12)});
    }
    return out;
}

// The returned bytes live inside the loaded module, so they are used before ExtractIconExW frees
// it.
const uint8_t* ResourceBytes(HMODULE module, const char16_t* name, const char16_t* type,
                             size_t* size) {
    HRSRC r = FindResourceW(module, name, type);
    *size = SizeofResource(module, r);
    return static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
}

// The group `name` of the module at the size nearest cx x cy.
HICON IconOfGroup(HMODULE module, const char16_t* name, int cx, int cy) {
    size_t size = 0;
    const uint8_t* group = ResourceBytes(module, name, RT_GROUP_ICON, &size);
    const std::vector<GroupEntry> entries = ParseGroup(group, size);
    if (entries.empty()) {
        return nullptr;
    }
    // Keeps the entry with the smallest sum of width and height differences, and the earlier entry
    // wins a tie. For a 32x32 request, 16x16 and 48x48 both score 32, while an exact 32x32 scores
    // 0.
    const GroupEntry* best = &entries[0];
    for (const GroupEntry& e : entries) {
        if (std::abs(e.width - cx) + std::abs(e.height - cy) <
            std::abs(best->width - cx) + std::abs(best->height - cy)) {
            best = &e;
        }
    }
    const uint8_t* image = ResourceBytes(module, MakeIntResource(best->id), RT_ICON, &size);
    return CreateIconFromBitmap(DecodeIconImage(image, size));
}

}  // namespace

// Decodes one icon image to premultiplied pixels. PNG data, known by its first two bytes, goes to
// the PNG reader. Anything else is read as a DIB whose height counts both colour rows and AND mask
// rows.
BitmapPtr DecodeIconImage(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 40) {
        return nullptr;
    }
    if (data[0] == 0x89 && data[1] == 'P') {
        return Image::FromMemory(data, size).bitmap();
    }
    // A DIB without its file header: wrap it so the BMP reader reads the
    // colour half (the first `height / 2` rows), then apply the AND mask.
    const uint32_t headerSize = U32(data);
    const auto width = static_cast<int32_t>(U32(data + 4));
    const auto doubled = static_cast<int32_t>(U32(data + 8));
    const uint16_t bits = U16(data + 14);
    // These bounds keep the offset arithmetic below small and admit only 1, 4, 8, 24 or 32 bits
    // per pixel.
    if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || doubled <= 0 ||
        doubled > 2048 || doubled % 2 != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return nullptr;
    }
    const int height = doubled / 2;
    // A palette has the count at offset 32, or 2 to the bits when that is 0. For example, 8 bits
    // with 0 there gives 256 four-byte entries.
    const uint32_t colours = bits <= 8 ? (U32(data + 32) != 0 ? U32(data + 32) : 1u << bits) : 0;
    if (colours > 256) {
        return nullptr;
    }
    // Rows are padded to 4 bytes. For width 32 at 32 bits the colour stride is 128 and the mask
    // stride is 4. With a 40-byte header and no palette, pixels start at 40 and the mask at 40 +
    // 128 * 32 = 4136.
    const size_t colourStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t pixelsAt = headerSize + colours * 4;
    const size_t maskAt = pixelsAt + colourStride * static_cast<size_t>(height);
    if (maskAt > size) {
        return nullptr;
    }
    std::vector<uint8_t> file(14);
    file[0] = 'B';
    file[1] = 'M';
    // The pixel offset counts the 14 bytes of this file header placed in front of the DIB.
    const auto offset = static_cast<uint32_t>(14 + pixelsAt);
    std::memcpy(file.data() + 10, &offset, 4);
    file.insert(file.end(), data, data + maskAt);
    const int32_t single = height;
    // Overwrites the doubled height at header offset 8 so the BMP reader stops before the mask
    // rows.
    std::memcpy(file.data() + 14 + 8, &single, 4);
    Image colour = DecodeBmp(file);
    BitmapPtr bitmap = colour.bitmap();
    if (!bitmap) {
        return nullptr;
    }
    std::vector<uint32_t> px = bitmap->CopyPixels();
    bool anyAlpha = false;
    if (bits == 32) {
        // The BMP reader shows 32 bits opaque: take the alpha bytes back.
        for (int y = 0; y < height; ++y) {
            // DIB rows are stored bottom-up, so output row y comes from stored row height - 1 - y.
            const uint8_t* row =
                data + pixelsAt + colourStride * static_cast<size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const uint32_t a = row[4 * x + 3];
                anyAlpha = anyAlpha || a != 0;
                uint32_t& p = px[static_cast<size_t>(y) * width + x];
                // Premultiplies for the AC_SRC_ALPHA blend in DrawIconEx. For example, red 200 at
                // alpha 128 becomes 200 * 128 / 255 = 100.
                const uint32_t r = ((p >> 16) & 0xFF) * a / 255;
                const uint32_t g = ((p >> 8) & 0xFF) * a / 255;
                const uint32_t b = (p & 0xFF) * a / 255;
                p = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    // The mask is used only when the bytes after the colour rows hold all height rows of it.
    const bool maskPresent = size - maskAt >= maskStride * static_cast<size_t>(height);
    if (!anyAlpha && maskPresent) {
        // No alpha of its own: the AND mask's set bits are transparent.
        if (bits == 32) {
            // All-zero alpha has just turned every pixel black, so the colours are copied again
            // before masking.
            px = bitmap->CopyPixels();
        }
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = data + maskAt + maskStride * static_cast<size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                // Mask bits run from each byte's high bit down.
                if ((row[x / 8] >> (7 - x % 8)) & 1) {
                    px[static_cast<size_t>(y) * width + x] = 0;
                }
            }
        }
    }
    bitmap->WritePixels(px.data(), static_cast<size_t>(width) * 4);
    return bitmap;
}

// Adds an icon entry to the shared handle table and returns its key as the handle. A null bitmap
// adds nothing.
HICON CreateIconFromBitmap(BitmapPtr image) {
    if (!image) {
        return nullptr;
    }
    GdiEntry e;
    e.kind = GdiKind::Icon;
    e.bitmap = std::move(image);
    return reinterpret_cast<HICON>(GdiTable::Get().Add(std::move(e)));
}

HICON LoadIconFromModule(HMODULE module, uint32_t id, int cx, int cy) {
    // A size of 0 or less falls back to 32.
    return IconOfGroup(module, MakeIntResource(id), cx > 0 ? cx : 32, cy > 0 ? cy : 32);
}

bool DestroyIcon(HICON icon) {
    GdiTable& t = GdiTable::Get();
    GdiEntry gone;
    std::lock_guard<std::mutex> lock(t.mutex());
    // A handle of another kind, or one already destroyed, returns false.
    if (t.FindLocked(reinterpret_cast<uintptr_t>(icon), GdiKind::Icon) == nullptr) {
        return false;
    }
    // Because gone is declared before the lock, it is destroyed after the unlock, so the entry's
    // bitmap is released outside the mutex.
    gone = t.TakeLocked(reinterpret_cast<uintptr_t>(icon));
    return true;
}

BitmapPtr IconBitmap(HICON icon) {
    GdiTable& t = GdiTable::Get();
    std::lock_guard<std::mutex> lock(t.mutex());
    GdiEntry* e = t.FindLocked(reinterpret_cast<uintptr_t>(icon), GdiKind::Icon);
    return e != nullptr ? e->bitmap : nullptr;
}

// The step and brush arguments are ignored.
bool DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, uint32_t, HBRUSH,
                uint32_t flags) {
    Dc* dc = DcFromHandle(hdc);
    BitmapPtr image = IconBitmap(icon);
    if (dc == nullptr || !*dc || !image) {
        return false;
    }
    if ((flags & DI_IMAGE) == 0) {
        return true;  // the mask alone leaves no visible mark here
    }
    Dc source = CreateCompatibleDC(dc);
    source.SelectBitmap(image);
    BlendFunction blend;
    blend.alphaFormat = AC_SRC_ALPHA;
    // A size of 0 or less draws at the image's own size, and otherwise the whole image is
    // stretched to cx by cy.
    const Rect to{x, y, x + (cx > 0 ? cx : image->Width()), y + (cy > 0 ? cy : image->Height())};
    return AlphaBlend(*dc, to, source, Rect{0, 0, image->Width(), image->Height()}, blend);
}

bool DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace {

// The numbered icon groups of a module, by ascending id.
std::vector<const char16_t*> GroupNames(HMODULE module) {
    // A non-negative ExtractIconExW index counts positions in this list, not ids.
    std::vector<const char16_t*> names;
    for (uint16_t id : NumberedResourceIds(module, RT_GROUP_ICON)) {
        names.push_back(MakeIntResource(id));
    }
    return names;
}

}  // namespace

// There are three cases. Index -1 with both outputs null returns the group count. Another negative
// index names group id -index, so -5 loads group 5, and returns 1 if either icon was made. A
// non-negative index fills up to count slots from that position and returns the slots visited,
// including ones left null by a failed decode.
uint32_t ExtractIconExW(const char16_t* file, int index, HICON* large, HICON* small,
                        uint32_t count) {
    if (file == nullptr) {
        return 0;
    }
    HMODULE module = LoadLibraryExW(WStringView(file), LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        return 0;
    }
    const std::vector<const char16_t*> groups = GroupNames(module);
    uint32_t done = 0;
    if (index == -1 && large == nullptr && small == nullptr) {
        done = static_cast<uint32_t>(groups.size());
    } else if (index < 0) {
        const char16_t* name = MakeIntResource(static_cast<uint32_t>(-index));
        if (large != nullptr) {
            *large = IconOfGroup(module, name, 32, 32);
        }
        if (small != nullptr) {
            *small = IconOfGroup(module, name, 16, 16);
        }
        done = (large != nullptr && *large != nullptr) || (small != nullptr && *small != nullptr);
    } else {
        for (uint32_t i = 0; i < count && static_cast<size_t>(index) + i < groups.size(); ++i) {
            const char16_t* name = groups[static_cast<size_t>(index) + i];
            if (large != nullptr) {
                large[i] = IconOfGroup(module, name, 32, 32);
            }
            if (small != nullptr) {
                small[i] = IconOfGroup(module, name, 16, 16);
            }
            ++done;
        }
    }
    // The icons are entries in the handle table, so they outlive the module.
    FreeLibrary(module);
    return done;
}

namespace {

// Reads the unnamed value of the key. A missing key, a failed read or a non-string type gives an
// empty string.
std::u16string RegistryText(HKey parent, const std::u16string& key) {
    HKey k{};
    if (RegOpenKeyExW(parent, key, KEY_READ, &k) != ERROR_SUCCESS) {
        return {};
    }
    char16_t buffer[520] = {};
    // Two bytes are held back so the buffer always ends with a zero character.
    uint32_t bytes = sizeof buffer - 2;
    uint32_t type = 0;
    std::u16string out;
    if (RegQueryValueExW(k, u"", &type, buffer, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The size is in bytes, and stored terminating zeros are trimmed.
        out.assign(buffer, bytes / 2);
        while (!out.empty() && out.back() == 0) {
            out.pop_back();
        }
    }
    RegCloseKey(k);
    return out;
}

// The setting kShellFileIconsVariable=none: the shell knows no file icons.
bool ShellFileIconsOff() {
    const auto value = GetEnvironmentVariableW(kShellFileIconsVariable);
    return value && *value == u"none";
}

}  // namespace

// With SHGFI_ICON, the extension's class in HKEY_CLASSES_ROOT leads to a DefaultIcon text of the
// form file,index, and one icon is taken from that file. Any empty step returns 0.
uintptr_t SHGetFileInfoW(const char16_t* path, uint32_t, SHFILEINFOW* info, uint32_t size,
                         uint32_t flags) {
    if (path == nullptr || info == nullptr || size < sizeof(SHFILEINFOW)) {
        return 0;
    }
    *info = SHFILEINFOW{};
    if ((flags & SHGFI_ICON) == 0) {
        // Without SHGFI_ICON nothing is looked up, and the zeroed info counts as success.
        return 1;
    }
    if (ShellFileIconsOff()) {
        return 0;
    }
    const std::u16string p(path);
    const size_t dot = p.find_last_of(u'.');
    const size_t slash = p.find_last_of(u"\\/");
    // The dot must be in the last path component. In dir.d\file the last dot comes before the last
    // slash, so the path has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
        return 0;
    }
    // The extension key names the class, and DefaultIcon is read under it. With no class it is
    // read under the extension key itself.
    const std::u16string cls = RegistryText(HKEY_CLASSES_ROOT, p.substr(dot));
    std::u16string icon =
        RegistryText(HKEY_CLASSES_ROOT, (cls.empty() ? p.substr(dot) : cls) + u"\\DefaultIcon");
    if (icon.empty()) {
        return 0;
    }
    // "file,index" (the file may be quoted).
    int index = 0;
    const size_t comma = icon.find_last_of(u',');
    if (comma != std::u16string::npos) {
        // atoi gives 0 for text that is not a number. A negative result such as -3 means resource
        // id 3 to ExtractIconExW.
        index = std::atoi(Utf16ToUtf8(icon.substr(comma + 1)).c_str());
        icon.resize(comma);
    }
    // Quotes are stripped after the index is cut off.
    if (icon.size() >= 2 && icon.front() == u'"' && icon.back() == u'"') {
        icon = icon.substr(1, icon.size() - 2);
    }
    HICON h = nullptr;
    const bool smallIcon = (flags & SHGFI_SMALLICON) != 0;
    // Only one output is passed, so exactly one 32 or 16 pixel icon is made.
    if (ExtractIconExW(icon.c_str(), index, smallIcon ? nullptr : &h, smallIcon ? &h : nullptr,
                       1) == 0 ||
        h == nullptr) {
        return 0;
    }
    info->hIcon = h;
    info->iIcon = index;
    return 1;
}

}  // namespace plat::ui

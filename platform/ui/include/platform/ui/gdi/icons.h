// Icons: 32-bit images with alpha behind HICON handles, loaded from a
// module's icon groups (the size nearest the one asked for), extracted by
// index from a program or library file, drawn scaled with their alpha, and
// the small icon of a file type from the registry's DefaultIcon.
#pragma once

#include <cstdint>

#include "platform/module_handle.h"
#include "platform/ui/gdi/handles.h"

namespace plat::ui {

using HICON = struct HICON__*;

inline constexpr uint32_t DI_MASK = 0x0001;
inline constexpr uint32_t DI_IMAGE = 0x0002;
inline constexpr uint32_t DI_NORMAL = 0x0003;

// An icon of the image (shared, not copied); null for nullptr.
HICON CreateIconFromBitmap(BitmapPtr image);
// The icon group `id` of the module (null: the program) at the size
// nearest cx x cy (0: 32 x 32). Null when missing or damaged.
HICON LoadIconFromModule(HMODULE module, uint32_t id, int cx, int cy);
// One icon image as stored in a resource or .ico file: a PNG, or a DIB
// with its height doubled for the AND mask (32 bits with alpha, or fewer
// bits with the mask giving transparency). Null when damaged.
BitmapPtr DecodeIconImage(const uint8_t* data, size_t size);
bool DestroyIcon(HICON icon);
// The icon's image (nullptr for a bad handle).
BitmapPtr IconBitmap(HICON icon);
// Draws the icon scaled into (x, y, cx, cy) (0: its own size), blending by
// its alpha. DI_MASK alone draws nothing. False for a bad DC or icon.
bool DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, uint32_t step,
                HBRUSH flickerFree, uint32_t flags);
bool DrawIcon(HDC hdc, int x, int y, HICON icon);

// Icons of a file's icon groups in their order: index >= 0 by position,
// index < 0 the group with id -index. Fills up to `count` large (32 x 32)
// and small (16 x 16) icons; index -1 with both outputs null answers the
// number of groups. Returns the icons extracted (0 when none).
uint32_t ExtractIconExW(const char16_t* file, int index, HICON* large, HICON* small,
                        uint32_t count);

inline constexpr uint32_t SHGFI_ICON = 0x000000100;
inline constexpr uint32_t SHGFI_SMALLICON = 0x000000001;
inline constexpr uint32_t SHGFI_LARGEICON = 0x000000000;
inline constexpr uint32_t SHGFI_USEFILEATTRIBUTES = 0x000000010;
struct SHFILEINFOW {
    HICON hIcon = nullptr;
    int iIcon = 0;
    uint32_t dwAttributes = 0;
    char16_t szDisplayName[260] = {};
    char16_t szTypeName[80] = {};
};
// With SHGFI_ICON: the icon of the file's type, from the registry
// (HKEY_CLASSES_ROOT\.ext -> class -> DefaultIcon "file,index"), small with
// SHGFI_SMALLICON. The file need not exist. 0 when there is none, and
// always 0 while the environment sets kShellFileIconsVariable to "none" (so
// callers' own fall-backs can be seen at work).
inline constexpr char16_t kShellFileIconsVariable[] = u"VXT_SHELL_FILE_ICONS";
uintptr_t SHGetFileInfoW(const char16_t* path, uint32_t attributes, SHFILEINFOW* info,
                         uint32_t size, uint32_t flags);

}  // namespace plat::ui

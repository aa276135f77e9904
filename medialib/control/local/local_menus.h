// The context menus of the local media branch ("本地文件", a category, a
// file) and their command ids, and the "添加到播放列表(&B)" sub-menu whose
// ids (0x40000 and up) are resolved by the chosen item's text.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/menu.h"

namespace mlc_local {

inline constexpr uint32_t kCmdLocateFile = 0x10001;
inline constexpr uint32_t kCmdStartScan = 0x10002;
inline constexpr uint32_t kCmdStopScan = 0x10003;
inline constexpr uint32_t kCmdRemoveFile = 0x10004;
inline constexpr uint32_t kCmdDeleteCategory = 0x10005;
inline constexpr uint32_t kCmdRenameCategory = 0x10006;
inline constexpr uint32_t kCmdDeleteAllCategories = 0x10007;
inline constexpr uint32_t kCmdFileProperty = 0x10008;
inline constexpr uint32_t kCmdGeneraProperty = 0x10009;
inline constexpr uint32_t kCmdPlayFile = 0x1000A;
inline constexpr uint32_t kCmdStopPlaying = 0x1000B;
inline constexpr uint32_t kCmdPlayCategory = 0x1000C;
inline constexpr uint32_t kCmdPlaylistFirst = 0x40000;
inline constexpr uint32_t kCmdPlaylistLast = 0x4FFFF;

struct LocalMenuState {
    int32_t nodeType = 0;                     // 2 local files, 3 category, 5 file
    bool scanning = false;                    // a disk scan runs
    bool current = false;                     // the file is the current play item
    plat::WString categoryName;               // the category's own name (type 3)
    std::vector<plat::WString> playlistKeys;  // the playlist map's keys, in its order
};

// Appends the node type's items to an empty pop-up menu; false (and no
// items) for a type without menu (the local search node among them).
bool BuildLocalMediaMenu(plat::ui::Hmenu menu, const LocalMenuState& state);

constexpr bool IsPlaylistCommand(uint32_t id) {
    return id >= kCmdPlaylistFirst && id <= kCmdPlaylistLast;
}
// The text of the item with command `id` (sub-menus searched), at most 260
// characters.
plat::WString MenuItemText(plat::ui::Hmenu menu, uint32_t id);

}  // namespace mlc_local

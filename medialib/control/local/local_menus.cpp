/*
 * Builds the local media branch's context menus from a LocalMenuState snapshot.
 * BuildLocalMediaMenu picks items by node type, and for category and file nodes it appends a
 * playlist sub-menu whose ids start at kCmdPlaylistFirst. MenuItemText later reads back the chosen
 * item's text, which is how a playlist command becomes a playlist name. The menu passed in must be
 * empty, since items are only ever appended.
 */
#include "local_menus.h"

#include "mlr/node_data.h"
#include "platform/text_case.h"

namespace mlc_local {

namespace ui = plat::ui;

namespace {

void Item(ui::Hmenu menu, uint32_t id, const char16_t* text) {
    ui::AppendMenuW(menu, ui::MF_STRING, id, text);
}

void Separator(ui::Hmenu menu) {
    ui::AppendMenuW(menu, ui::MF_SEPARATOR, 0, u"");
}

// Both parameters are taken by value so they can be lower-cased in place without touching the
// caller's strings.
bool SameIgnoringCase(plat::WString a, plat::WString b) {
    plat::MakeLowerCase(a);
    plat::MakeLowerCase(b);
    return a == b;
}

// The sub-menu of playlists; 0 when it would offer no playlist.
ui::Hmenu PlaylistSubMenu(const LocalMenuState& state) {
    if (state.playlistKeys.empty()) {
        return 0;
    }
    ui::Hmenu sub = ui::CreatePopupMenu();
    uint32_t added = 0;
    if (state.nodeType == kNodeCategory) {
        // The category itself first, as a new playlist of its name.
        Item(sub, kCmdPlaylistFirst + static_cast<uint32_t>(state.playlistKeys.size()),
             state.categoryName.c_str());
        Separator(sub);
    }
    // Each key that does not match the category name takes the next id from kCmdPlaylistFirst, so
    // key ids stay dense, and the category item's id sits just past the last possible key. For
    // example, keys {"Rock","Jazz"} under category "rock" give the category item 0x40002 and
    // "Jazz" 0x40000, while "Rock" is skipped.
    for (const plat::WString& key : state.playlistKeys) {
        if (state.nodeType == kNodeCategory && SameIgnoringCase(key, state.categoryName)) {
            continue;
        }
        Item(sub, kCmdPlaylistFirst + added, key.c_str());
        ++added;
    }
    // When every key was skipped, the sub-menu is dropped even if the category item was added, so
    // a category whose only playlist shares its name gets no sub-menu.
    if (added == 0) {
        ui::DestroyMenu(sub);
        return 0;
    }
    return sub;
}

void AppendPlaylistSubMenu(ui::Hmenu menu, const LocalMenuState& state) {
    // A zero handle means no sub-menu, so neither the separator nor the popup item is appended.
    if (ui::Hmenu sub = PlaylistSubMenu(state)) {
        Separator(menu);
        ui::AppendMenuW(menu, ui::MF_POPUP, sub, u"添加到播放列表(&B)");
    }
}

}  // namespace

bool BuildLocalMediaMenu(ui::Hmenu menu, const LocalMenuState& state) {
    switch (state.nodeType) {
        case kNodeLocalFiles:
            if (state.scanning) {
                Item(menu, kCmdStopScan, u"停止扫描(&S)");
            } else {
                Item(menu, kCmdStartScan, u"搜索本地媒体(&M)");
            }
            Item(menu, kCmdDeleteAllCategories, u"删除所有分类(&N)");
            Separator(menu);
            Item(menu, kCmdGeneraProperty, u"属性(&A)");
            return true;
        case kNodeCategory:
            Item(menu, kCmdPlayCategory, u"播放该分类(&P)");
            Item(menu, kCmdRenameCategory, u"重命名(&R)");
            Item(menu, kCmdDeleteCategory, u"删除分类(&G)");
            AppendPlaylistSubMenu(menu, state);
            Separator(menu);
            Item(menu, kCmdGeneraProperty, u"属性(&A)");
            return true;
        case kNodeLocalMedia:
            if (state.current) {
                Item(menu, kCmdStopPlaying, u"停止(&S)");
            } else {
                Item(menu, kCmdPlayFile, u"播放(&P)");
            }
            Separator(menu);
            Item(menu, kCmdLocateFile, u"定位文件(&L)...");
            Item(menu, kCmdRemoveFile, u"删除文件(&D)");
            AppendPlaylistSubMenu(menu, state);
            Separator(menu);
            Item(menu, kCmdFileProperty, u"属性(&A)");
            return true;
        default:
            // The local search node has no menu.
            return false;
    }
}

plat::WString MenuItemText(ui::Hmenu menu, uint32_t id) {
    char16_t text[261] = {};
    // MF_BYCOMMAND finds the item by its id, searching sub-menus as well. A count of zero or less,
    // as for an id that is not found, yields an empty string rather than reading the buffer.
    const int n = ui::GetMenuStringW(menu, id, text, 261, ui::MF_BYCOMMAND);
    return plat::WString(text, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace mlc_local

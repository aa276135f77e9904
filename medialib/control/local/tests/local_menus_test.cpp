// The local media branch's context menus per condition, and the playlist
// sub-menu's ids resolved by their text.
#include <gtest/gtest.h>

#include "local_menus.h"
#include "mlr/node_data.h"
#include "platform/ui/ui.h"

using namespace mlc_local;
namespace ui = plat::ui;

namespace {

// "id text" lines of a menu, sub-menus indented; "-" for a separator.
std::vector<std::string> Lines(ui::Hmenu menu, const std::string& indent = "") {
    // Walks the items by position and recurses into sub-menus with two more spaces of indent, so a
    // whole menu compares as one list of strings.
    std::vector<std::string> out;
    for (int i = 0; i < ui::GetMenuItemCount(menu); ++i) {
        const uint32_t state = ui::GetMenuState(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION);
        const std::string text =
            ui::GetMenuString(menu, static_cast<uint32_t>(i), ui::MF_BYPOSITION);
        // Separators are checked first, and a separator line carries no id and no text.
        if ((state & ui::MF_SEPARATOR) != 0) {
            out.push_back(indent + "-");
        } else if ((state & ui::MF_POPUP) != 0) {
            out.push_back(indent + "> " + text);
            for (const std::string& line : Lines(ui::GetSubMenu(menu, i), indent + "  ")) {
                out.push_back(line);
            }
        } else {
            char id[16];
            // The id is printed in uppercase hex without a prefix: 0x1000C becomes "1000C", as in
            // the case tables.
            std::snprintf(id, sizeof id, "%X", ui::GetMenuItemID(menu, i));
            out.push_back(indent + id + " " + text);
        }
    }
    return out;
}

using L = std::vector<std::string>;

TEST(LocalMenus, ItemsPerNodeAndCondition) {
    struct Case {
        const char* what;
        LocalMenuState state;
        L lines;
    };
    // These playlist keys are passed in as they stand; the expected sub-menus list them in this
    // order and skip the key equal to the category's name.
    const std::vector<plat::WString> lists{u"默认播放列表", u"films", u"rock"};
    // With the category "Films" and the key "films", the sub-menu opens with the category's name
    // at 0x40003 (0x40000 plus the three keys), then a separator, then the other keys at 0x40000
    // and 0x40001. A category whose only key is its own name, or that has no keys, gets no
    // sub-menu. Scanning swaps search for stop, and the playing file swaps play for stop.
    const Case cases[] = {
        {"local files, idle",
         {kNodeLocalFiles, false, false, u"", lists},
         {"10002 搜索本地媒体(&M)", "10007 删除所有分类(&N)", "-", "10009 属性(&A)"}},
        {"local files, scanning",
         {kNodeLocalFiles, true, false, u"", {}},
         {"10003 停止扫描(&S)", "10007 删除所有分类(&N)", "-", "10009 属性(&A)"}},
        {"a category named like a playlist",
         {kNodeCategory, false, false, u"Films", lists},
         {"1000C 播放该分类(&P)", "10006 重命名(&R)", "10005 删除分类(&G)", "-",
          "> 添加到播放列表(&B)", "  40003 Films", "  -", "  40000 默认播放列表", "  40001 rock",
          "-", "10009 属性(&A)"}},
        {"a category whose only playlist is itself",
         {kNodeCategory, false, false, u"films", {u"films"}},
         {"1000C 播放该分类(&P)", "10006 重命名(&R)", "10005 删除分类(&G)", "-", "10009 属性(&A)"}},
        {"a category without playlists",
         {kNodeCategory, false, false, u"x", {}},
         {"1000C 播放该分类(&P)", "10006 重命名(&R)", "10005 删除分类(&G)", "-", "10009 属性(&A)"}},
        {"a file",
         {kNodeLocalMedia, false, false, u"", lists},
         {"1000A 播放(&P)", "-", "10001 定位文件(&L)...", "10004 删除文件(&D)", "-",
          "> 添加到播放列表(&B)", "  40000 默认播放列表", "  40001 films", "  40002 rock", "-",
          "10008 属性(&A)"}},
        {"the playing file without playlists",
         {kNodeLocalMedia, false, true, u"", {}},
         {"1000B 停止(&S)", "-", "10001 定位文件(&L)...", "10004 删除文件(&D)", "-",
          "10008 属性(&A)"}},
        {"the search node has none", {kNodeSearchLocal, false, false, u"", lists}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Hmenu menu = ui::CreatePopupMenu();
        // BuildLocalMediaMenu reports whether it added anything; the search node gets an empty
        // menu and false.
        EXPECT_EQ(BuildLocalMediaMenu(menu, c.state), !c.lines.empty());
        EXPECT_EQ(Lines(menu), c.lines);
        ui::DestroyMenu(menu);
    }
}

TEST(LocalMenus, PlaylistIdsResolveByTheirText) {
    ui::Hmenu menu = ui::CreatePopupMenu();
    BuildLocalMediaMenu(menu, {kNodeCategory, false, false, u"Films", {u"a", u"b"}});
    // Ids in the 0x40000 range are playlist commands; 0x1000C, which is play category, is not.
    EXPECT_TRUE(IsPlaylistCommand(0x40002));
    EXPECT_FALSE(IsPlaylistCommand(0x1000C));
    // With the keys a and b, the category's own entry takes 0x40002, the id after the two keys,
    // and resolves to its name; an id with no item resolves to an empty string.
    EXPECT_EQ(MenuItemText(menu, 0x40002), u"Films");
    EXPECT_EQ(MenuItemText(menu, 0x40001), u"b");
    EXPECT_EQ(MenuItemText(menu, 0x40009), u"");
    ui::DestroyMenu(menu);
}

}  // namespace

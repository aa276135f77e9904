// The tree list's picture: a subclass that paints like the media tree
// (background, group and state images, normal, hot, selected and playing
// colours, a status column) over the fixed nodes of the media library with
// categories, files, playlists and songs, 5,000 items in all. Loads the
// painted skin from the program's resources and writes
//
//   treelist.png           the list at its first row
//   treelist-scrolled.png  the same list scrolled into the files
//   treelist-narrow.png    the window at 206 pixels
//
// and then the control's layout and the kit's pop-ups (kit_scenes.h).
//
//   treelist_demo <folder>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kit_scenes.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/gdi_draw_helper.h"
#include "mls/skin/skin_module.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "platform/module_resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/icons.h"
#include "platform/ui/message.h"

namespace ui = plat::ui;

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 640;
// The number of data rows that main creates. Generated files are added until the count reaches
// this value.
constexpr int kItems = 5000;

// Node types of the media tree that the picture shows.
enum NodeType {
    kMyDownloads = 1,
    kLocalFiles = 2,
    kCategory = 3,
    kScanRow = 4,
    kFile = 5,
    kPlaylists = 6,
    kPlaylist = 7,
    kPlaylistEntry = 8,
    kDownloading = 11,
    kDownloaded = 12,
    kDownload = 13,
    kCharts = 14,
    kUpdating = 15,
    kChart = 16,
    kSong = 17,
};

// Per-row data that the tree holds by pointer. DrawItem rewrites iconRect on every paint, and the
// name starts from its right edge.
struct Node {
    int type = 0;
    std::u16string status;
    bool playing = false;
    // Bit flags that choose the image of a download row in DrawStateIcon.
    int downloadFlags = 0;
    RECT iconRect{};
};

// Types that get an icon even with no children. A category, file, playlist entry or song gets one
// only while it has children.
bool AlwaysHasIcon(int type) {
    switch (type) {
        case kMyDownloads:
        case kLocalFiles:
        case kScanRow:
        case kPlaylists:
        case kPlaylist:
        case kDownloading:
        case kDownloaded:
        case kDownload:
        case kCharts:
        case kUpdating:
        case kChart:
            return true;
        default:
            return false;
    }
}

// Types whose icon follows the open or closed group images, chosen by expanded and hot.
bool IsGroup(int type) {
    return type == kCategory || type == kPlaylist || type == kDownloading || type == kDownloaded ||
           type == kChart;
}

class CDemoMediaTree : public CTreeListCtrl {
public:
    void DrawBackground(CDC* dc, RECT rcList) override {
        dc->FillSolidRect(&rcList, theSkin.m_clrListBackground);
    }

    // Paints one row: the state fill and colour, the indented icon, the name with a playing
    // marker, the status in column 1, and a dark line along the bottom. Rows without data, such as
    // the hidden root, are skipped.
    void DrawItem(tagTreeListDrawItem* draw) override {
        auto* node = static_cast<Node*>(draw->pItemData);
        if (node == nullptr) {
            return;
        }
        CDC* dc = draw->pDC;
        const RECT row = draw->rcItem;
        tagTreeListItem* item = draw->pItem;
        const bool hot = item == m_pHotItem;
        const bool expanded = item->bExpanded != FALSE;

        // Font and colour by state.
        CFont* font = &theSkin.m_fontNormal;
        COLORREF color = theSkin.m_clrListNormalText;
        // Only one state sets the colour. Selected wins over hot, and hot wins over playing, so a
        // selected playing file is shown in blue.
        if (item->bSelected) {
            color = theSkin.m_clrBlue;
            dc->FillSolidRect(&row, plat::ui::Rgb(0x1c, 0x26, 0x32));
        } else if (hot) {
            // Only the hot row switches to the large font.
            font = &theSkin.m_fontLarge;
            color = theSkin.m_clrListHotText;
        } else if (node->playing) {
            color = theSkin.m_clrPlayingText;
        }

        // Indentation: one icon's width per level below the hidden root.
        const SIZE icon = theSkin.m_sizeIcon;
        int depth = 0;
        for (auto* up = item->pParent; up != nullptr && up->pParent != nullptr; up = up->pParent) {
            ++depth;
        }
        const int x0 = row.left + 4 + depth * icon.cx;
        const bool hasIcon = AlwaysHasIcon(node->type) || item->pFirstChild != nullptr;
        const int iconTop = row.top + (row.bottom - row.top - icon.cy) / 2;
        // A row without an icon gets a zero-width rectangle half an icon left of x0, so its name
        // starts earlier. With a 16-pixel icon at depth 2, x0 is left + 36. The name then starts
        // at left + 56 with an icon and at left + 32 without one.
        node->iconRect = hasIcon
                             ? RECT{x0, iconTop, x0 + icon.cx, iconTop + icon.cy}
                             : RECT{x0 - icon.cx / 2, iconTop, x0 - icon.cx / 2, iconTop + icon.cy};
        if (hasIcon) {
            DrawStateIcon(dc, node, hot, expanded);
        }

        // Name, then the status column.
        const RECT name{node->iconRect.right + 4, row.top, ColumnRight(0), row.bottom};
        CFont* oldFont = dc->SelectObject(font);
        dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(color);
        RECT text = name;
        dc->DrawText(draw->strText, &text,
                     ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS);
        // Measures the name with DT_CALCRECT on a copy and puts the marker 2 pixels after it. The
        // marker never goes further than one icon plus 2 pixels short of column 0's edge, so at
        // most it ends exactly at that edge.
        if (node->playing) {
            RECT measured = name;
            dc->DrawText(draw->strText, &measured,
                         ui::DT_SINGLELINE | ui::DT_CALCRECT | ui::DT_NOPREFIX);
            int x = std::min<int>(measured.right, ColumnRight(0) - icon.cx - 2);
            if (CSkinImage* marker = theSkin.GetImage(222)) {
                marker->Draw(dc, x + 2, iconTop, x + 2 + icon.cx, iconTop + icon.cy);
            }
        }
        // The status is right-aligned in column 1 in the number font, 4 pixels short of the
        // column's right edge, always in the normal colour whatever the row's state.
        if (!node->status.empty()) {
            dc->SelectObject(&theSkin.m_fontNumber);
            dc->SetTextColor(theSkin.m_clrListNormalText);
            RECT status{ColumnLeft(1), row.top, ColumnRight(1) - 4, row.bottom};
            dc->DrawText(node->status.c_str(), -1, &status,
                         ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_RIGHT | ui::DT_NOPREFIX);
        }
        // Restores the font that was selected on entry, even though the status switched fonts a
        // second time.
        dc->SelectObject(oldFont);
        dc->FillSolidRect(row.left, row.bottom - 1, row.right - row.left, 1,
                          plat::ui::Rgb(0x18, 0x18, 0x18));
    }

    void SetPlaceholderIcon(ui::HICON icon) { placeholder_ = icon; }
    // The picture opens several branches at once.
    void OpenManyBranches() { m_bSingleExpand = FALSE; }

private:
    // The updating row draws the placeholder icon at 16 by 16, centred vertically in iconRect.
    // Other types pick a skin image by type, hot and expanded state. A zero id, or an image that
    // is not found, draws nothing.
    void DrawStateIcon(CDC* dc, Node* node, bool hot, bool expanded) {
        const RECT& r = node->iconRect;
        if (node->type == kUpdating) {
            ui::DrawIconEx(dc->GetSafeHdc(), r.left, r.top + (r.bottom - r.top - 16) / 2,
                           placeholder_, 16, 16, 0, nullptr, ui::DI_NORMAL);
            return;
        }
        UINT id = 0;
        if (node->type == kDownload) {
            // The flags are tested in the order 0x4, 0x10, 0x2, 0x1, and the first one set
            // decides. For example, 0x6 gets the 0x4 image, and no flag leaves the id at 0.
            id = node->downloadFlags & 0x4    ? 222
                 : node->downloadFlags & 0x10 ? 254
                 : node->downloadFlags & 0x2  ? 257
                 : node->downloadFlags & 0x1  ? 256
                                              : 0;
        } else if (IsGroup(node->type)) {
            id = expanded ? (hot ? 225 : 226) : (hot ? 227 : 228);
        } else if (node->type == kScanRow) {
            id = hot ? 232 : 231;
        } else {
            id = expanded ? (hot ? 210 : 209) : (hot ? 206 : 205);
        }
        if (CSkinImage* image = id != 0 ? theSkin.GetImage(id) : nullptr) {
            image->Draw(dc, r.left, r.top, r.right, r.bottom);
        }
    }
    int ColumnLeft(int column) { return ColumnRect(column).left; }
    int ColumnRight(int column) { return ColumnRect(column).right; }
    // Asks the header for the column's rectangle with HDM_GETITEMRECT on every call. r starts
    // zeroed in case the request leaves it unset.
    RECT ColumnRect(int column) {
        RECT r{};
        ui::SendMessage(m_hHeader, ui::HDM_GETITEMRECT, static_cast<WPARAM>(column),
                        reinterpret_cast<LPARAM>(&r));
        return r;
    }

    ui::HICON placeholder_{};
};

// Dispatches every queued message and returns once the queue is empty.
void Pump() {
    ui::Msg msg;
    while (ui::PeekMessage(&msg, ui::Hwnd{}, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

// Formats one double into at most 31 characters and widens each byte into a code unit. This is why
// callers pass ASCII formats, and why integer arguments, which become doubles, use %.0f.
std::u16string Number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

int main(int argc, char** argv) {
    // With no folder argument, prints the usage line and exits with code 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: treelist_demo <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    ui::SetScreenSize(ui::Size{800, 700});
    // Settings, skin, skin module and skin resources are loaded in this order before any window is
    // made. The resources and the module are released at the end, in reverse order.
    theSetting.Init();
    theSkin.Load();
    SkinControl::GetSkinModule().Init();
    theSkinResource.LoadSkin();

    CWnd frame;
    frame.CreateEx(0, nullptr, u"Media library", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, kWidth,
                   kHeight, HWND{}, 0);
    CDemoMediaTree tree;
    tree.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &frame, 0);
    tree.SetShowRoot(FALSE);
    tree.SetSkin(&theSkin);
    tree.OpenManyBranches();
    tree.GetHeaderCtrl()->SetFont(theSkin.m_fontHeader);
    // Loads resource 263 from the resource module as a 16 by 16 icon for the updating row.
    tree.SetPlaceholderIcon(ui::LoadIconFromModule(plat::AfxGetResourceHandle(), 263, 16, 16));
    // Same split as the control: 420 - 17 - 49 = 354 pixels for names and 48 for the status.
    tree.InsertColumn(0, u"媒体", ui::HDF_LEFT | ui::HDF_STRING, kWidth - 17 - 49);
    tree.InsertColumn(1, u"状态", ui::HDF_RIGHT | ui::HDF_STRING, 48);

    // Each Node sits in its own heap block, so the pointers handed to the tree stay valid as the
    // vector grows.
    std::vector<std::unique_ptr<Node>> nodes;
    int count = 0;
    // Every row except the hidden root goes through add, so count equals the number of data rows.
    auto add = [&](const char16_t* text, int type, tagTreeListItem* parent,
                   std::u16string status = u"") -> tagTreeListItem* {
        nodes.push_back(std::make_unique<Node>());
        nodes.back()->type = type;
        nodes.back()->status = std::move(status);
        ++count;
        return tree.InsertItem(text, nodes.back().get(), parent, nullptr, TRUE, FALSE);
    };
    auto* root = tree.InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* downloads = add(u"我的下载", kMyDownloads, root);
    auto* running = add(u"正在下载", kDownloading, downloads);
    const int flags[] = {0x2, 0x4, 0x1, 0x2};
    const char16_t* titles[] = {u"纪录片 第一集", u"山水之间 高清", u"城市夜景", u"古典音乐会"};
    for (int i = 0; i < 4; ++i) {
        // The four downloads show 12%, 33%, 54% and 75%, and their flags are set after insertion
        // through the item data.
        auto* d = add(titles[i], kDownload, running, Number("%.0f%%", 12.0 + 21 * i));
        static_cast<Node*>(tree.GetItemData(d))->downloadFlags = flags[i];
    }
    auto* done = add(u"已下载", kDownloaded, downloads);
    add(u"海边日落", kDownload, done, u"完成");
    // The finished download is the only child of done, so GetChildItem finds it.
    static_cast<Node*>(tree.GetItemData(tree.GetChildItem(done)))->downloadFlags = 0x10;
    auto* local = add(u"本地文件", kLocalFiles, root);
    add(u"搜索本地媒体文件", kScanRow, local);
    const char16_t* categories[] = {u"综合杂集", u"电影", u"音乐", u"纪录片", u"动画"};
    std::vector<tagTreeListItem*> cats;
    for (const char16_t* name : categories) {
        cats.push_back(add(name, kCategory, local));
    }
    // Names with an emoji and a CJK Extension B character, and one written
    // right to left: every glyph drawn, every name at the left.
    add(u"夜曲 \U0001F3B5 \U00020BB7野家.mp3", kFile, cats[0], u"3.2MB");
    add(u"\u05E9\u05DC\u05D5\u05DD.mp3", kFile, cats[0], u"4.1MB");
    auto* lists = add(u"播放列表", kPlaylists, root);
    auto* favourite = add(u"我喜欢的", kPlaylist, lists);
    auto* travel = add(u"旅途", kPlaylist, lists);
    auto* charts = add(u"音乐榜单", kCharts, root);
    add(u"正在更新...", kUpdating, charts);
    auto* chart = add(u"新歌榜", kChart, charts);
    // Twenty songs whose durations cycle through 4:00, 5:00 and 3:00, starting from song 1.
    for (int i = 1; i <= 20; ++i) {
        add((u"歌曲 " + Number("%.0f", i)).c_str(), kSong, chart, Number("%.0f:00", 3 + i % 3));
    }
    for (int i = 1; i <= 12; ++i) {
        // Odd numbers go to the favourite list and even numbers to travel, six each. Sizes run
        // from 3.6MB in steps of 0.4MB.
        add((u"收藏曲目 " + Number("%.0f", i)).c_str(), kPlaylistEntry, i % 2 ? favourite : travel,
            Number("%.1fMB", 3.2 + i * 0.4));
    }
    const char16_t* kinds[] = {u".avi", u".mkv", u".mp4", u".mp3", u".rmvb"};
    // Adds files until count reaches kItems. Names use the index padded to four digits (7 gives
    // 0007) and one of five extensions, and the categories are filled in turn. Every seventh index
    // shows gigabytes (i = 7 gives 2.10GB); the others show 40 plus i % 500 megabytes (i = 1 gives
    // 41.0MB).
    for (int i = 0; count < kItems; ++i) {
        std::u16string name = u"文件 " + Number("%04.0f", i) + kinds[i % 5];
        add(name.c_str(), kFile, cats[i % cats.size()],
            Number(i % 7 == 0 ? "%.2fGB" : "%.1fMB", i % 7 == 0 ? 1.1 + i % 3 : 40.0 + i % 500));
    }

    // The picture's state: local files and the first category open, one
    // file selected, one hot, one playing.
    tree.Expand(root, FALSE);
    tree.Expand(local, FALSE);
    tree.Expand(cats[0], FALSE);
    tree.Refresh();
    // From the first file, the second is marked playing, the third is selected, and the fifth is
    // made hot below.
    tagTreeListItem* file = tree.GetChildItem(cats[0]);
    static_cast<Node*>(tree.GetItemData(tree.GetNextSiblingItem(file)))->playing = true;
    tree.SelectItem(tree.GetNextSiblingItem(tree.GetNextSiblingItem(file)), TRUE);
    Pump();
    RECT hotRect{};
    tree.GetItemRect(tree.GetNextSiblingItem(tree.GetNextSiblingItem(
                         tree.GetNextSiblingItem(tree.GetNextSiblingItem(file)))),
                     &hotRect);
    const int hotY = (hotRect.top + hotRect.bottom) / 2;
    ui::SetCursorPos(60, hotY);  // the frame sits at the screen's corner
    // A mouse move at x 60 in the tree's client coordinates makes the fifth row hot without real
    // input. The y is cut to 16 bits for the lparam.
    tree.SendMessage(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(60, static_cast<uint16_t>(hotY)));
    tree.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
    Pump();
    // ok starts from the first save. Later saves are combined with it.
    bool ok = ui::SaveWindowPng(frame.m_hWnd, folder + "/treelist.png");

    // Scrolled to the end: the playlists and the charts opened below the
    // files.
    tree.Expand(lists, FALSE);
    tree.Expand(favourite, FALSE);
    tree.Expand(charts, FALSE);
    tree.Expand(chart, FALSE);
    tree.Refresh();
    // Moves the cursor off the 420 by 640 frame and sends a mouse-leave, so no row stays hot in
    // the scrolled picture.
    ui::SetCursorPos(700, 650);
    tree.SendMessage(ui::WM_MOUSELEAVE, 0, 0);
    tree.SendMessage(ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
    tree.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
    Pump();
    // The save is called before && ok, so every picture is attempted even after an earlier one has
    // failed.
    ok = ui::SaveWindowPng(frame.m_hWnd, folder + "/treelist-scrolled.png") && ok;

    // Narrow: the name column keeps 205 pixels.
    frame.MoveWindow(0, 0, 206, kHeight);
    tree.MoveWindow(0, 0, 206, kHeight);
    // Closes the playlists and the charts so the narrow picture shows the files from the top.
    tree.Collapse(lists, FALSE);
    tree.Collapse(charts, FALSE);
    tree.Refresh();
    tree.SendMessage(ui::WM_VSCROLL, ui::SB_TOP, 0);
    tree.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
    Pump();
    ok = ui::SaveWindowPng(frame.m_hWnd, folder + "/treelist-narrow.png") && ok;

    // Prints the number of data rows and how many rows the tree currently shows.
    std::printf("%d items, %d rows\n", count, tree.GetVisibleItemCount());
    tree.DestroyWindow();
    frame.DestroyWindow();
    // The tree and frame are destroyed first. The kit pictures then build their own windows on the
    // skin that is still loaded, and their result joins ok.
    ok = SaveKitPictures(folder) && ok;
    theSkinResource.Release();
    SkinControl::GetSkinModule().Uninit();
    // Exits with 1 if any picture, including the kit's pictures, could not be saved.
    return ok ? 0 : 1;
}

// The control in a container of the test's own, on a virtual clock: the
// delayed keyword search, the layout of the tree and its two bars, the
// column widths on a size change, the host's data-copy commands and the
// ini lines its window writes.
#include <gtest/gtest.h>

#include "in_place_control.h"
#include "mlc/reelbox_ctrl.h"
#include "mls/settings/profile_read.h"
#include "mls/settings/profile_write.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/treelist/tree_list_info.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_site.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

// Each test gets a fresh in-place control. Statistics posts are pointed at a local address before
// activation, and teardown goes back to the real clock before closing the control.
class ControlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::CoInitialize(), S_OK);
        theSetting.Init();
        theSkin.Load();
        WriteProfileString(u"Hosts", u"StatisticsHost", u"127.0.0.1:9", mlc::kIniFile);
        // The pointers are copied before the assertion, so they hold whatever Activate produced
        // even when SetUp stops early.
        const HResult activated = host_.Activate();
        container_ = host_.container;
        control_ = host_.control;
        site_ = host_.site;
        ASSERT_EQ(activated, S_OK);
        Pump();
    }
    void TearDown() override {
        // Threads stop on the real clock.
        SetClockMode(ClockMode::Real);
        host_.Close();
        com::CoUninitialize();
    }
    static void Pump() { InPlaceControl::Pump(); }
    // Steps the manual clock 10 ms at a time and pumps after each step, so timers fire close to
    // their due time. A count is rounded up to a multiple of 10: 495 runs 50 steps, or 500 ms.
    static void Advance(uint64_t ms) {
        for (uint64_t done = 0; done < ms; done += 10) {
            AdvanceClock(10);
            Pump();
        }
    }
    CMediaTreeList& Tree() { return control_->GetTree(); }
    // Missing or hidden windows give an empty rect, so an absent bar compares equal to {}; others
    // are given in the control's client coordinates.
    ui::Rect WindowPlace(CWnd& wnd) {
        if (!wnd.m_hWnd || !wnd.IsWindowVisible()) {
            return {};
        }
        CRect r;
        wnd.GetWindowRect(&r);
        control_->ScreenToClient(&r);
        return ui::Rect{r.left, r.top, r.right, r.bottom};
    }
    int ColumnWidth(int index) { return Tree().GetColumnRect(index).Width(); }

    ui::Hwnd container_{};
    InPlaceControl host_;
    CReelboxCtrl* control_ = nullptr;
    com::ControlSite* site_ = nullptr;
};

// Checks the fixed nodes and their texts, the header of a 300-wide control (column 1 is 48 and
// column 0 takes the rest less 49), and the ini lines written on creation.
TEST_F(ControlWindow, TheWindowHasItsFixedNodesColumnsAndIniLines) {
    CMediaTreeList& tree = Tree();
    const std::vector<std::pair<HTREELISTITEM, const char16_t*>> fixed = {
        {tree.m_hMyDownloadsItem, u"我的下载"},
        {tree.m_hDownloadingItem, u"正在下载"},
        {tree.m_hDownloadedItem, u"已下载"},
        {tree.m_hLocalFilesItem, u"本地文件"},
        {tree.m_hSearchLocalItem, u"搜索本地媒体文件"},
        {tree.m_hPlaylistsItem, u"播放列表"},
        {tree.m_hMusicChartsItem, u"音乐榜单"},
        {tree.m_hMusicPlaceholderItem, u"正在更新..."},
    };
    for (const auto& [item, text] : fixed) {
        ASSERT_NE(item, nullptr) << Utf16ToUtf8(text);
        EXPECT_EQ(WString(item->strText.GetString()), text);
    }
    EXPECT_EQ(tree.GetParentItem(tree.m_hDownloadedItem), tree.m_hMyDownloadsItem);
    EXPECT_EQ(tree.GetNodeType(tree.m_hMusicPlaceholderItem), kNodePlaceholder);
    EXPECT_EQ(tree.GetRootItem()->strText, u"Root");
    // Four rows: the root is hidden and only the root is expanded.
    EXPECT_EQ(tree.GetVisibleItemCount(), 4);

    EXPECT_EQ(ColumnWidth(0), 300 - 49);
    EXPECT_EQ(ColumnWidth(1), 48);
    EXPECT_EQ(ReadProfileInt(u"Common", u"InternalVersion", 0, mlc::kIniFile), 1);
    char16_t folder[260] = {};
    ReadProfileString(u"Common", u"OrvDownloadDir", u"", folder, 260, mlc::kIniFile);
    EXPECT_TRUE(WString(folder).ends_with(u"OrvDownload")) << Utf16ToUtf8(folder);
}

// Timeline: "a" is set at 0 ms and "ab" at 300 ms. At 790 ms there is still no search; by 810 ms,
// 500 ms after the last change, "ab" has been searched.
TEST_F(ControlWindow, KeywordsSearchOnce500MsAfterTheLastChange) {
    SetClockMode(ClockMode::Manual);
    EXPECT_FALSE(control_->IsModified());
    control_->SetKeyword(u"a");
    EXPECT_TRUE(control_->IsModified()) << "a keyword write marks the control modified";
    Advance(300);
    control_->SetKeyword(u"ab");
    Advance(490);
    EXPECT_EQ(Tree().m_Keyword, u"") << "no search before 500 ms after the last change";
    Advance(20);
    EXPECT_EQ(Tree().m_Keyword, u"ab");
    EXPECT_EQ(Tree().m_KeywordPinYin, u"ab");

    // The same keyword again runs no search (the pinyin stays as marked).
    Tree().m_KeywordPinYin = u"marker";
    control_->SetKeyword(u"ab");
    Advance(600);
    EXPECT_EQ(Tree().m_KeywordPinYin, u"marker");

    // Too long a keyword empties the property and starts no timer; the
    // write still counts as a change.
    control_->SetModifiedFlag(FALSE);
    // 261 units is one more than this test treats as allowed.
    control_->SetKeyword(WString(261, u'k'));
    EXPECT_EQ(control_->GetKeyword(), u"");
    EXPECT_TRUE(control_->IsModified());
    Advance(600);
    EXPECT_EQ(Tree().m_Keyword, u"ab") << "the tree keeps its search";
}

// In a 300x400 control each visible bar takes a 20-pixel row from the bottom, with the tool bar
// lowest; with both bars the tree gets 0-360, the info bar 360-380 and the tool bar 380-400.
TEST_F(ControlWindow, TheBarsTakeTheirRowsFromTheBottom) {
    const struct {
        BOOL toolBar;
        const char16_t* info;
        ui::Rect tree;
        ui::Rect infoBar;
        ui::Rect toolBarPlace;
    } cases[] = {
        {FALSE, u"", {0, 0, 300, 400}, {}, {}},
        {FALSE, u"scanning", {0, 0, 300, 380}, {0, 380, 300, 400}, {}},
        {TRUE, u"", {0, 0, 300, 380}, {}, {0, 380, 300, 400}},
        {TRUE, u"scanning", {0, 0, 300, 360}, {0, 360, 300, 380}, {0, 380, 300, 400}},
    };
    for (const auto& c : cases) {
        PostInfoBarText(CString(c.info));
        Pump();
        control_->ShowToolBar(c.toolBar);
        control_->RecalcLayout();
        Pump();
        EXPECT_EQ(WindowPlace(Tree()), c.tree) << Utf16ToUtf8(c.info) << " " << c.toolBar;
        EXPECT_EQ(WindowPlace(control_->GetInfoBar()), c.infoBar) << Utf16ToUtf8(c.info);
        EXPECT_EQ(WindowPlace(control_->GetToolBar()), c.toolBarPlace) << c.toolBar;
    }
}

// Column 1 is 48 and column 0 gets the width less 49 (400 gives 351, 260 gives 211). At 200 the
// minimum for column 0 wins and column 1 shrinks.
TEST_F(ControlWindow, ASizeChangeSetsTheColumnWidths) {
    const struct {
        int width;
        int column0;
        int column1;
    } cases[] = {
        {400, 351, 48},
        {200, 205, 0},  // column 0 never narrower than 205; column 1 not below 0
        {260, 211, 48},
    };
    for (const auto& c : cases) {
        control_->MoveWindow(0, 0, c.width, 300);
        Pump();
        EXPECT_EQ(ColumnWidth(0), c.column0) << c.width;
        EXPECT_EQ(ColumnWidth(1), c.column1) << c.width;
    }
    // The host's command lays the columns out from the client width.
    control_->OnCopyData(WM_LIST_LAYOUT_COLUMNS, nullptr, 0);
    EXPECT_EQ(ColumnWidth(1), 48);
    EXPECT_EQ(ColumnWidth(0), 260 - ui::GetSystemMetrics(ui::SM_CXVSCROLL) - 49);
}

// Feeds odd bytes, a null pointer with a nonzero size, an unknown code, a reset and out-of-range
// add requests, then checks that no item is playing and the four fixed rows are unchanged.
TEST_F(ControlWindow, UnknownAndMalformedDataCopyCommandsChangeNothing) {
    const uint8_t odd[] = {'u', 0, 'i'};
    control_->OnCopyData(WM_LIST_LOGIN, odd, 3);
    control_->OnCopyData(WM_LIST_LOGIN, nullptr, 40);
    control_->OnCopyData(12345, odd, 3);
    control_->OnCopyData(WM_LIST_RESET_CURRENT, nullptr, 0);
    EXPECT_EQ(Tree().GetCurrentPlayItem(), nullptr);
    control_->SetAddMedia(u"C:\\film.TORRENT");
    control_->SetAddMedia(WString(600, u'x'));
    control_->CommonInterface(2);
    Pump();
    EXPECT_EQ(Tree().GetVisibleItemCount(), 4);
}

// Each commit carries the session's cookie. Only a valid name on a category node posts the rename;
// the message carries the item in wParam and a heap string in lParam, which the test adopts with
// unique_ptr so it is freed.
TEST_F(ControlWindow, ARenameToAnUnsafeNameIsDroppedAndAValidOneIsPosted) {
    CMediaTreeList& tree = Tree();
    HTREELISTITEM category = tree.InsertNode(u"films", kNodeCategory, nullptr,
                                             tree.m_hLocalFilesItem, nullptr, TRUE, TRUE);
    HTREELISTITEM download = tree.InsertNode(u"dl", kNodeDownload, nullptr, tree.m_hDownloadingItem,
                                             nullptr, TRUE, TRUE);
    const struct {
        HTREELISTITEM item;
        const char16_t* text;
        bool posted;
    } cases[] = {
        {category, u".hidden", false}, {category, u"a/b", false},  {category, u"", false},
        {category, u"a|b", false},     {download, u"fine", false}, {category, u"新名字", true},
    };
    for (const auto& c : cases) {
        tree.BeginRenameGenera(c.item);
        tree.m_RenameEdit.SetWindowText(c.text);
        tree.SendMessage(WM_MTL_RENAME_COMMIT, static_cast<WPARAM>(tree.m_nRenameCookie), 0);
        EXPECT_FALSE(tree.m_RenameEdit.IsWindowVisible());
        ui::Msg msg;
        const bool posted = ui::PeekMessage(&msg, tree.m_hWnd, WM_MTL_RENAME_CATEGORY,
                                            WM_MTL_RENAME_CATEGORY, ui::PM_REMOVE);
        EXPECT_EQ(posted, c.posted) << Utf16ToUtf8(c.text);
        if (posted) {
            EXPECT_EQ(reinterpret_cast<HTREELISTITEM>(msg.wParam), category);
            std::unique_ptr<WString> name(reinterpret_cast<WString*>(msg.lParam));
            EXPECT_EQ(*name, c.text);
        }
    }
    // Cancel forgets the item and hides the edit.
    tree.BeginRenameGenera(category);
    tree.SendMessage(WM_MTL_RENAME_CANCEL, 0, 0);
    EXPECT_EQ(tree.m_RenameItem, nullptr);
    EXPECT_FALSE(tree.m_RenameEdit.IsWindowVisible());
    Pump();
    // The data is freed and detached before each node is removed, so the fixed tree is all that
    // remains.
    for (HTREELISTITEM item : {category, download}) {
        tree.FreeItemData(tree.GetNodeData(item));
        tree.SetItemData(item, nullptr, FALSE);
        tree.RemoveNode(item);
    }
}

// The box starts at the name's rect, keeps its height and ends 8 pixels before column 0's right
// edge.
TEST_F(ControlWindow, TheRenameBoxCoversTheNameUpTo8PixelsShortOfColumnZero) {
    CMediaTreeList& tree = Tree();
    tree.Expand(tree.m_hLocalFilesItem, FALSE);
    HTREELISTITEM category =
        tree.InsertNode(u"Road", kNodeCategory, nullptr, tree.m_hLocalFilesItem);
    tree.Refresh();
    tree.UpdateWindow();
    Pump();
    const tagItemRect name = tree.GetNodeData(category)->textRect;
    ASSERT_GT(name.right, name.left);
    tree.BeginRenameGenera(category);
    CRect box;
    tree.m_RenameEdit.GetWindowRect(&box);
    tree.ScreenToClient(&box);
    EXPECT_EQ(box.left, name.left);
    EXPECT_EQ(box.top, name.top);
    EXPECT_EQ(box.Height(), name.bottom - name.top);
    EXPECT_EQ(box.right, tree.GetColumnRect(0).right - 8);
    tree.SendMessage(WM_MTL_RENAME_CANCEL, 0, 0);
    tree.FreeItemData(tree.GetNodeData(category));
    tree.SetItemData(category, nullptr, FALSE);
    tree.RemoveNode(category);
}

// The pointer is both placed over the row and reported by a mouse move; at 480 ms no tip is set,
// and by 520 ms it names the row.
TEST_F(ControlWindow, TheHoverTipIsAskedFor500MsAfterThePointerReachedARow) {
    SetClockMode(ClockMode::Manual);
    CMediaTreeList& tree = Tree();
    tagLocalMedia media;
    media.path = u"C:\\a.mp3";
    tree.Expand(tree.m_hLocalFilesItem, FALSE);
    HTREELISTITEM row =
        tree.InsertNode(u"a", kNodeLocalMedia, &media, tree.m_hLocalFilesItem, nullptr, TRUE, TRUE);
    Pump();
    CRect rect;
    ASSERT_TRUE(tree.GetItemRect(row, &rect));
    const CPoint inside(rect.left + 30, rect.top + 5);
    CPoint screen = inside;
    tree.ClientToScreen(&screen);
    ui::SetCursorPos(screen.x, screen.y);  // the pointer stays over the row
    tree.SendMessage(ui::WM_MOUSEMOVE, 0, static_cast<LPARAM>((inside.y << 16) | inside.x));
    ASSERT_EQ(tree.GetHotItem(), row);
    Advance(480);
    EXPECT_NE(tree.m_pListTip->GetTipItem().item, row);
    Advance(40);
    EXPECT_EQ(tree.m_pListTip->GetTipItem().item, row);
    EXPECT_EQ(tree.m_pListTip->GetTipItem().type, kNodeLocalMedia);
    tree.HideTips();
    tree.FreeItemData(tree.GetNodeData(row));
    tree.SetItemData(row, nullptr, FALSE);
    tree.RemoveNode(row);
}

// The long row is marked as playing, and its 200-letter name must stop at column 0's edge while
// the short name ends before it.
TEST_F(ControlWindow, RowsIndentFromTheirParentsIconAndNamesStopAtColumnZero) {
    CMediaTreeList& tree = Tree();
    tagLocalMedia shortMedia;
    shortMedia.duration = u"3:05";
    tagLocalMedia longMedia;
    longMedia.duration = u"1:02:03";
    tree.Expand(tree.m_hLocalFilesItem, FALSE);
    HTREELISTITEM category =
        tree.InsertNode(u"films", kNodeCategory, nullptr, tree.m_hLocalFilesItem);
    HTREELISTITEM shortRow = tree.InsertNode(u"a", kNodeLocalMedia, &shortMedia, category);
    HTREELISTITEM longRow =
        tree.InsertNode(WString(200, u'w'), kNodeLocalMedia, &longMedia, category);
    tree.Expand(category, FALSE);
    tree.SetCurrentPlayItem(tree.GetNodeData(longRow), longRow);
    tree.Refresh();
    tree.UpdateWindow();
    Pump();

    const CRect column0 = tree.GetColumnRect(0);
    const tagMediaItemData* parent = tree.GetNodeData(category);
    const tagMediaItemData* small = tree.GetNodeData(shortRow);
    const tagMediaItemData* wide = tree.GetNodeData(longRow);
    // A file without children has a zero-width icon area half an icon left
    // of its parent's icon edge; its name starts 4 pixels after it.
    EXPECT_EQ(small->iconRect.right, small->iconRect.left);
    EXPECT_EQ(small->textRect.left, small->iconRect.right + 4);
    EXPECT_GT(small->iconRect.left, parent->iconRect.left);
    EXPECT_LT(small->textRect.right, column0.right);
    EXPECT_EQ(wide->textRect.right, column0.right) << "a long name ends at column 0's edge";
    for (HTREELISTITEM item : {shortRow, longRow, category}) {
        tree.FreeItemData(tree.GetNodeData(item));
        tree.SetItemData(item, nullptr, FALSE);
    }
    tree.RemoveNode(category);
}

// Two inputs: four million letters, and 1000 surrogate pairs (2000 units). The drawn text is at
// most 2 × width + 3 units, is a prefix of the name, and its rect still ends at column 0.
TEST_F(ControlWindow, AHugeNameIsCutToWhatColumnZeroCanShow) {
    CMediaTreeList& tree = Tree();
    tree.Expand(tree.m_hLocalFilesItem, FALSE);
    const int width = tree.GetColumnRect(0).Width();
    WString pairs;
    for (int i = 0; i < 1000; ++i) {
        pairs += u"\U00020000";
    }
    const struct {
        const char* what;
        WString name;
    } cases[] = {
        {"four million letters", WString(4000000, u'w')},
        {"a cut that would split a pair", pairs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tagLocalMedia media;
        HTREELISTITEM row = tree.InsertNode(c.name.c_str(), kNodeLocalMedia, &media,
                                            tree.m_hLocalFilesItem, nullptr, TRUE, TRUE);
        CRect rect;
        ASSERT_TRUE(tree.GetItemRect(row, &rect));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        // The bitmap reaches the row's right and bottom edges, so drawing at the row's own
        // coordinates fits inside it.
        bitmap.Attach(ui::AdoptBitmap(ui::Bitmap::Create(rect.right, rect.bottom)));
        CBitmap* old = dc.SelectObject(&bitmap);
        tagTreeListDrawItem draw;
        draw.pItem = row;
        draw.pDC = &dc;
        draw.rcItem = rect;
        draw.pItemData = tree.GetItemData(row);
        draw.strText = c.name.c_str();
        tree.DrawItem(&draw);
        dc.SelectObject(old);

        // Only what the column can hold is laid out, whole characters only,
        // and the name still ends at the column's edge.
        const std::vector<std::string> texts = ui::BitmapOf(bitmap)->DrawnTexts();
        ASSERT_EQ(texts.size(), 1u);
        const WString drawn = Utf8ToUtf16(texts[0]);
        // For example, a column 251 pixels wide allows at most 505 units.
        EXPECT_LE(drawn.size(), static_cast<size_t>(2 * width + 3));
        EXPECT_EQ(c.name.compare(0, drawn.size(), drawn), 0);
        // The rect is checked on the node's data, which DrawItem updates as it lays out the row.
        EXPECT_EQ(tree.GetNodeData(row)->textRect.right, tree.GetColumnRect(0).right);
        tree.FreeItemData(tree.GetNodeData(row));
        tree.SetItemData(row, nullptr, FALSE);
        tree.RemoveNode(row);
    }
}

}  // namespace

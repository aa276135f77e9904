// The control's layout as the media-library control places it (list, flat
// header, 20-pixel info and tool bars from the bottom up) and the kit's
// pop-ups, saved as pictures:
//   medialib.png    search button, status text and tool bar
//   menu.png        the play-mode menu with its checks
//   hover-tip.png   the hover tip over a local media file
//   rename.png      the rename box over a playlist
//   drag.png        a file dragged over another category
//   error-tip.png   the upload error tip beside a failed upload
#include "kit_scenes.h"

#include <cstdio>
#include <deque>
#include <functional>

#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/upload_records.h"
#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/skin_image.h"
#include "mls/treelist/drag_drop.h"
#include "mls/treelist/flat_header_ctrl.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/rename_edit.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "mls/treelist/tree_list_info.h"
#include "mls/treelist/tree_list_panel.h"
#include "mls/widgets/list_tip.h"
#include "mls/widgets/ugc_error_tip.h"
#include "platform/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/modal_hook.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 640;
constexpr int kBar = 20;

// Dispatches every queued message for all windows and returns as soon as the queue is empty. It
// never waits for new messages.
void Pump() {
    MSG msg;
    while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

// Invalidates, erases and repaints the window and all its children at once. It then pumps, so
// messages posted while painting are handled before a picture is taken.
void Redraw(CWnd& wnd) {
    ui::RedrawWindow(wnd.m_hWnd, nullptr,
                     ui::RDW_INVALIDATE | ui::RDW_UPDATENOW | ui::RDW_ALLCHILDREN | ui::RDW_ERASE);
    Pump();
}

// The media tree as far as the pictures need it: rows painted from the
// skin, the list services answered from its own fields.
class CKitDemoList : public CTreeListCtrl, public IMediaTreeServices {
public:
    // Run by RecalcLayout. The scene sets it to the control's Layout, so a change that the list
    // reports lays the bars out again.
    std::function<void()> layout;
    plat::WString keyword = u"周杰伦";
    // The playlists node. GetPlaylistsNode returns it, and GetActivePlaylist returns its first
    // child, so it must be set before either is asked.
    tagTreeListItem* playlists = nullptr;
    // The row framed while a drag hovers over it. OnDragOverItem sets it, and a new press on a
    // draggable row clears it.
    tagTreeListItem* dropTarget = nullptr;
    // Called on each drag-over step that lands on a row, after the frame has been repainted, so a
    // picture taken from it shows the frame.
    std::function<void(tagTreeListItem*)> onDragOver;
    CDragDrop dragDrop;

    // Adds a row whose item data is a new entry in data_. The type is stored there, and the record
    // pointer is passed through without being read.
    tagTreeListItem* Add(const char16_t* text, int32_t type, tagTreeListItem* parent,
                         void* record = nullptr) {
        tagMediaItemData& data = data_.emplace_back();
        data.type = type;
        data.record = record;
        return InsertItem(text, &data, parent, nullptr, TRUE, FALSE);
    }
    // Clears single-expand so that several branches can stay open at the same time.
    void OpenManyBranches() { m_bSingleExpand = FALSE; }

    void DrawBackground(CDC* dc, RECT rcList) override {
        dc->FillSolidRect(&rcList, theSkin.m_clrListBackground);
    }
    // Paints one row in this order: the selection fill, the drop frame, the indented icon, the
    // name, and a one-pixel dark line along the bottom. Rows without data, such as the hidden
    // root, are skipped.
    void DrawItem(tagTreeListDrawItem* draw) override {
        const auto* data = static_cast<const tagMediaItemData*>(draw->pItemData);
        if (data == nullptr) {
            return;
        }
        CDC* dc = draw->pDC;
        const RECT row = draw->rcItem;
        tagTreeListItem* item = draw->pItem;
        COLORREF color = theSkin.m_clrListNormalText;
        // Selection wins over hot, so a selected row under the mouse still gets the blue text.
        if (item->bSelected) {
            color = theSkin.m_clrBlue;
            dc->FillSolidRect(&row, ui::Rgb(0x1c, 0x26, 0x32));
        } else if (item == m_pHotItem) {
            color = theSkin.m_clrListHotText;
        }
        // Drawn after the selection fill, so the frame stays visible on a selected row.
        if (item == dropTarget) {
            CBrush frame;
            frame.CreateSolidBrush(theSkin.m_clrListSelText);
            dc->FrameRect(&row, &frame);
        }
        int depth = 0;
        // Depth counts ancestors below the top node. A child of the hidden root has depth 0, and a
        // file under a category under local files has depth 2, which indents it by two icon
        // widths.
        for (auto* up = item->pParent; up != nullptr && up->pParent != nullptr; up = up->pParent) {
            ++depth;
        }
        const SIZE icon = theSkin.m_sizeIcon;
        const int x = row.left + 4 + depth * icon.cx;
        // Centres the icon vertically. For example, a 24-pixel row with a 16-pixel icon places the
        // icon 4 pixels below the top.
        const int iconTop = row.top + (row.bottom - row.top - icon.cy) / 2;
        // Group types and any row with children get the open or closed image, chosen by bExpanded.
        // Every other row shares one image.
        const bool group = IsGroupNode(data->type) || item->pFirstChild != nullptr;
        const UINT iconId = group ? (item->bExpanded ? 226 : 228) : 205;
        if (CSkinImage* image = theSkin.GetImage(iconId)) {
            image->Draw(dc, x, iconTop, x + icon.cx, iconTop + icon.cy);
        }
        // The previous font is put back after the text, so the DC leaves this method with the font
        // it came in with.
        CFont* old = dc->SelectObject(&theSkin.m_fontNormal);
        dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(color);
        // The name starts 4 pixels past the icon and stops 52 pixels short of the row's right
        // edge, with an ellipsis when it does not fit.
        RECT text{x + icon.cx + 4, row.top, row.right - 52, row.bottom};
        dc->DrawText(draw->strText, &text,
                     ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS);
        dc->SelectObject(old);
        dc->FillSolidRect(row.left, row.bottom - 1, row.right - row.left, 1, ui::Rgb(24, 24, 24));
    }

    // The list serves as its own tree list for the services interface.
    CTreeListCtrl* GetTreeList() override { return this; }
    void RecalcLayout() override {
        if (layout) {
            layout();
        }
    }
    // These handlers are left empty, so clicks, playlist commands and moves reaching the services
    // leave the tree as built.
    void OnClick(const char16_t*, const char16_t*, int32_t) override {}
    void StopLocalSearch() override {}
    tagTreeListItem* GetActivePlaylist() override { return GetChildItem(playlists); }
    tagTreeListItem* GetSelectedPlaylistEntry() override { return nullptr; }
    void OnPlaylistCommand(uint32_t, tagTreeListItem*) override {}
    void MoveToPlaylist(tagTreeListItem*, tagTreeListItem*) override {}
    void MoveToCategory(tagTreeListItem*, tagTreeListItem*) override {}
    plat::WString GetSearchKeyword() const override { return keyword; }
    tagTreeListItem* GetPlaylistsNode() const override { return playlists; }
    // Reports in-order and loop together as the current play mode.
    uint32_t GetPlayMode() const override { return kPlayModeInOrder | kPlayModeLoop; }

    // Takes the base services' drop effect and frames the row under the cursor only where a drop
    // is allowed. It repaints at once only when the framed row changes, so the callback after it
    // sees the frame already painted.
    DROPEFFECT OnDragOverItem(COleDataObject* data, DWORD keyState, CPoint point) override {
        const DROPEFFECT effect = IMediaTreeServices::OnDragOverItem(data, keyState, point);
        tagTreeListItem* over = effect != DROPEFFECT_NONE ? HitTest(point) : nullptr;
        if (over != dropTarget) {
            dropTarget = over;
            Invalidate(FALSE);
            UpdateWindow();
        }
        if (onDragOver && dropTarget != nullptr) {
            onDragOver(dropTarget);
        }
        return effect;
    }
    // Lets the base class handle the message first. A left press on a local media file or a
    // playlist entry then starts dragDrop on that row and clears the frame. Presses anywhere else
    // get only the base handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = CTreeListCtrl::WindowProc(message, wParam, lParam);
        if (message == ui::WM_LBUTTONDOWN) {
            tagTreeListItem* item =
                HitTest(CPoint(ui::XFromLParam(lParam), ui::YFromLParam(lParam)));
            const auto* data = static_cast<tagMediaItemData*>(GetItemData(item));
            if (data != nullptr &&
                (data->type == kNodeLocalMedia || data->type == kNodePlaylistEntry)) {
                dragDrop.DragItem(item);
                dropTarget = nullptr;
                Invalidate(FALSE);
            }
        }
        return result;
    }

private:
    // A deque keeps each element at a fixed address as rows are added, and the tree holds pointers
    // to these elements as its item data.
    std::deque<tagMediaItemData> data_;
};

// The control: the list, the info bar and the tool bar, laid out from the
// bottom up as the control does.
class CDemoControl : public CWnd {
public:
    CKitDemoList list;
    CFlatHeaderCtrl header;
    CTreeListInfo info;
    CTreeListPanel panel;

    // Stacks the children from the bottom. The tool bar takes the last kBar pixels, the info bar
    // takes the kBar pixels above it only while it is shown, and the list takes the rest. At 640
    // pixels high with the info bar shown, the list gets rows 0 to 600.
    void Layout() {
        CRect client;
        GetClientRect(&client);
        CRect rest = client;
        panel.MoveWindow(rest.left, rest.bottom - kBar, rest.Width(), kBar, TRUE);
        rest.bottom -= kBar;
        if (info.IsInfoShown()) {
            info.MoveWindow(rest.left, rest.bottom - kBar, rest.Width(), kBar, TRUE);
            rest.bottom -= kBar;
        }
        // Visibility follows IsInfoShown on every call, so the bar, which is created without
        // WS_VISIBLE, appears only when IsInfoShown says so. When it is hidden it takes no space.
        info.ShowWindow(static_cast<int>(info.IsInfoShown() ? ui::SW_SHOW : ui::SW_HIDE));
        list.MoveWindow(&rest, TRUE);
        Invalidate(TRUE);
    }
};

// Collects the pictures. Each save prints its outcome, and ok stays true only while every save so
// far has succeeded.
struct Scene {
    std::string folder;
    bool ok = true;
    void Save(CWnd& window, const char* name, bool pump = true) {
        if (pump) {
            Redraw(window);
        } else {
            // Inside a modal loop: paint now, leave its input queued.
            ui::RedrawWindow(
                window.m_hWnd, nullptr,
                ui::RDW_INVALIDATE | ui::RDW_UPDATENOW | ui::RDW_ALLCHILDREN | ui::RDW_ERASE);
        }
        // The file name is joined to the folder with a forward slash.
        const std::string path = folder + "/" + name;
        const bool saved = ui::SaveWindowPng(window.m_hWnd, path);
        std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
        ok = ok && saved;
    }
    // Captures the whole screen instead of one window, for pop-ups such as menus and tips that lie
    // outside the control.
    void SaveScreen(const char* name) {
        Pump();
        const std::string path = folder + "/" + name;
        const bool saved = ui::SaveScreenPng(path);
        std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
        ok = ok && saved;
    }
};

// Returns a screen point 60 pixels into the row and halfway down it, for automated mouse input. r
// starts zeroed, so if GetItemRect leaves it untouched the point falls at the list's top edge.
CPoint RowCentre(CKitDemoList& list, tagTreeListItem* item) {
    RECT r{};
    list.GetItemRect(item, &r);
    CPoint p(60, (r.top + r.bottom) / 2);
    list.ClientToScreen(&p);
    return p;
}

}  // namespace

bool SaveKitPictures(const std::string& folder) {
    Scene scene{folder};
    auto automation = ui::LocalAutomation();
    // Fixes the screen at 800 by 700 pixels before any window is created.
    ui::SetScreenSize(ui::Size{800, 700});

    CDemoControl control;
    // The control is a top-level pop-up at the screen's origin. WS_CLIPCHILDREN keeps its own
    // painting out of the list and the bars.
    control.CreateEx(0, nullptr, u"Reelbox", ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, 0,
                     0, kWidth, kHeight, HWND{}, 0);
    CKitDemoList& list = control.list;
    // The list starts one bar short of the full height, leaving room for the tool bar until Layout
    // first runs.
    list.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, kWidth, kHeight - kBar}, &control,
                0);
    list.SetShowRoot(FALSE);
    list.SetSkin(&theSkin);
    list.OpenManyBranches();
    control.header.SetSkin(&theSkin);
    // The flat header subclasses the list's own header window, so it handles that window's
    // messages.
    control.header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd);
    control.header.SetFont(theSkin.m_fontHeader);
    // The name column gets the width less 17 and less the 48-pixel status column plus one: 420 -
    // 17 - 49 = 354 pixels.
    list.InsertColumn(0, u"媒体", ui::HDF_LEFT | ui::HDF_STRING, kWidth - 17 - 49);
    list.InsertColumn(1, u"状态", ui::HDF_RIGHT | ui::HDF_STRING, 48);
    control.info.SetList(&list);
    // Created without WS_VISIBLE. Layout shows it only when IsInfoShown returns true.
    control.info.CreateEx(0, nullptr, u"List InfoBar", ui::WS_CHILD, RECT{0, 0, kWidth, kBar},
                          &control, 0);
    // Made the global info bar before any text is posted to it.
    theInfoBar = &control.info;
    control.panel.SetList(&list);
    control.panel.CreateEx(0, nullptr, u"List ToolBar", ui::WS_CHILD | ui::WS_VISIBLE,
                           RECT{0, 0, kWidth, kBar}, &control, 0);
    // From here on, RecalcLayout from the list runs the control's Layout.
    list.layout = [&control] { control.Layout(); };

    // The tree: local files by category, playlists, a failed upload.
    auto* root = list.InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* local = list.Add(u"本地文件", kNodeLocalFiles, root);
    list.Add(u"搜索本地媒体文件", kNodeSearchLocal, local);
    auto* films = list.Add(u"电影", kNodeCategory, local);
    auto* music = list.Add(u"音乐", kNodeCategory, local);
    // A deque so that each record's address, handed to the tree, stays valid as more records are
    // appended below.
    std::deque<tagLocalMedia> media;
    const char16_t* names[] = {u"山水之间 高清.mkv", u"城市夜景.avi", u"纪录片 第一集.mp4",
                               u"海边日落.rmvb"};
    tagTreeListItem* firstFile = nullptr;
    for (int i = 0; i < 4; ++i) {
        tagLocalMedia& m = media.emplace_back();
        m.name = names[i];
        // Sizes grow by 300 MiB from 700 MiB. The first is 700 << 20 = 734,003,200 bytes, and the
        // fourth is 1,600 MiB.
        m.fileSize = (int64_t{700} + 300 * i) << 20;
        // Only the second file has an empty duration. The hover tip below shows this file.
        m.duration = i == 1 ? u"" : u"1:32:05";
        auto* row = list.Add(names[i], kNodeLocalMedia, films, &m);
        // Keeps the first file's row. Later rows do not replace it.
        firstFile = firstFile != nullptr ? firstFile : row;
    }
    list.Add(u"古典音乐会.mp3", kNodeLocalMedia, music, &media.emplace_back());
    list.playlists = list.Add(u"播放列表", kNodePlaylists, root);
    auto* favourite = list.Add(u"我喜欢的", kNodePlaylist, list.playlists);
    list.Add(u"收藏曲目 1.mp3", kNodePlaylistEntry, favourite, &media.emplace_back());
    auto* uploads = list.Add(u"我的上传", kNodeMyUploads, root);
    auto* uploading = list.Add(u"正在上传", kNodeUploading, uploads);
    tagUploadingItem failed;
    failed.title = u"毕业旅行.mp4";
    failed.state = kUploadFailed;
    // This errorText is also the text the error tip shows further down.
    failed.errorText = u"上传失败：网络连接中断，请稍后重试";
    auto* failedRow = list.Add(failed.title.c_str(), kNodeUploadingFile, uploading, &failed);
    // Opens the branches from the top down. Music is not in the list, so it stays closed as the
    // drop target of the drag scene.
    for (auto* open : {root, local, films, list.playlists, favourite, uploads, uploading}) {
        list.Expand(open, FALSE);
    }
    list.Refresh();
    // Points the drop target at the list and registers the list window, which the drag scene below
    // needs for drag-over calls.
    list.dragDrop.m_dropTarget.m_pOwnerWnd = &list;
    list.dragDrop.m_dropTarget.Register(&list);

    // medialib.png: the status text shows the info bar; the keyword shows
    // the search button.
    PostInfoBarText(u"正在搜索 D:\\影视\\纪录片\\第二季 ... 已找到 128 个媒体文件");
    // Pumping delivers the posted text. The Refresh that follows repaints the list in the layout
    // that results.
    Pump();
    list.Refresh();
    scene.Save(control, "medialib.png");

    // menu.png: the play-mode menu of the fourth tool bar button.
    ui::SetModalHook([&](const ui::ModalStart& start) {
        Redraw(control);
        scene.SaveScreen("menu.png");
        automation->AnswerPrompt(start.window, 0);
    });
    CRect modeButton;
    control.panel.GetButton(3).GetWindowRect(&modeButton);
    automation->SendMouse(
        {ui::MouseAction::Click, ui::MouseButton::Left, modeButton.CenterPoint()});
    Pump();
    ui::SetModalHook({});

    // hover-tip.png: the tip over a file after its delay.
    plat::SetClockMode(plat::ClockMode::Manual);
    CListTip tip;
    tip.Create(RECT{0, 0, 250, 600}, &list);
    tip.SetSkin(&theSkin);
    // Points at the second file, the one with no duration. The mouse is moved there first so that
    // the list sees the cursor over that row.
    const CPoint onFile = RowCentre(list, list.GetNextSiblingItem(firstFile));
    automation->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, onFile});
    Pump();
    tip.SetTipItem({kNodeLocalMedia, list.GetNextSiblingItem(firstFile)});
    tip.StartShowTimer();
    // Nine steps of 100, with a pump after each, let timers fire in order, 900 in all, before the
    // tip is painted.
    for (int i = 0; i < 9; ++i) {
        plat::AdvanceClock(100);
        Pump();
    }
    Redraw(tip);
    scene.SaveScreen("hover-tip.png");
    tip.HideTip();

    // error-tip.png: the callout beside the failed upload.
    CWndUGCErrorInfoTip errorTip;
    // The tip's font is fetched from the skin resources by name before the window is created.
    errorTip.SetTipFont(theSkinResource.GetFont(u"FONTTAHOMA_8"));
    errorTip.Create(RECT{0, 0, 0, 0}, &list);
    const CPoint onUpload = RowCentre(list, failedRow);
    RECT uploadRow{};
    list.GetItemRect(failedRow, &uploadRow);
    // The bottom of the failed row, in screen coordinates. The tip is placed 40 pixels left of the
    // row's centre point and 4 pixels above this edge, so it overlaps the row's lower edge.
    CPoint below(0, uploadRow.bottom);
    list.ClientToScreen(&below);
    errorTip.ShowTip(onUpload.x - 40, below.y - 4, failed.errorText.c_str());
    Redraw(errorTip);
    scene.SaveScreen("error-tip.png");
    errorTip.HideTip();
    // The clock goes back to real time for the rename and drag scenes.
    plat::SetClockMode(plat::ClockMode::Real);

    // rename.png: the rename box over a playlist's name.
    CReNameEdit edit;
    // Created hidden and at zero size as a child of the list, then moved over the playlist's row.
    edit.Create(ui::WS_CHILD | ui::ES_AUTOHSCROLL | ui::ES_WANTRETURN, RECT{0, 0, 0, 0}, &list,
                104);
    edit.SetLimitText(16);
    RECT favouriteRow{};
    list.GetItemRect(favourite, &favouriteRow);
    // Covers the name from 36 pixels in, 180 pixels wide, and one pixel inside the row's top and
    // bottom.
    edit.MoveWindow(36, favouriteRow.top + 1, 180, favouriteRow.bottom - favouriteRow.top - 2);
    edit.SetWindowText(u"我喜欢的歌");
    edit.ShowWindow(static_cast<int>(ui::SW_SHOW));
    edit.SetFocus();
    // Selects the whole name, the way a rename box opens.
    edit.SetSel(0, -1);
    scene.Save(control, "rename.png");
    edit.ShowWindow(static_cast<int>(ui::SW_HIDE));
    Pump();

    // drag.png: a file of one category held over the other category.
    bool saved = false;
    // Saves only once, the first time a drag-over step reaches the music row. It passes pump false
    // because this runs inside the drag.
    list.onDragOver = [&](tagTreeListItem* over) {
        if (!saved && over == music) {
            saved = true;
            scene.Save(control, "drag.png", false);
        }
    };
    // Presses on the first film and moves 12 pixels down. It then moves onto the music row and 4
    // pixels past it, and releases there. The last two moves both land on music.
    const CPoint from = RowCentre(list, firstFile);
    const CPoint to = RowCentre(list, music);
    automation->SendMouse({ui::MouseAction::Down, ui::MouseButton::Left, from});
    automation->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, {from.x, from.y + 12}});
    automation->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, to});
    automation->SendMouse({ui::MouseAction::Move, ui::MouseButton::Left, {to.x + 4, to.y}});
    automation->SendMouse({ui::MouseAction::Up, ui::MouseButton::Left, {to.x + 4, to.y}});
    Pump();
    list.onDragOver = nullptr;
    // A drag that never reached the music row counts as a failure, just like a failed save.
    scene.ok = scene.ok && saved;

    // Revoked while the list window still exists. The pop-ups are then destroyed before the
    // control, and a final pump handles the destroy messages.
    list.dragDrop.m_dropTarget.Revoke();
    edit.DestroyWindow();
    errorTip.DestroyWindow();
    tip.DestroyWindow();
    control.DestroyWindow();
    Pump();
    return scene.ok;
}

// The media tree window's input: the message map, the rename edit's
// messages, the key filter, the mouse and its dispatch to the branch that
// owns each node type, dropped files, and the context menus.
#include <algorithm>

#include "mlc/media_tree_list.h"
#include "mlc/reelbox_ctrl.h"
#include "mlr/item_names.h"
#include "platform/process_heap.h"
#include "platform/text_cut.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/metrics.h"
#include "platform/ui/shell_drop.h"

using namespace plat;

// Custom WM_MTL_ messages map to LRESULT handlers that take wParam and lParam directly; drops
// arrive as WM_DROPFILES with the drop handle in wParam.
BEGIN_MESSAGE_MAP(CMediaTreeList, CTreeListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_MESSAGE(ui::WM_DROPFILES, &CMediaTreeList::OnDropFiles)
ON_MESSAGE(WM_MTL_ADD_LOCALMEDIA, &CMediaTreeList::OnAddLocalMedia)
ON_MESSAGE(WM_MTL_ADD_PLAYLIST, &CMediaTreeList::OnAddPlaylist)
ON_MESSAGE(WM_MTL_RENAME_PLAYLIST, &CMediaTreeList::OnRenamePlaylist)
ON_MESSAGE(WM_MTL_ADD_PLAYLIST_ENTRY, &CMediaTreeList::OnAddPlaylistEntry)
ON_MESSAGE(WM_MTL_RENAME_CATEGORY, &CMediaTreeList::OnRenameGenera)
ON_MESSAGE(WM_MTL_BT_PROGRESS, &CMediaTreeList::OnBtProgressFree)
ON_MESSAGE(WM_MTL_ADD_DOWNLOAD, &CMediaTreeList::OnAddDownload)
ON_MESSAGE(WM_MTL_DOWNLOAD_PROGRESS, &CMediaTreeList::OnDownloadProgress)
ON_MESSAGE(WM_MTL_DOWNLOAD_FINISHED, &CMediaTreeList::OnDownloadFinished)
ON_MESSAGE(WM_MTL_DOWNLOAD_SIZE, &CMediaTreeList::OnDownloadSize)
ON_MESSAGE(WM_MTL_DISK_FULL, &CMediaTreeList::OnDiskFull)
ON_MESSAGE(WM_MTL_SCAN_FINISHED, &CMediaTreeList::OnScanFinished)
ON_MESSAGE(WM_MTL_MUSIC_GENRES, &CMediaTreeList::OnMusicGenres)
ON_MESSAGE(WM_MTL_MUSIC_SONGS, &CMediaTreeList::OnMusicSongs)
ON_MESSAGE(WM_MTL_UPLOAD_ADD, &CMediaTreeList::OnUploadAdd)
ON_MESSAGE(WM_MTL_UPLOAD_STATE, &CMediaTreeList::OnUploadState)
ON_MESSAGE(WM_MTL_UPLOAD_PROGRESS, &CMediaTreeList::OnUploadProgress)
ON_MESSAGE(WM_MTL_UPLOAD_LIST, &CMediaTreeList::OnUploadList)
ON_MESSAGE(WM_MTL_CLIPCORE_LOADED, &CMediaTreeList::OnClipcoreLoaded)
END_MESSAGE_MAP()

namespace {

// GetKeyState sets the high bit while the key is held down.
bool ControlKeyDown() {
    return (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0;
}

// The point of a mouse message's lParam.
CPoint CursorScreenPoint() {
    // Reads where the cursor is at the time of the call, in screen coordinates, not a point
    // carried by a message.
    ui::Point point;
    ui::GetCursorPos(&point);
    return CPoint(point.x, point.y);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rename edit and the key filter.

LRESULT CMediaTreeList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Rename commit and cancel are handled before the base class sees them and answered with 0.
    if (OnRenameMessage(message, wParam)) {
        return 0;
    }
    return CTreeListCtrl::WindowProc(message, wParam, lParam);
}

// A commit reads and hides the edit, forgets the rename item and posts the new name; a commit
// while the edit is already hidden, such as a second Enter, does nothing.
BOOL CMediaTreeList::OnRenameMessage(UINT message, WPARAM) {
    if (message == WM_MTL_RENAME_COMMIT) {
        if (!m_RenameEdit.m_hWnd || !m_RenameEdit.IsWindowVisible()) {
            return TRUE;
        }
        CString text;
        m_RenameEdit.GetWindowText(text);
        m_RenameEdit.ShowWindow(static_cast<int>(ui::SW_HIDE));
        const WString name(text.GetString());
        HTREELISTITEM item = m_RenameItem;
        // Cleared before validation, so an invalid name or a vanished item still ends the rename.
        m_RenameItem = nullptr;
        const tagMediaItemData* data = GetNodeData(item);
        if (data == nullptr || !IsValidItemName(name)) {
            return TRUE;
        }
        // Only playlists and categories are renamed; for other types the edit is just hidden.
        if (data->type == kNodePlaylist || data->type == kNodeCategory) {
            const UINT rename =
                data->type == kNodePlaylist ? WM_MTL_RENAME_PLAYLIST : WM_MTL_RENAME_CATEGORY;
            // The copy must outlive this call because the message is posted; if PostMessage fails
            // nothing receives it, so it is deleted here.
            auto* copy = new WString(name);
            if (!PostMessage(rename, reinterpret_cast<WPARAM>(item),
                             reinterpret_cast<LPARAM>(copy))) {
                delete copy;
            }
        }
        return TRUE;
    }
    if (message == WM_MTL_RENAME_CANCEL) {
        m_RenameItem = nullptr;
        if (m_RenameEdit.m_hWnd) {
            m_RenameEdit.ShowWindow(static_cast<int>(ui::SW_HIDE));
        }
        return TRUE;
    }
    return FALSE;
}

// The edit covers the name's stored textRect, so the row must have been drawn at least once; each
// rename gets a new cookie.
void CMediaTreeList::BeginRenameGenera(HTREELISTITEM item) {
    const tagMediaItemData* data = GetNodeData(item);
    if (data == nullptr || !m_RenameEdit.m_hWnd) {
        return;
    }
    m_RenameItem = item;
    m_RenameEdit.m_pItem = item;
    m_RenameEdit.m_nCookie = ++m_nRenameCookie;
    // Over the drawn name, reaching 8 pixels short of column 0's edge.
    const tagItemRect& r = data->textRect;
    // Width example: column edge 250 and name left 60 give 182; a name starting past the edge
    // gives 0 rather than a negative width.
    const int width = std::max(0, static_cast<int>(GetColumnRect(0).right) - r.left - 8);
    m_RenameEdit.MoveWindow(r.left, r.top, width, r.bottom - r.top);
    m_RenameEdit.SetWindowText(item->strText);
    m_RenameEdit.ShowWindow(static_cast<int>(ui::SW_SHOW));
    // Selects all text so typing replaces the old name.
    m_RenameEdit.SetSel(0, -1);
    m_RenameEdit.SetFocus();
}

BOOL CMediaTreeList::PreTranslateMessage(plat::fw::MSG* msg) {
    // Enter and Escape typed in the rename edit become posted commit or cancel messages carrying
    // the current cookie, and are swallowed so neither the edit nor the base class handles the
    // key.
    if (msg->message == ui::WM_KEYDOWN && m_RenameEdit.m_hWnd &&
        CWnd::GetFocus() == &m_RenameEdit &&
        (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE)) {
        PostMessage(msg->wParam == ui::VK_RETURN ? WM_MTL_RENAME_COMMIT : WM_MTL_RENAME_CANCEL,
                    static_cast<WPARAM>(m_nRenameCookie), 0);
        return TRUE;
    }
    return CTreeListCtrl::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// Mouse.

void CMediaTreeList::OnLButtonDown(UINT flags, CPoint point) {
    // Tips close on any click; the base class runs first so the selection is updated before the
    // hit test.
    HideTips();
    CTreeListCtrl::OnLButtonDown(flags, point);
    HTREELISTITEM item = HitTest(point);
    if (item == nullptr) {
        return;
    }
    const int32_t type = GetNodeType(item);
    // Only local media and playlist entries can be dragged.
    if (type == kNodeLocalMedia || type == kNodePlaylistEntry) {
        StartDrag(item);
    }
    // Pressing a new row releases the buttons of the previously pressed row before the new row's
    // buttons are pressed at point.
    if (m_PressedButtonItem != item && m_PressedButtonItem != nullptr) {
        ResetItemButtons(m_PressedButtonItem);
    }
    m_PressedButtonItem = item;
    PressItemButtons(item, point);
}

void CMediaTreeList::StartDrag(HTREELISTITEM item) {
    m_DragDrop.DragItem(item);
}

void CMediaTreeList::OnMouseMove(UINT flags, CPoint point) {
    // Read before the base class updates the hot item, so the row being left can be recognised
    // below.
    HTREELISTITEM previousHot = GetHotItem();
    CTreeListCtrl::OnMouseMove(flags, point);
    TrackHoverItem(point);
    HTREELISTITEM item = HitTest(point);
    const bool onSearchLink =
        GetVisibleItemCount() == 0 && !m_Keyword.empty() && m_rcSearchLink.PtInRect(point);
    // Hand cursor over the search link or the local search node; elsewhere SetButtonCursor may set
    // one for an item button, with the arrow as fallback.
    if (onSearchLink || (item != nullptr && item == m_hSearchLocalItem)) {
        ui::SetCursor(ui::LoadCursor(ui::IDC_HAND));
    } else if (!SetButtonCursor(item, point)) {
        ui::SetCursor(ui::LoadCursor(ui::IDC_ARROW));
    }
    if (item != nullptr) {
        HoverItemButtons(item, point);
    }
    // The row just left has its buttons reset unless it still holds a pressed button.
    if (previousHot != nullptr && previousHot != item && previousHot != m_PressedButtonItem) {
        ResetItemButtons(previousHot);
    }
}

void CMediaTreeList::OnLButtonUp(UINT flags, CPoint point) {
    HideTips();
    // With an empty list and a keyword, a release only matters on the search link, and the base
    // class is not called.
    if (GetVisibleItemCount() == 0 && !m_Keyword.empty()) {
        if (m_rcSearchLink.PtInRect(point)) {
            OpenWebSearch();
        }
        return;
    }
    HTREELISTITEM item = HitTest(point);
    // Releasing on another row cancels the press started on the first one.
    if (m_PressedButtonItem != nullptr && m_PressedButtonItem != item) {
        ResetItemButtons(m_PressedButtonItem);
        m_PressedButtonItem = nullptr;
    }
    if (item == nullptr) {
        return;
    }
    const int32_t type = GetNodeType(item);
    // A click on an upload action or uploading-file button is consumed by that button.
    if ((type == kNodeUploadAction || type == kNodeUploadingFile) && ClickItemButton(item, point)) {
        return;
    }
    bool refresh = false;
    // Clicking any other row shrinks the opened upload row back to kRowHeight and drops its
    // buttons; IsValidItem guards a row removed since it opened, and the repaint waits until the
    // base class has run.
    if (m_OpenedUploadRow != nullptr && m_OpenedUploadRow != item) {
        if (IsValidItem(m_OpenedUploadRow)) {
            SetItemHeight(m_OpenedUploadRow, mlc::kRowHeight, FALSE);
            ClearItemButtons(m_OpenedUploadRow);
            refresh = true;
        }
        m_OpenedUploadRow = nullptr;
    }
    // The local search node toggles a disk scan; the label changes to the stop text only when a
    // scan actually starts.
    if (item == m_hSearchLocalItem) {
        if (!m_DiskFinder.IsScanning()) {
            if (m_DiskFinder.StartScan(nullptr)) {
                SetItemText(item, mlc::kTextStopSearch, TRUE);
            }
        } else {
            StopLocalSearch();
        }
    }
    DispatchLeftClick(item, type);
    // Set before the base class handles the release, which may expand the node, so only a click on
    // a still-collapsed charts or genre node is marked.
    m_PendingExpandItem =
        (type == kNodeMusicCharts || type == kNodeMusicGenre) && !IsItemExpanded(item) ? item
                                                                                       : nullptr;
    // The toolbar is shown only for playlist nodes.
    if (m_pControl != nullptr) {
        m_pControl->ShowToolBar(type == kNodePlaylists || type == kNodePlaylist ||
                                type == kNodePlaylistEntry);
    }
    CTreeListCtrl::OnLButtonUp(flags, point);
    if (refresh) {
        Refresh();
    }
}

// Loads that depend on expansion run only while the node is still collapsed, that is on the click
// that opens it.
void CMediaTreeList::DispatchLeftClick(HTREELISTITEM item, int32_t type) {
    switch (type) {
        case kNodeMyDownloads:
            PostLoad(TM_LOAD_DOWNLOADS);
            break;
        case kNodeLocalFiles:
            PostLoad(TM_LOAD_LOCALMEDIA);
            // Local files load both the media and the playlists, as their right-click menu does.
            PostLoad(TM_LOAD_PLAYLISTS, 0, 0);
            break;
        case kNodePlaylists:
            PostLoad(TM_LOAD_PLAYLISTS, 1, 0);
            break;
        case kNodePlaylist:
            RequestPlaylistEntries(item);
            break;
        case kNodeMusicCharts:
            if (!IsItemExpanded(item)) {
                m_MusicDownload.LoadGenres();
            }
            break;
        case kNodeMusicGenre:
            if (!IsItemExpanded(item)) {
                LoadGenreSongs(item);
            }
            break;
        case kNodeUploading:
            if (!IsItemExpanded(item)) {
                PollUploadProgress();
            }
            break;
        case kNodeUploadingFile:
            // The second argument is true when a different row is being opened; on success it
            // becomes m_OpenedUploadRow, which OnLButtonUp shrinks on the next click elsewhere.
            if (OpenUploadRow(item, item != m_OpenedUploadRow)) {
                m_OpenedUploadRow = item;
                Refresh();
            }
            break;
        case kNodeUploadedVideo:
            // Uploaded videos open their page only once a user id is known.
            if (!m_UserId.empty()) {
                OpenUploadedVideoPage(item);
            }
            break;
        default:
            break;
    }
}

void CMediaTreeList::OnLButtonDblClk(UINT flags, CPoint point) {
    // The base window procedure handles the double click first; only then is the item acted on.
    Default();
    (void)flags;
    HideTips();
    HTREELISTITEM item = HitTest(point);
    if (item != nullptr) {
        DispatchDoubleClick(item, GetNodeType(item));
    }
}

void CMediaTreeList::DispatchDoubleClick(HTREELISTITEM item, int32_t type) {
    switch (type) {
        case kNodeLocalMedia:
            PlayLocalMedia(item);
            break;
        case kNodePlaylistEntry:
            PlayPlaylistEntry(item);
            break;
        case kNodeDownload:
            // A double click stops an active download, otherwise starts it and plays it.
            if (IsDownloadActive(item)) {
                StopDownload(item);
            } else {
                StartAndPlayDownload(item);
            }
            break;
        case kNodeSong:
            PlaySong(item);
            break;
        case kNodeUploadedVideo:
            PlayUploadItem(item);
            break;
        default:
            break;
    }
}

void CMediaTreeList::OnRButtonDown(UINT flags, CPoint point) {
    CTreeListCtrl::OnRButtonDown(flags, point);
    HideTips();
    HTREELISTITEM item = HitTest(point);
    // With nothing under the pointer, the menu is for the selected item.
    if (item == nullptr) {
        item = GetSelectedItem();
    }
    if (item != nullptr) {
        RunContextMenu(item, GetNodeType(item));
    }
}

// The branch's data load is posted before its menu is built; node types without a menu return at
// once, and an empty menu is never shown.
void CMediaTreeList::RunContextMenu(HTREELISTITEM item, int32_t type) {
    fw::CMenu menu;
    if (!menu.CreatePopupMenu()) {
        return;
    }
    switch (type) {
        case kNodeMyDownloads:
        case kNodeDownload:
            PostLoad(TM_LOAD_DOWNLOADS);
            BuildDownloadMenu(menu, item);
            break;
        case kNodeLocalFiles:
        case kNodeCategory:
        case kNodeSearchLocal:
        case kNodeLocalMedia:
            PostLoad(TM_LOAD_LOCALMEDIA);
            PostLoad(TM_LOAD_PLAYLISTS, 0, 0);
            BuildLocalMediaMenu(menu, item);
            break;
        case kNodePlaylists:
        case kNodePlaylist:
        case kNodePlaylistEntry:
            PostLoad(TM_LOAD_PLAYLISTS, 0, 0);
            BuildPlaylistMenu(menu, item);
            break;
        case kNodeSong:
            BuildMusicMenu(menu, item);
            break;
        case kNodeMyUploads:
        case kNodeUploading:
        case kNodeUploaded:
        case kNodeUploadingFile:
        case kNodeUploadedVideo:
            BuildUploadMenu(menu, item);
            break;
        default:
            return;
    }
    if (menu.GetMenuItemCount() <= 0) {
        return;
    }
    const CPoint cursor = CursorScreenPoint();
    // TPM_RETURNCMD makes the menu return the chosen id, 0 when dismissed, instead of sending
    // WM_COMMAND.
    const UINT command =
        static_cast<UINT>(menu.TrackPopupMenu(ui::TPM_RETURNCMD, cursor.x, cursor.y, this));
    // The menu's texts are read before it goes (playlist names).
    WString chosenName;
    // A playlist command carries the playlist name only as menu text, so it is read, cut by
    // Utf16CutLength at 260, before the menu is destroyed.
    if (command >= mlc::kFirstPlaylistCommand && command <= mlc::kLastPlaylistCommand) {
        CString text;
        menu.GetMenuString(command, text, ui::MF_BYCOMMAND);
        const WString whole(text.GetString());
        chosenName = whole.substr(0, plat::Utf16CutLength(whole, 260));
    }
    menu.DestroyMenu();
    // Only local media and categories use the name; any other command, including 0 from a
    // dismissed menu, goes to the branch's handler.
    if (command >= mlc::kFirstPlaylistCommand && command <= mlc::kLastPlaylistCommand &&
        (type == kNodeLocalMedia || type == kNodeCategory)) {
        if (type == kNodeLocalMedia) {
            AddToPlaylistByName(chosenName, item);
        } else {
            AddCategoryToPlaylist(chosenName, item);
        }
        return;
    }
    DispatchMenuCommand(command, item, type);
}

// The default branch gets the upload types, the only ones left, since RunContextMenu returns early
// for all others.
void CMediaTreeList::DispatchMenuCommand(UINT command, HTREELISTITEM item, int32_t type) {
    switch (type) {
        case kNodeMyDownloads:
        case kNodeDownload:
            OnDownloadCommand(command, item);
            break;
        case kNodeLocalFiles:
        case kNodeCategory:
        case kNodeSearchLocal:
        case kNodeLocalMedia:
            OnLocalMediaCommand(command, item);
            break;
        case kNodePlaylists:
        case kNodePlaylist:
        case kNodePlaylistEntry:
            OnPlaylistCommand(command, item);
            break;
        case kNodeSong:
            OnMusicCommand(command, item);
            break;
        default:
            OnUploadMenuCommand(command, item);
            break;
    }
}

void CMediaTreeList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Ctrl+A selects the siblings of the selected item, or of the row under the cursor when
    // nothing is selected, and is not passed on to the base class.
    if (key == 'A' && ControlKeyDown()) {
        HTREELISTITEM item = GetSelectedItem();
        if (item == nullptr) {
            CPoint cursor = CursorScreenPoint();
            ScreenToClient(&cursor);
            item = HitTest(cursor);
        }
        if (item != nullptr) {
            SelectSiblings(item);
        }
        return;
    }
    CTreeListCtrl::OnKeyDown(key, repeat, flags);
}

LRESULT CMediaTreeList::OnDropFiles(WPARAM wParam, LPARAM) {
    const auto drop = static_cast<ui::Hdrop>(wParam);
    // Index 0xFFFFFFFF asks for the number of dropped files.
    const uint32_t count = ui::DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (uint32_t i = 0; i < count; ++i) {
        char16_t path[261] = {};
        // Each path is read into a 261-character buffer and added as a media file with the flag
        // TRUE.
        if (ui::DragQueryFileW(drop, i, path, 261) > 0 && path[260] == 0) {
            AddMediaFile(path, TRUE);
        }
    }
    // Releases the drop handle once every name has been read.
    ui::DragFinish(drop);
    return 0;
}

void CMediaTreeList::OnSize(UINT type, int cx, int cy) {
    // Rows are rebuilt before the base class handles the new size.
    BuildVisibleRows();
    CTreeListCtrl::OnSize(type, cx, cy);
}

// Reports the background as erased so the system does not paint over the list.
BOOL CMediaTreeList::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CMediaTreeList::OnSetFocus(CWnd* old) {
    CTreeListCtrl::OnSetFocus(old);
}

void CMediaTreeList::OnHotItemChanged() {
    if (m_PressedButtonItem != nullptr) {
        ResetItemButtons(m_PressedButtonItem);
        m_PressedButtonItem = nullptr;
    }
}

LRESULT CMediaTreeList::OnBtProgressFree(WPARAM wParam, LPARAM) {
    // The engine's progress block lives on the process heap.
    HeapFree(GetProcessHeap(), 0, reinterpret_cast<void*>(wParam));
    return 0;
}

// ---------------------------------------------------------------------------
// Timers and the hover tips.

void CMediaTreeList::OnTimer(fw::UINT_PTR id) {
    switch (id) {
        case mlc::kTimerHoverTip:
            // The hover tip timer fires once: it is killed before the tip shows.
            KillTimer(mlc::kTimerHoverTip);
            ShowHoverTip();
            break;
        case mlc::kTimerHideTips: {
            // Tips close only when the cursor is over neither the tree nor the tip itself, so
            // moving onto a tip keeps it open.
            const CPoint cursor = CursorScreenPoint();
            auto overWindow = [&cursor](CWnd& wnd) {
                if (!wnd.m_hWnd) {
                    return false;
                }
                CRect rect;
                wnd.GetWindowRect(&rect);
                return rect.PtInRect(cursor) != FALSE;
            };
            const bool overTree = IsPointOverTree(cursor);
            if (m_pListTip != nullptr && m_pListTip->m_hWnd && m_pListTip->IsWindowVisible() &&
                !overTree && !overWindow(*m_pListTip)) {
                m_pListTip->HideTip();
            }
            if (m_ErrorTip.m_hWnd && m_ErrorTip.IsWindowVisible() && !overTree &&
                !overWindow(m_ErrorTip)) {
                m_ErrorTip.HideTip();
            }
            break;
        }
        case mlc::kTimerUploadProgress:
            // Upload progress is polled only while the uploading group is expanded.
            if (HTREELISTITEM uploading = GetUploadingItem();
                uploading != nullptr && IsItemExpanded(uploading)) {
                PollUploadProgress();
            }
            break;
        case mlc::kTimerUploadVerify:
            PollUploadVerify();
            break;
        default:
            break;
    }
    // Every timer message is also passed on to the base window procedure.
    Default();
}

// The vertical scrollbar's width is cut from the right: a window 300 wide with a 17-pixel
// scrollbar counts only its first 283 pixels as the tree.
BOOL CMediaTreeList::IsPointOverTree(CPoint screen) {
    CRect rect;
    GetWindowRect(&rect);
    rect.right -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    return rect.PtInRect(screen);
}

void CMediaTreeList::HideTips() {
    // Also cancels a pending hover tip.
    KillTimer(mlc::kTimerHoverTip);
    if (m_pListTip != nullptr && m_pListTip->m_hWnd) {
        m_pListTip->HideTip();
    }
    if (m_ErrorTip.m_hWnd) {
        m_ErrorTip.HideTip();
    }
}

void CMediaTreeList::TrackHoverItem(CPoint point) {
    HTREELISTITEM item = HitTest(point);
    // With no row under the pointer both tips close; m_hTipItem is reset only when the list tip
    // was showing.
    if (item == nullptr) {
        if (m_ErrorTip.m_hWnd) {
            m_ErrorTip.HideTip();
        }
        if (m_pListTip != nullptr && m_pListTip->m_hWnd && m_pListTip->IsWindowVisible()) {
            m_pListTip->HideTip();
            m_hTipItem = nullptr;
        }
        return;
    }
    // Entering a new row hides the tips and restarts the hover delay, so a tip appears only after
    // the pointer rests on one row for kHoverTipDelayMs.
    if (item != m_hTipItem) {
        m_hTipItem = item;
        HideTips();
        SetTimer(mlc::kTimerHoverTip, mlc::kHoverTipDelayMs);
        TrackMouseLeave(this);
    }
}

void CMediaTreeList::ShowHoverTip() {
    // Uses the hot item when the timer fires, which need not equal m_hTipItem.
    HTREELISTITEM item = GetHotItem();
    if (item == nullptr || !IsItemInView(item) || m_pListTip == nullptr || !m_pListTip->m_hWnd) {
        return;
    }
    const tagMediaItemData* data = GetNodeData(item);
    if (data == nullptr || data->record == nullptr) {
        return;
    }
    CRect row;
    GetItemRect(item, &row);
    // The row rectangle in screen coordinates, used for the tip's anchor.
    ClientToScreen(&row);
    const CPoint cursor = CursorScreenPoint();
    switch (data->type) {
        case kNodeUploadingFile:
            // A failed upload shows the error tip instead; other uploading files fall through to
            // the normal tip.
            if (IsUploadFailed(item)) {
                ShowUploadErrorTip(item, cursor);
                return;
            }
            [[fallthrough]];
        case kNodeLocalMedia:
        case kNodePlaylistEntry:
        case kNodeDownload:
        case kNodeSong:
        case kNodeUploadedVideo:
            // Anchored 12 pixels right of the cursor and 4 pixels above the row's bottom edge; the
            // tip waits for its own show timer.
            m_pListTip->SetAnchorPoint(cursor.x + 12, row.bottom - 4);
            m_pListTip->SetTipItem(tagTipItem{data->type, item});
            m_pListTip->StartShowTimer();
            break;
        default:
            break;
    }
}

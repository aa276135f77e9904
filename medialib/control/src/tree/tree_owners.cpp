// What the services and the window kit ask of the media tree window (the
// core's part of the owner interfaces), the engine message thread's id,
// the store loads, the header's columns and the web search link.
#include "mlc/media_tree_list.h"
#include "mlc/reelbox_ctrl.h"
#include "mls/settings/profile_read.h"
#include "mls/settings/setting.h"
#include "mls/treelist/tree_list_info.h"
#include "mlsv/engine/url_encode.h"
#include "platform/shell_execute.h"
#include "platform/ui/controls.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

using namespace plat;

namespace {

// Reads one key from the Hosts section of the control's ini file into a zeroed 260-unit buffer,
// with the fallback passed as the default text, so the result is always terminated.
WString ReadHost(const char16_t* key, const char16_t* fallback) {
    char16_t host[260] = {};
    ReadProfileString(u"Hosts", key, fallback, host, 260, mlc::kIniFile);
    return host;
}

}  // namespace

WString CMediaTreeList::StatisticsHost() {
    return ReadHost(u"StatisticsHost", u"stat.zorbiant.com");
}

WString CMediaTreeList::SearchHost() {
    return ReadHost(u"SearchHost", u"so.zorbiant.com");
}

// The keyword is encoded on a copy, so m_Keyword keeps the raw text the tree searches with; the
// host is read fresh from the ini for each link.
WString CMediaTreeList::BuildSearchUrl() const {
    WString key = m_Keyword;
    UrlEncode(key);
    return u"http://" + SearchHost() + u"/search?key=" + key + u"&acp=936&from=list";
}

void CMediaTreeList::OpenWebSearch() {
    // The UTF-16 link is converted to the ANSI code page before it is handed to the shell's "open"
    // verb.
    ShellExecuteA("open", Utf16ToAnsi(BuildSearchUrl()), "", "", ShowCommand::ShowNormal);
}

// ---------------------------------------------------------------------------
// The engine message thread and the store's loads.

uint32_t CMediaTreeList::GetEngineThreadIdValue() const {
    // An id of 0 means no engine thread, and every caller here treats 0 as the signal to skip.
    return m_pBtThread != nullptr ? m_pBtThread->GetThreadId() : 0;
}

void CMediaTreeList::PostLoad(UINT message, WPARAM wParam, LPARAM lParam) {
    // Load requests are queued on the engine thread and dropped without notice while no such
    // thread exists.
    if (const uint32_t thread = GetEngineThreadIdValue(); thread != 0) {
        ui::PostThreadMessage(thread, message, wParam, lParam);
    }
}

void CMediaTreeList::SendEngineIdToList() {
    // The id is sent once. The flag is set only after a send, so an early call made before the
    // control, its list window or the thread exists returns and can be repeated later.
    if (m_bEngineIdSent || m_pControl == nullptr || !m_pControl->m_hWnd) {
        return;
    }
    const HWND list = m_pControl->GetVendorListWnd();
    const uint32_t thread = GetEngineThreadIdValue();
    if (!list || !ui::IsWindow(list) || thread == 0) {
        return;
    }
    // The id goes as decimal text with its terminating null; for example, thread 4120 is sent as
    // "4120" with a size of 5.
    const std::string digits = std::to_string(thread);
    SendCopyData(list, WM_LIST_ENGINE_ID, digits.c_str(), static_cast<uint32_t>(digits.size() + 1));
    m_bEngineIdSent = TRUE;
}

plat::ui::Hwnd CMediaTreeList::GetTreeWindow() {
    return m_hWnd;
}

void CMediaTreeList::LoadLocalMedia() {
    if (m_pStore != nullptr) {
        m_pStore->LoadLocalMedia();
    }
}

void CMediaTreeList::LoadDownloads() {
    if (m_pStore != nullptr) {
        m_pStore->LoadDownloads();
    }
}

void CMediaTreeList::LoadPlaylists(ui::WParam wParam, ui::LParam lParam) {
    if (m_pStore != nullptr) {
        // The message parameters reach the store only as 0/1 flags; for example, a wParam of 7
        // becomes 1.
        m_pStore->LoadPlaylists(static_cast<int32_t>(wParam != 0 ? 1 : 0),
                                static_cast<int32_t>(lParam != 0 ? 1 : 0));
    }
}

void CMediaTreeList::LoadPlaylist(const WString& name, MediaTreeItem item) {
    if (m_pStore != nullptr) {
        m_pStore->LoadPlaylist(name, item);
    }
}

void CMediaTreeList::PostStatistics(const WString& path) {
    m_PostTask.Post(StatisticsHost().c_str(), path.c_str());
}

std::atomic<uint32_t>& CMediaTreeList::EngineThreadIdSlot(int index) {
    // Any index other than 0 selects slot 1, so -3 and 5 both give slot 1 and the two-slot array
    // is never read out of range.
    return m_EngineThreadIds[index == 0 ? 0 : 1];
}

int32_t CMediaTreeList::GetLocalMediaLoadState() {
    // Reports 0 while no store is attached; otherwise it is an atomic read of the state the
    // store's loads keep.
    return m_pStore != nullptr ? m_pStore->m_nLocalMediaState.load() : 0;
}

int32_t CMediaTreeList::GetPlaylistsLoadState() {
    return m_pStore != nullptr ? m_pStore->m_nPlaylistsState.load() : 0;
}

void CMediaTreeList::PostInfoBarText(const WString& text) {
    ::PostInfoBarText(CString(text.c_str()));
}

void CMediaTreeList::PostScanFinished() {
    if (m_hWnd) {
        // The message is posted rather than sent, so the finish is handled later from the window's
        // queue; nothing happens before the window has a handle.
        PostMessage(WM_MTL_SCAN_FINISHED, 0, 0);
    }
}

WString CMediaTreeList::GetDataFolder() {
    return theSetting.m_strDataFolder;
}

// ---------------------------------------------------------------------------
// The control's services the kit reaches through the list.

void CMediaTreeList::RecalcLayout() {
    if (m_pControl != nullptr) {
        m_pControl->RecalcLayout();
    }
}

void CMediaTreeList::OnClick(const char16_t* text1, const char16_t* text2, int32_t value) {
    if (m_pControl != nullptr) {
        // Null texts become empty strings, so FireOnClick always gets valid pointers.
        m_pControl->FireOnClick(text1 != nullptr ? text1 : u"", text2 != nullptr ? text2 : u"",
                                value);
    }
}

// ---------------------------------------------------------------------------
// Columns.

void CMediaTreeList::SetColumnWidth(int index, int width) {
    CWnd* header = GetHeaderCtrl();
    if (header == nullptr || !header->m_hWnd) {
        return;
    }
    ui::HdItemW item;
    // Only the width is marked valid, so the header item's other attributes stay unchanged.
    item.mask = ui::HDI_WIDTH;
    item.cxy = width;
    ui::SendMessage(header->m_hWnd, ui::HDM_SETITEMW, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item));
}

CRect CMediaTreeList::GetColumnRect(int index) {
    CRect rect(0, 0, 0, 0);
    CWnd* header = GetHeaderCtrl();
    // Before the header exists, the result is an empty rect at the origin.
    if (header == nullptr || !header->m_hWnd) {
        return rect;
    }
    ui::SendMessage(header->m_hWnd, ui::HDM_GETITEMRECT, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
    // The header reports the rect in its own client coordinates; it is mapped through the screen
    // into the tree's client coordinates, the space the rename box and the tests use.
    header->ClientToScreen(&rect);
    ScreenToClient(&rect);
    return rect;
}

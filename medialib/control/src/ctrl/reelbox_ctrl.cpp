/*
 * Implements an OLE control that hosts a media tree list with a tool bar and an info bar stacked
 * beneath it. The host drives it through the dispatch table from BuildDispatch, through
 * WM_COPYDATA commands routed to OnCopyData, and through ordinary window messages. Keyword changes
 * are debounced: each change restarts a timer, and only when it fires does RunKeywordSearch hand
 * the keyword and its pinyin form to the tree list. RecalcLayout and OnSize do nothing until
 * OnCreate has made the child windows, and the tree list shares the control's log.
 */
#include "mlc/reelbox_ctrl.h"

#include <algorithm>
#include <cstring>

#include "mlc/reelbox_ids.h"
#include "mls/settings/profile_read.h"
#include "mls/settings/profile_write.h"
#include "mls/text/pinyin.h"
#include "mlsv/media/media_files.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/framework/fw_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

using namespace plat;

IMPLEMENT_DYNAMIC(CReelboxCtrl, plat::fw::COleControl)

BEGIN_MESSAGE_MAP(CReelboxCtrl, plat::fw::COleControl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
ON_MESSAGE(ui::WM_COPYDATA, &CReelboxCtrl::OnCopyDataMessage)
END_MESSAGE_MAP()

LoginText ParseLoginText(WStringView text) {
    // For "uid=42&level=3" uid is 0, amp is 6 and userId is "42"; amp is the first '&' anywhere,
    // so one placed before "uid=" leaves userId empty.
    LoginText login;
    const size_t uid = text.find(u"uid=");
    const size_t amp = text.find(u'&');
    if (uid != WStringView::npos && amp != WStringView::npos && amp >= uid + 4) {
        login.userId = WString(text.substr(uid + 4, amp - uid - 4));
    }
    if (const size_t level = text.find(u"level="); level != WStringView::npos) {
        // The level is an optional '-' then decimal digits up to the first non-digit; no digits
        // give 0, and clamping while it grows makes "level=99999999999" 2147483647 and the lowest
        // result -2147483647.
        int64_t value = 0;
        size_t i = level + 6;
        const bool negative = i < text.size() && text[i] == u'-';
        if (negative) {
            ++i;
        }
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            value = value * 10 + (text[i] - u'0');
            if (value > INT32_MAX) {
                value = INT32_MAX;
            }
        }
        login.level = static_cast<int32_t>(negative ? -value : value);
    }
    return login;
}

// Wires the parts before any window exists: the tree list gets its control and log, both bars get
// the tree list, and the dispatch table is registered.
CReelboxCtrl::CReelboxCtrl(com::ServerModule* module) : COleControl(Options(module)) {
    m_TreeList.SetControl(this);
    m_TreeList.SetLog(&m_Log);
    m_ToolBar.SetList(&m_TreeList);
    m_InfoBar.SetList(&m_TreeList);
    BuildDispatch();
}

CReelboxCtrl::~CReelboxCtrl() {
    m_Log.Close();
}

com::ControlOptions CReelboxCtrl::Options(com::ServerModule* module) {
    com::ControlOptions options;
    options.clsid = reelbox::kControlClsid;
    options.miscStatus = reelbox::kMiscStatus;
    options.events = {reelbox::kEventsIid};
    options.module = module;
    return options;
}

void CReelboxCtrl::BuildDispatch() {
    using namespace com;
    // Several methods declare more parameters than they read: SetAddMedia uses only its first
    // string and CommonInterface only its first integer.
    dispatch()
        .Property(
            reelbox::kDispKeyword, "Keyword", VT_BSTR,
            [this](const DispatchCall& call) {
                call.ReturnWide(m_Keyword);
                return S_OK;
            },
            [this](const DispatchCall& call) {
                // The setter only stores the text; the callback after it runs OnKeywordChanged for
                // loading and the timer.
                m_Keyword = WString(BstrView(call.Text(0)));
                return S_OK;
            },
            [this] { OnKeywordChanged(); })
        .Method(reelbox::kDispSetPlayerWnd, "SetPlayerWnd", {VT_I4},
                [this](const DispatchCall& call) {
                    SetPlayerWnd(HWND{static_cast<uint32_t>(call.I4(0))});
                    return S_OK;
                })
        .Method(reelbox::kDispSetAddMedia, "SetAddMedia", {VT_BSTR, VT_BSTR, VT_BSTR},
                [this](const DispatchCall& call) {
                    SetAddMedia(WString(BstrView(call.Text(0))));
                    return S_OK;
                })
        .Method(reelbox::kDispSetTessalyWnd, "SetTessalyWnd", {VT_I4},
                [this](const DispatchCall& call) {
                    SetTessalyWnd(HWND{static_cast<uint32_t>(call.I4(0))});
                    return S_OK;
                })
        .Method(reelbox::kDispCommonInterface, "CommonInterface",
                {VT_I4, VT_I4, VT_I4, VT_BSTR, VT_BSTR},
                [this](const DispatchCall& call) {
                    CommonInterface(call.I4(0));
                    return S_OK;
                })
        .Method(reelbox::kDispAboutBox, "AboutBox", {}, [this](const DispatchCall&) {
            AboutBox();
            return S_OK;
        });
}

// ---------------------------------------------------------------------------
// Window.

BOOL CReelboxCtrl::CreateBar(CWnd& bar, const char16_t* name) {
    // Registered once on the first call and shared by both bars, which start with an empty
    // rectangle and get their size from RecalcLayout.
    static const CString barClass = fw::AfxRegisterWndClass(ui::CS_HREDRAW | ui::CS_VREDRAW);
    return bar.Create(barClass, name, ui::WS_CHILD | ui::WS_VISIBLE, CRect(), this, 0);
}

int CReelboxCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (COleControl::OnCreate(cs) == -1) {
        return -1;
    }
    WriteProfileString(u"Common", u"InternalVersion", u"1", mlc::kIniFile);
    CRect client;
    GetClientRect(&client);
    // Any failing child creation returns -1, which fails the control's own creation.
    if (!m_TreeList.Create(u"OrvReelbox", ui::WS_CHILD | ui::WS_VISIBLE, client, this, 0)) {
        return -1;
    }
    if (!CreateBar(m_ToolBar, u"List ToolBar") || !CreateBar(m_InfoBar, u"List InfoBar")) {
        return -1;
    }
    theInfoBar = &m_InfoBar;
    // The log file is opened in the store's data folder only when the tree list has a store;
    // logging is switched on only when Debug/EnableLog in the ini file is nonzero.
    if (CMediaLibraryStore* store = m_TreeList.GetStore(); store != nullptr) {
        const WString path = store->m_strDataFolder + u"\\orv_reelbox_log.txt";
        m_Log.Open(path.c_str());
    }
    m_Log.Enable(ReadProfileInt(u"Debug", u"EnableLog", 0, mlc::kIniFile) != 0 ? 1 : 0);
    return 0;
}

void CReelboxCtrl::OnDestroy() {
    m_Log.Close();
    COleControl::OnDestroy();
    // Only this control's bar is forgotten: another control may own it now.
    if (theInfoBar == &m_InfoBar) {
        theInfoBar = nullptr;
    }
}

void CReelboxCtrl::RecalcLayout() {
    // Layout waits until all three child windows exist; before that, calls do nothing.
    if (!m_TreeList.m_hWnd || !m_ToolBar.m_hWnd || !m_InfoBar.m_hWnd) {
        return;
    }
    CRect r;
    GetClientRect(&r);
    // Children stack from the bottom: tool bar, info bar above it, the list takes the rest. With a
    // 400-pixel client, a 24-pixel bar and both shown, the list is 352 high, the info bar sits at
    // 352 and the tool bar at 376.
    const int bar = reelbox::kBarHeight;
    const bool info = m_InfoBar.IsInfoShown() != FALSE;
    if (m_bToolBarShown) {
        m_TreeList.MoveWindow(r.left, r.top, r.Width(), r.Height() - (info ? 2 * bar : bar));
        if (info) {
            m_InfoBar.MoveWindow(r.left, r.bottom - 2 * bar, r.Width(), bar);
            m_InfoBar.ShowWindow(static_cast<int>(ui::SW_SHOW));
        } else {
            m_InfoBar.ShowWindow(static_cast<int>(ui::SW_HIDE));
        }
        m_ToolBar.MoveWindow(r.left, r.bottom - bar, r.Width(), bar);
        m_ToolBar.ShowWindow(static_cast<int>(ui::SW_SHOW));
        m_ToolBar.Invalidate(TRUE);
        m_ToolBar.UpdateWindow();
    } else {
        // Without the tool bar the info bar drops into the bottom slot.
        m_ToolBar.ShowWindow(static_cast<int>(ui::SW_HIDE));
        m_TreeList.MoveWindow(r.left, r.top, r.Width(), r.Height() - (info ? bar : 0));
        if (info) {
            m_InfoBar.MoveWindow(r.left, r.bottom - bar, r.Width(), bar);
            m_InfoBar.ShowWindow(static_cast<int>(ui::SW_SHOW));
            m_InfoBar.Invalidate(TRUE);
            m_InfoBar.UpdateWindow();
        } else {
            m_InfoBar.ShowWindow(static_cast<int>(ui::SW_HIDE));
        }
    }
}

void CReelboxCtrl::ShowToolBar(BOOL show) {
    // Both sides are normalised to bool, so any nonzero value counts as shown, and layout reruns
    // only on a real change.
    if ((show != FALSE) != (m_bToolBarShown != FALSE)) {
        m_bToolBarShown = show != FALSE;
        RecalcLayout();
    }
}

void CReelboxCtrl::OnSize(UINT type, int cx, int cy) {
    Default();
    (void)type;
    CWnd* header = m_TreeList.m_hWnd ? m_TreeList.GetHeaderCtrl() : nullptr;
    if (header == nullptr || !header->m_hWnd) {
        return;
    }
    if (cx > 0) {
        // The list first fills the whole client without repainting; the RecalcLayout at the end
        // then takes back the bar space.
        m_TreeList.MoveWindow(0, 0, cx, cy, FALSE);
        CRect outer;
        CRect inner;
        m_TreeList.GetWindowRect(&outer);
        m_TreeList.GetClientRect(&inner);
        const int scroll = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
        // A vertical scroll bar is assumed when the client area is narrower than the window by at
        // least the scroll bar's width minus one.
        const bool scrollBar = outer.Width() + 1 >= inner.Width() + scroll;
        const int width = cx - (scrollBar ? scroll : 0);
        // Column 0 gets all but the margin, at least 205 pixels, and column 1 the rest less one
        // pixel, never below 0; with width 300 and a 120 margin, w0 is 205 and w1 94.
        const int w0 = std::max(width - mlc::kNameColumnMargin, 205);
        const int w1 = std::max(width - w0 - 1, 0);
        m_TreeList.SetColumnWidth(1, w1);
        m_TreeList.SetColumnWidth(0, w0);
    }
    RecalcLayout();
}

BOOL CReelboxCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (m_TreeList.m_hWnd) {
        // Re-posted with the delta in wParam's high word and the flags in its low word, and the
        // point as y high, x low; the 16-bit casts keep negative coordinates in two's-complement
        // form.
        m_TreeList.PostMessage(ui::WM_MOUSEWHEEL,
                               static_cast<WPARAM>((static_cast<uint16_t>(delta) << 16) | flags),
                               static_cast<LPARAM>((static_cast<uint16_t>(point.y) << 16) |
                                                   static_cast<uint16_t>(point.x)));
    }
    return static_cast<BOOL>(Default());
}

BOOL CReelboxCtrl::PreTranslateMessage(plat::fw::MSG* msg) {
    // The tree list sees each message first; if it handles it, the base class never does.
    if (m_TreeList.m_hWnd && m_TreeList.PreTranslateMessage(msg)) {
        return TRUE;
    }
    return COleControl::PreTranslateMessage(msg);
}

void CReelboxCtrl::OnDraw(ui::Dc&, const ui::Rect&) {
    // The child windows cover the client area.
}

HResult CReelboxCtrl::DoVerb(int32_t verb, const ui::Msg* message, com::IOleClientSite* site,
                             ui::Hwnd parent, const ui::Rect* position) {
    if (verb == com::OLEIVERB_PROPERTIES) {
        fw::CDialog page(reelbox::kIddPropPage, this);
        page.DoModal();
        return S_OK;
    }
    return COleControl::DoVerb(verb, message, site, parent, position);
}

// ---------------------------------------------------------------------------
// Dispatch members.

void CReelboxCtrl::OnKeywordChanged() {
    // Every change to a nonempty keyword posts fresh loads of downloads, local media and
    // playlists, before the timer fires.
    if (!m_Keyword.empty()) {
        m_TreeList.PostLoad(TM_LOAD_DOWNLOADS);
        m_TreeList.PostLoad(TM_LOAD_LOCALMEDIA);
        m_TreeList.PostLoad(TM_LOAD_PLAYLISTS, 0, 1);
    }
    // Restarting the timer on each change means the search runs only after kKeywordDelayMs with no
    // newer change; without a window no search is scheduled.
    if (m_hWnd) {
        KillTimer(reelbox::kKeywordTimer);
    }
    if (m_Keyword.size() > reelbox::kMaxKeywordChars) {
        m_Keyword.clear();  // the tree keeps its current search
    } else if (m_hWnd) {
        SetTimer(reelbox::kKeywordTimer, reelbox::kKeywordDelayMs);
    }
    // The modified flag is set on every change, including a keyword cleared for being too long.
    SetModifiedFlag();
}

void CReelboxCtrl::SetKeyword(const WString& keyword) {
    m_Keyword = keyword;
    OnKeywordChanged();
}

void CReelboxCtrl::OnTimer(fw::UINT_PTR id) {
    if (id == reelbox::kKeywordTimer) {
        // Killed first, so each restart yields at most one search.
        KillTimer(reelbox::kKeywordTimer);
        RunKeywordSearch();
        return;
    }
    Default();
}

void CReelboxCtrl::RunKeywordSearch() {
    // A keyword equal to the tree list's current one is skipped, so the same search is not rerun.
    if (m_Keyword == m_TreeList.m_Keyword) {
        return;
    }
    m_TreeList.m_Keyword = m_Keyword;
    m_TreeList.m_KeywordPinYin = ToPinYin(m_Keyword);
    m_TreeList.Search();
}

void CReelboxCtrl::SetPlayerWnd(HWND player) {
    m_TreeList.SetPlayerWnd(player);
}

void CReelboxCtrl::SetAddMedia(const WString& url) {
    if (url.size() > reelbox::kMaxAddMediaChars) {
        return;
    }
    // ".torrent" is looked for anywhere in a lowercased copy, so any letter case is rejected; the
    // unchanged url is what gets added.
    WString lower = url;
    ToLowerPath(lower);
    if (lower.find(u".torrent") != WString::npos) {
        return;
    }
    m_TreeList.AddMediaFile(url, FALSE);
}

void CReelboxCtrl::SetTessalyWnd(HWND list) {
    // The handle is stored before the tree list is asked to send its engine id.
    m_hVendorListWnd = list;
    m_TreeList.SendEngineIdToList();
}

void CReelboxCtrl::CommonInterface(int32_t id) {
    // Only id 1 acts: it expands the uploads item when it exists and is collapsed, then opens the
    // upload dialog either way.
    if (id != 1) {
        return;
    }
    if (HTREELISTITEM uploads = m_TreeList.GetMyUploadsItem();
        uploads != nullptr && !m_TreeList.IsItemExpanded(uploads)) {
        m_TreeList.Expand(uploads, TRUE);
    }
    m_TreeList.ShowUploadDialog();
}

void CReelboxCtrl::AboutBox() {
    fw::CDialog about(reelbox::kIddAboutBox, this);
    about.DoModal();
}

void CReelboxCtrl::FireOnClick(const WString& name, const WString& url, int32_t mediaType) {
    const com::ComVariant args[] = {com::ComVariant::Wide(name), com::ComVariant::Wide(url),
                                    com::ComVariant::I4(mediaType)};
    FireEvent(reelbox::kEventOnClick, com::Args(args));
}

void CReelboxCtrl::FireMLEvent(int32_t type, int32_t param1, int32_t param2, const WString& param3,
                               const WString& param4) {
    const com::ComVariant args[] = {com::ComVariant::I4(type), com::ComVariant::I4(param1),
                                    com::ComVariant::I4(param2), com::ComVariant::Wide(param3),
                                    com::ComVariant::Wide(param4)};
    FireEvent(reelbox::kEventMLEvent, com::Args(args));
}

// ---------------------------------------------------------------------------
// The host's data-copy commands.

LRESULT CReelboxCtrl::OnCopyDataMessage(WPARAM, LPARAM lParam) {
    // A null lParam is skipped; otherwise the copy's data field is the command code, passed with
    // the byte pointer and size. Default runs in both cases.
    if (const auto* copy = reinterpret_cast<const ui::CopyData*>(lParam); copy != nullptr) {
        OnCopyData(static_cast<uint32_t>(copy->data), copy->bytes, copy->size);
    }
    return Default();
}

void CReelboxCtrl::OnCopyData(uint32_t code, const void* data, uint32_t size) {
    switch (code) {
        case WM_LIST_PLAY_NEXT:
            m_Log.Write(u"[PLAY_NEXT] 收到WM_LIST_PLAY_NEXT消息。\n");
            m_TreeList.OnPlayNext();
            break;
        case WM_LIST_RESET_CURRENT:
            // Any current download is stopped before the current play item is cleared.
            if (m_TreeList.HasCurrentDownload()) {
                m_TreeList.StopCurrentDownload();
            }
            m_TreeList.SetCurrentPlayItem(nullptr, nullptr);
            break;
        case WM_LIST_LAYOUT_COLUMNS:
            if (m_TreeList.m_hWnd) {
                CRect client;
                GetClientRect(&client);
                // Unlike OnSize, this always leaves room for a scroll bar: a fixed status column,
                // then the name column as client width less scroll bar and margin.
                m_TreeList.SetColumnWidth(1, mlc::kStatusColumnWidth);
                m_TreeList.SetColumnWidth(0, client.Width() -
                                                 ui::GetSystemMetrics(ui::SM_CXVSCROLL) -
                                                 mlc::kNameColumnMargin);
            }
            break;
        case WM_LIST_LOGIN: {
            LoginText login;
            // The payload is UTF-16: size / 2 characters are copied, so 15 bytes give 7
            // characters; with no data or under 2 bytes, OnLogin still runs with a
            // default-constructed LoginText.
            if (data != nullptr && size >= 2) {
                WString text(size / 2, u'\0');
                std::memcpy(text.data(), data, text.size() * 2);
                login = ParseLoginText(text);
            }
            m_TreeList.OnLogin(login.userId, login.level);
            break;
        }
        default:
            break;
    }
}

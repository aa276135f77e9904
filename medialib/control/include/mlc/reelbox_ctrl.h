// CReelboxCtrl: the control the player package embeds. Its client area
// holds the media tree window, the playlist tool bar and the info bar; the
// host's dispatch calls and data-copy messages reach it and it forwards
// them to the tree window, which does the media library's work.
#pragma once

#include "mlc/media_tree_list.h"
#include "mls/io/log_file.h"
#include "mls/treelist/tree_list_info.h"
#include "mls/treelist/tree_list_panel.h"
#include "platform/com/server.h"
#include "platform/framework/fw_ole_control.h"

namespace reelbox {
// The control's timer of the delayed keyword search.
inline constexpr UINT kKeywordTimer = 256;
inline constexpr UINT kKeywordDelayMs = 500;
inline constexpr size_t kMaxKeywordChars = 260;
inline constexpr size_t kMaxAddMediaChars = 512;
inline constexpr int kBarHeight = 20;
}  // namespace reelbox

// The user id and level of a WM_LIST_LOGIN text "uid=...&level=...".
struct LoginText {
    plat::WString userId;
    int32_t level = 0;
};
LoginText ParseLoginText(plat::WStringView text);

class CReelboxCtrl : public plat::fw::COleControl {
    DECLARE_DYNAMIC(CReelboxCtrl)

public:
    // `module` counts the control as one of its live objects.
    explicit CReelboxCtrl(plat::com::ServerModule* module);
    ~CReelboxCtrl() override;

    // Places the tree, the info bar and the tool bar (nothing until all
    // three have windows).
    void RecalcLayout();
    void ShowToolBar(BOOL show);
    // Fires OnClick (name, address, media type).
    void FireOnClick(const plat::WString& name, const plat::WString& url, int32_t mediaType);
    // Fires MLEvent.
    void FireMLEvent(int32_t type, int32_t param1, int32_t param2, const plat::WString& param3,
                     const plat::WString& param4);
    HWND GetVendorListWnd() const { return m_hVendorListWnd; }
    CMediaTreeList& GetTree() { return m_TreeList; }
    CTreeListInfo& GetInfoBar() { return m_InfoBar; }
    CTreeListPanel& GetToolBar() { return m_ToolBar; }
    CLogFile& GetLog() { return m_Log; }

    // The dispatch members (also the host stand-in's and tests' entry).
    const plat::WString& GetKeyword() const { return m_Keyword; }
    void SetKeyword(const plat::WString& keyword);
    void SetPlayerWnd(HWND player);
    void SetAddMedia(const plat::WString& url);
    void SetTessalyWnd(HWND list);
    void CommonInterface(int32_t id);
    void AboutBox();

    // The host's data-copy command (code, bytes).
    void OnCopyData(uint32_t code, const void* data, uint32_t size);

    BOOL PreTranslateMessage(plat::fw::MSG* msg) override;
    // The "Properties" verb opens the property page; the others are the
    // control base's.
    plat::HResult DoVerb(int32_t verb, const plat::ui::Msg* message,
                         plat::com::IOleClientSite* site, plat::ui::Hwnd parent,
                         const plat::ui::Rect* position) override;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(plat::fw::UINT_PTR id);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    LRESULT OnCopyDataMessage(WPARAM wParam, LPARAM lParam);
    void OnDraw(plat::ui::Dc& dc, const plat::ui::Rect& bounds) override;

    DECLARE_MESSAGE_MAP()

private:
    static plat::com::ControlOptions Options(plat::com::ServerModule* module);
    void BuildDispatch();
    void OnKeywordChanged();
    void RunKeywordSearch();
    // Creates a bar: a visible child with its own class (redraw on size,
    // no cursor, brush or icon).
    BOOL CreateBar(CWnd& bar, const char16_t* name);

    HWND m_hVendorListWnd{};
    CMediaTreeList m_TreeList;
    CTreeListPanel m_ToolBar;
    CTreeListInfo m_InfoBar;
    CLogFile m_Log;
    BOOL m_bToolBarShown = FALSE;
    plat::WString m_Keyword;
};

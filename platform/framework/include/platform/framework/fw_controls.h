// The standard controls as framework windows: `CButton`, `CEdit`,
// `CStatic` and `CHeaderCtrl` wrap the window system's "Button", "Edit",
// "Static" and "SysHeader32" (platform/ui/controls.h). Each Create makes the
// control as a child of its parent; the members send the control's messages.
// Owner-drawn buttons and header items call the virtual DrawItem when the
// parent reflects WM_DRAWITEM (ON_WM_DRAWITEM_REFLECT is in their maps).
#pragma once

#include "platform/framework/fw_window.h"
#include "platform/ui/controls.h"

namespace plat::fw {

using HDITEM = ui::HdItemW;
using HDITEMW = ui::HdItemW;
using HDHITTESTINFO = ui::HdHitTestInfo;
using HDLAYOUT = ui::HdLayout;
using NMHEADER = ui::NmHeaderW;
using NMHEADERW = ui::NmHeaderW;
using HICON = uintptr_t;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // Owner-drawn buttons draw here (the default draws nothing).
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

    DECLARE_MESSAGE_MAP()
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLimitText(UINT max);
    void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    void Cut();
    void Copy();
    void Paste();
    void Clear();
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetItemCount() const;
    int InsertItem(int pos, HDITEM* item);
    BOOL DeleteItem(int pos);
    BOOL GetItem(int pos, HDITEM* item) const;
    BOOL SetItem(int pos, HDITEM* item);
    BOOL GetItemRect(int index, LPRECT rect) const;
    BOOL Layout(HDLAYOUT* layout);
    int HitTest(HDHITTESTINFO* info);
    int SetHotDivider(CPoint point);
    int SetHotDivider(int index);
    uintptr_t SetImageList(uintptr_t imageList);
    uintptr_t GetImageList() const;
    BOOL GetOrderArray(int* array, int count) const;
    BOOL SetOrderArray(int count, int* array);
    int OrderToIndex(int order) const;
    // Owner-drawn items draw here (the default draws nothing).
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

    DECLARE_MESSAGE_MAP()
};

}  // namespace plat::fw

// Control notifications in a parent's map: void fn().
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(::plat::ui::BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(::plat::ui::BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(::plat::ui::BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(::plat::ui::EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(::plat::ui::EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(::plat::ui::EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(::plat::ui::EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(::plat::ui::EN_MAXTEXT, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(::plat::ui::STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(::plat::ui::STN_DBLCLK, id, fn)
// UINT OnGetDlgCode().
#define ON_WM_GETDLGCODE() VXT_FW_VALUE(::plat::ui::WM_GETDLGCODE, self->OnGetDlgCode())
// void OnDropFiles(HDROP).
#define ON_WM_DROPFILES() \
    VXT_FW_VOID(::plat::ui::WM_DROPFILES, self->OnDropFiles(static_cast<::plat::ui::Hdrop>(wParam)))

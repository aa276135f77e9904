/*
 * An edit box for renaming in place, drawn in the skin's normal font. Enter and losing focus both
 * post WM_RENAME_END to the parent, and Escape posts WM_RENAME_CANCEL. Each post carries m_nCookie
 * as wParam.
 */
#include "mls/treelist/rename_edit.h"

#include "kit_skin.h"

using namespace plat::fw;
namespace ui = plat::ui;

BEGIN_MESSAGE_MAP(CReNameEdit, CEdit)
ON_WM_CREATE()
ON_CONTROL_REFLECT(ui::EN_KILLFOCUS, &CReNameEdit::OnKillFocus)
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CReNameEdit::CReNameEdit() = default;
CReNameEdit::~CReNameEdit() = default;

int CReNameEdit::OnCreate(LPCREATESTRUCT cs) {
    if (CEdit::OnCreate(cs) == -1) {
        return -1;
    }
    // Adds the window-edge style, and SWP_FRAMECHANGED makes the frame redraw with it at once.
    ModifyStyleEx(0, ui::WS_EX_WINDOWEDGE, ui::SWP_FRAMECHANGED);
    SetFont(KitNormalFont(), TRUE);
    return 0;
}

BOOL CReNameEdit::PreTranslateMessage(MSG* msg) {
    if (msg->message == ui::WM_KEYDOWN) {
        if (msg->wParam == ui::VK_RETURN) {
            GetParent()->PostMessage(WM_RENAME_END, static_cast<WPARAM>(m_nCookie), 0);
            // Returning TRUE stops Enter and Escape from reaching the edit control itself.
            return TRUE;
        }
        if (msg->wParam == ui::VK_ESCAPE) {
            GetParent()->PostMessage(WM_RENAME_CANCEL, static_cast<WPARAM>(m_nCookie), 0);
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(msg);
}

void CReNameEdit::OnKillFocus() {
    if (CWnd* parent = GetParent()) {
        parent->PostMessage(WM_RENAME_END, static_cast<WPARAM>(m_nCookie), 0);
    }
}

void CReNameEdit::OnCaptureChanged(CWnd* wnd) {
    CEdit::OnCaptureChanged(wnd);
}

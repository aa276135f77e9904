// CReNameEdit: the edit box the media tree lays over a row to rename a
// playlist or a category. It only reports how the editing ended, posting
// to its parent WM_RENAME_END (Enter, or the box lost the focus) or
// WM_RENAME_CANCEL (Escape), wParam the cookie, lParam 0. A cancel or a
// commit is usually followed by a second commit when the owner hides the
// box; the owner decides from its own state whether a commit applies.
#pragma once

#include <cstdint>

#include "mlr/tree_messages.h"
#include "platform/framework/fw_controls.h"

inline constexpr uint32_t WM_RENAME_END = WM_MTL_RENAME_COMMIT;
inline constexpr uint32_t WM_RENAME_CANCEL = WM_MTL_RENAME_CANCEL;

class CReNameEdit : public plat::fw::CEdit {
public:
    CReNameEdit();
    ~CReNameEdit() override;

    // The owner's: the item being renamed (the edit never touches it) and
    // the cookie posted as wParam.
    void* m_pItem = nullptr;
    int m_nCookie = 0;

    plat::fw::BOOL PreTranslateMessage(plat::fw::MSG* msg) override;

protected:
    int OnCreate(plat::fw::LPCREATESTRUCT cs);
    void OnKillFocus();
    void OnCaptureChanged(plat::fw::CWnd* wnd);

    DECLARE_MESSAGE_MAP()
};

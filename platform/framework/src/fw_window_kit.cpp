// CWnd's members for the window kit's controls and modal UI.
#include "platform/framework/fw_window.h"

namespace plat::fw {

void CWnd::OnDropFiles(ui::Hdrop) {
    Default();
}

// The previous procedure's result is narrowed to UINT.
UINT CWnd::OnGetDlgCode() {
    return static_cast<UINT>(Default());
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    ui::MessageBoxOptions options;
    // The owner is the window's root ancestor when one exists, otherwise the window itself, which
    // may be a null handle.
    const HWND top = m_hWnd ? ui::GetAncestor(m_hWnd, ui::GA_ROOT) : HWND{};
    options.owner = top ? top : m_hWnd;
    // A null text becomes an empty string; a null caption is passed as an empty std::string.
    options.text = Utf16ToUtf8(text != nullptr ? text : u"");
    options.caption = caption != nullptr ? Utf16ToUtf8(caption) : std::string();
    options.type = type;
    return ui::MessageBox(options);
}

}  // namespace plat::fw

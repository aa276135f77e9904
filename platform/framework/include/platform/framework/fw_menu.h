// `CMenu`: a menu handle as an object (platform/ui/menu.h). The object
// destroys the menu it holds when it goes, unless Detach took it back;
// sub-menus handed out by GetSubMenu belong to the menu and live as long as
// the object.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/fw_string.h"
#include "platform/framework/fw_window.h"
#include "platform/ui/menu.h"

namespace plat::fw {

using HMENU = ui::Hmenu;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)

public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = 0;

    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    int GetMenuString(UINT item, LPWSTR text, int max, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    CMenu* GetSubMenu(int position);
    // With TPM_RETURNCMD the chosen command (0 when dismissed); otherwise
    // non-zero when a command was chosen and sent to `wnd` as WM_COMMAND.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect = nullptr);

private:
    std::vector<std::unique_ptr<CMenu>> subMenus_;
};

}  // namespace plat::fw

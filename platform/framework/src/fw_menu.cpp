// CMenu over the window system's menus.
#include "platform/framework/fw_menu.h"

#include <utility>

namespace plat::fw {

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() {
    // Sub-menu wrappers are detached before the handle is destroyed, so they never destroy handles
    // that belong to this menu.
    for (auto& sub : subMenus_) {
        sub->Detach();  // they belong to this menu
    }
    DestroyMenu();
}

// Refuses when a menu is already held, so an existing handle is never overwritten.
BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu != 0) {
        return FALSE;
    }
    m_hMenu = ui::CreatePopupMenu();
    return m_hMenu != 0;
}

BOOL CMenu::CreateMenu() {
    if (m_hMenu != 0) {
        return FALSE;
    }
    m_hMenu = ui::CreateMenu();
    return m_hMenu != 0;
}

BOOL CMenu::DestroyMenu() {
    // The wrappers from GetSubMenu are released even when no menu is held, and any pointer
    // GetSubMenu returned is invalid afterwards.
    for (auto& sub : subMenus_) {
        sub->Detach();
    }
    subMenus_.clear();
    if (m_hMenu == 0) {
        return FALSE;
    }
    const bool ok = ui::DestroyMenu(m_hMenu);
    m_hMenu = 0;
    return ok;
}

BOOL CMenu::Attach(HMENU menu) {
    // Takes only a handle the window system recognizes as a menu, and only when none is held.
    if (m_hMenu != 0 || !ui::IsMenu(menu)) {
        return FALSE;
    }
    m_hMenu = menu;
    return TRUE;
}

// Gives up the handle without destroying it, and the wrappers in subMenus_ are kept.
HMENU CMenu::Detach() {
    return std::exchange(m_hMenu, HMENU{0});
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    return ui::AppendMenuW(m_hMenu, flags, idOrPopup,
                           text != nullptr ? WStringView(text) : WStringView());
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    // Unlike AppendMenu, this converts the text to UTF-8, and a null text becomes an empty item
    // text.
    return ui::InsertMenu(m_hMenu, position, flags, idOrPopup,
                          Utf16ToUtf8(text != nullptr ? text : u""));
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    return ui::RemoveMenu(m_hMenu, position, flags);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ui::DeleteMenu(m_hMenu, position, flags);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    return ui::CheckMenuItem(m_hMenu, item, check);
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    return ui::EnableMenuItem(m_hMenu, item, enable);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ui::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // The first call, with no buffer, gives the length; the second fills a buffer one unit larger
    // for the terminator. A length of 5 uses 6 units, and the string is then cut to the count
    // copied.
    const int length = ui::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    WString buffer(static_cast<size_t>(length) + 1, u'\0');
    const int copied = ui::GetMenuStringW(m_hMenu, item, buffer.data(), length + 1, flags);
    buffer.resize(static_cast<size_t>(copied));
    text = CString(buffer.c_str());
    return copied;
}

int CMenu::GetMenuString(UINT item, LPWSTR text, int max, UINT flags) const {
    return ui::GetMenuStringW(m_hMenu, item, text, max, flags);
}

int CMenu::GetMenuItemCount() const {
    return ui::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int position) const {
    return ui::GetMenuItemID(m_hMenu, position);
}

// Wrappers are cached by handle, so asking twice for the same sub-menu returns the same pointer.
// This menu owns them until DestroyMenu or destruction.
CMenu* CMenu::GetSubMenu(int position) {
    const HMENU sub = ui::GetSubMenu(m_hMenu, position);
    if (sub == 0) {
        return nullptr;
    }
    for (auto& known : subMenus_) {
        if (known->m_hMenu == sub) {
            return known.get();
        }
    }
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = sub;
    subMenus_.push_back(std::move(wrapper));
    return subMenus_.back().get();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT rect) {
    const intptr_t result = ui::TrackPopupMenu(m_hMenu, flags, x, y,
                                               wnd != nullptr ? wnd->GetSafeHwnd() : HWND{}, rect);
    // The window system's result is narrowed to BOOL.
    return static_cast<BOOL>(result);
}

}  // namespace plat::fw

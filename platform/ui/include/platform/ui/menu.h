// Menus: pop-up menus made of items (commands, separators, sub-menus, with
// check and gray states) and TrackPopupMenu, which shows one as a top-most
// pop-up window (class "#32768") kept inside the work area and runs its
// modal loop: the hot item follows the pointer and the arrow keys, a
// sub-menu opens on its item, Return or a click chooses, Escape or a click
// outside the menus dismisses. While it runs the menu is a prompt
// (automation.h) whose buttons are its commands, with 0 (dismiss) the
// default.
//
// Menu handles are checked: a destroyed or unknown handle fails cleanly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/ui/types.h"

namespace plat::ui {

using Hmenu = uintptr_t;  // 0: no menu

inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;

inline constexpr uint32_t TPM_LEFTBUTTON = 0x0000;
inline constexpr uint32_t TPM_LEFTALIGN = 0x0000;
inline constexpr uint32_t TPM_TOPALIGN = 0x0000;
inline constexpr uint32_t TPM_RIGHTBUTTON = 0x0002;
inline constexpr uint32_t TPM_CENTERALIGN = 0x0004;
inline constexpr uint32_t TPM_RIGHTALIGN = 0x0008;
inline constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
inline constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
inline constexpr uint32_t TPM_NONOTIFY = 0x0080;
inline constexpr uint32_t TPM_RETURNCMD = 0x0100;

// Sent to the owner before a (sub-)menu shows: wParam the menu, lParam its
// position in the parent menu (0 for the top one).
inline constexpr MessageId WM_INITMENUPOPUP = 0x0117;

inline constexpr const char* kMenuClass = "#32768";

Hmenu CreatePopupMenu();
Hmenu CreateMenu();
// Destroys the menu and its sub-menus. False for a bad handle.
bool DestroyMenu(Hmenu menu);
bool IsMenu(Hmenu menu);

// Appends an item: with MF_POPUP `idOrPopup` is a sub-menu handle (it then
// belongs to this menu), else the command id; MF_SEPARATOR ignores the text.
bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t idOrPopup, std::string_view text);
bool AppendMenuW(Hmenu menu, uint32_t flags, uintptr_t idOrPopup, WStringView text);
bool InsertMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t idOrPopup,
                std::string_view text);
// Removes an item; DeleteMenu also destroys its sub-menu.
bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags);
bool DeleteMenu(Hmenu menu, uint32_t item, uint32_t flags);

// Items are found by command (searching sub-menus) or by position.
// Returns the previous MF_CHECKED / MF_UNCHECKED, or 0xFFFFFFFF.
uint32_t CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
// Returns the previous MF_GRAYED / MF_DISABLED bits, or 0xFFFFFFFF.
uint32_t EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags);
// The item's flags (MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR), or 0xFFFFFFFF.
uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags);
// Copies the item's text (at most max-1 units and a terminator); returns the
// units copied, or the text's length when `buffer` is null; 0 when absent.
int GetMenuStringW(Hmenu menu, uint32_t item, char16_t* buffer, int max, uint32_t flags);
std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags);
int GetMenuItemCount(Hmenu menu);  // -1 for a bad handle
// The command id at a position; 0xFFFFFFFF for a sub-menu or nothing.
uint32_t GetMenuItemID(Hmenu menu, int position);
Hmenu GetSubMenu(Hmenu menu, int position);

// Shows the menu at a screen point and runs its loop. With TPM_RETURNCMD the
// chosen command, or 0 when dismissed; otherwise WM_COMMAND(id) is posted to
// the owner and the answer is non-zero when a command was chosen.
intptr_t TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner,
                        const Rect* reserved = nullptr);

}  // namespace plat::ui

// Menus and their items.
#include <map>
#include <mutex>

#include "menu_store.h"
#include "platform/text_cut.h"

namespace plat::ui {

using detail::MenuItem;

namespace {

struct Menu {
    std::vector<MenuItem> items;
};

struct Store {
    std::mutex mutex;
    std::map<Hmenu, Menu> menus;
    // Handles start at 0x2000 and grow by 4; a destroyed handle is never handed out again.
    Hmenu next = 0x2000;
};

Store& Menus() {
    // Allocated once and never freed, so the store outlives static destruction.
    static auto* store = new Store;
    return *store;
}

Menu* FindLocked(Hmenu menu) {
    auto it = Menus().menus.find(menu);
    return it == Menus().menus.end() ? nullptr : &it->second;
}

// The item named by command (searching sub-menus) or position.
MenuItem* ItemLocked(Hmenu menu, uint32_t item, uint32_t flags, Menu** owner = nullptr,
                     size_t* index = nullptr, int depth = 0) {
    // Recursion stops past depth 32, which bounds the search when popups refer back to an ancestor
    // menu.
    Menu* m = FindLocked(menu);
    if (m == nullptr || depth > 32) {
        return nullptr;
    }
    // A position lookup only looks in this menu, never in sub-menus. When owner is given, index
    // must be given too.
    if ((flags & MF_BYPOSITION) != 0) {
        if (item >= m->items.size()) {
            return nullptr;
        }
        if (owner != nullptr) {
            *owner = m;
            *index = item;
        }
        return &m->items[item];
    }
    // A command lookup searches depth first. A popup's sub-menu is searched before the later items
    // at this level, and the first match wins. Popup and separator items never match by id. owner
    // receives the sub-menu that actually holds the item.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if ((it.flags & MF_POPUP) != 0) {
            if (MenuItem* found = ItemLocked(it.popup, item, flags, owner, index, depth + 1)) {
                return found;
            }
        } else if ((it.flags & MF_SEPARATOR) == 0 && it.id == item) {
            if (owner != nullptr) {
                *owner = m;
                *index = i;
            }
            return &it;
        }
    }
    return nullptr;
}

void DestroyLocked(Hmenu menu, int depth) {
    auto it = Menus().menus.find(menu);
    if (it == Menus().menus.end() || depth > 32) {
        return;
    }
    // The items are moved out before the map entry is erased, so the recursive erasures below do
    // not touch storage in the map. A sub-menu reached twice is destroyed once; the second lookup
    // finds nothing.
    const std::vector<MenuItem> items = std::move(it->second.items);
    Menus().menus.erase(it);
    for (const MenuItem& item : items) {
        if ((item.flags & MF_POPUP) != 0) {
            DestroyLocked(item.popup, depth + 1);
        }
    }
}

// Only the grayed, disabled, checked, popup and separator flags are kept. A popup item needs an
// existing menu handle, and separators get no text. The caller must hold the menu mutex.
std::optional<MenuItem> MakeItem(uint32_t flags, uintptr_t idOrPopup, WStringView text) {
    MenuItem item;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if ((flags & MF_POPUP) != 0) {
        if (FindLocked(idOrPopup) == nullptr) {
            return std::nullopt;
        }
        item.popup = idOrPopup;
    } else {
        item.id = idOrPopup;
    }
    if ((flags & MF_SEPARATOR) == 0) {
        item.text = WString(text);
    }
    return item;
}

}  // namespace

namespace detail {

// A copy is returned, so the caller can use it after the mutex is released.
std::optional<std::vector<MenuItem>> MenuItems(Hmenu menu) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const Menu* m = FindLocked(menu);
    if (m == nullptr) {
        return std::nullopt;
    }
    return m->items;
}

}  // namespace detail

Hmenu CreatePopupMenu() {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const Hmenu handle = Menus().next;
    Menus().next += 4;
    Menus().menus.emplace(handle, Menu{});
    return handle;
}

Hmenu CreateMenu() {
    return CreatePopupMenu();
}

bool DestroyMenu(Hmenu menu) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    if (FindLocked(menu) == nullptr) {
        return false;
    }
    DestroyLocked(menu, 0);
    return true;
}

bool IsMenu(Hmenu menu) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    return FindLocked(menu) != nullptr;
}

bool AppendMenuW(Hmenu menu, uint32_t flags, uintptr_t idOrPopup, WStringView text) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    Menu* m = FindLocked(menu);
    // Only direct nesting of a menu in itself is refused here.
    if (m == nullptr || ((flags & MF_POPUP) != 0 && idOrPopup == menu)) {
        return false;
    }
    auto item = MakeItem(flags, idOrPopup, text);
    if (!item) {
        return false;
    }
    m->items.push_back(std::move(*item));
    return true;
}

bool AppendMenu(Hmenu menu, uint32_t flags, uintptr_t idOrPopup, std::string_view text) {
    return AppendMenuW(menu, flags, idOrPopup, Utf8ToUtf16(text));
}

bool InsertMenu(Hmenu menu, uint32_t item, uint32_t flags, uintptr_t idOrPopup,
                std::string_view text) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    Menu* owner = nullptr;
    size_t index = 0;
    if (FindLocked(menu) == nullptr) {
        return false;
    }
    // An item that is not found means appending to this top-level menu: position 10 in a 3-item
    // menu inserts at index 3. An item found in a sub-menu gets the new item inserted before it,
    // in that sub-menu.
    if (ItemLocked(menu, item, flags, &owner, &index) == nullptr) {
        owner = FindLocked(menu);  // past the end: appended
        index = owner->items.size();
    }
    auto made = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, Utf8ToUtf16(text));
    if (!made) {
        return false;
    }
    owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), std::move(*made));
    return true;
}

bool RemoveMenu(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    Menu* owner = nullptr;
    size_t index = 0;
    if (ItemLocked(menu, item, flags, &owner, &index) == nullptr) {
        return false;
    }
    // The item's sub-menu, if any, stays alive, unlike with DeleteMenu.
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
    return true;
}

bool DeleteMenu(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    Menu* owner = nullptr;
    size_t index = 0;
    MenuItem* found = ItemLocked(menu, item, flags, &owner, &index);
    if (found == nullptr) {
        return false;
    }
    // The popup handle is saved before the erase, because found points into the vector being
    // erased.
    const Hmenu popup = (found->flags & MF_POPUP) != 0 ? found->popup : 0;
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
    if (popup != 0) {
        DestroyLocked(popup, 0);
    }
    return true;
}

uint32_t CheckMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    MenuItem* found = ItemLocked(menu, item, flags);
    if (found == nullptr) {
        return 0xFFFFFFFFu;
    }
    // The returned previous state is MF_CHECKED or 0, and 0xFFFFFFFF means the item was not found.
    const uint32_t previous = found->flags & MF_CHECKED;
    // The same flags argument selects how the item is found and gives its new checked state.
    found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

uint32_t EnableMenuItem(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    MenuItem* found = ItemLocked(menu, item, flags);
    if (found == nullptr) {
        return 0xFFFFFFFFu;
    }
    // The result holds the old grayed and disabled bits only.
    const uint32_t previous = found->flags & (MF_GRAYED | MF_DISABLED);
    found->flags =
        (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

uint32_t GetMenuState(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const MenuItem* found = ItemLocked(menu, item, flags);
    return found == nullptr ? 0xFFFFFFFFu : found->flags;
}

int GetMenuStringW(Hmenu menu, uint32_t item, char16_t* buffer, int max, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const MenuItem* found = ItemLocked(menu, item, flags);
    if (found == nullptr) {
        return 0;
    }
    if (buffer == nullptr) {
        // With no buffer, the result is the text's length in UTF-16 units, without the terminator.
        return static_cast<int>(found->text.size());
    }
    if (max <= 0) {
        return 0;
    }
    // At most max-1 units are copied, as Utf16CutLength decides, leaving room for the terminator;
    // max of 1 yields an empty string.
    const size_t n = Utf16CutLength(found->text, static_cast<size_t>(max - 1));
    std::copy_n(found->text.data(), n, buffer);
    buffer[n] = u'\0';
    return static_cast<int>(n);
}

std::string GetMenuString(Hmenu menu, uint32_t item, uint32_t flags) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const MenuItem* found = ItemLocked(menu, item, flags);
    return found == nullptr ? std::string() : Utf16ToUtf8(found->text);
}

int GetMenuItemCount(Hmenu menu) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const Menu* m = FindLocked(menu);
    // An unknown handle gives -1, while an empty menu gives 0.
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

uint32_t GetMenuItemID(Hmenu menu, int position) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const Menu* m = FindLocked(menu);
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) {
        return 0xFFFFFFFFu;
    }
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    // Popup items carry no command id, so they report 0xFFFFFFFF, the same as a bad position.
    return (it.flags & MF_POPUP) != 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(it.id);
}

Hmenu GetSubMenu(Hmenu menu, int position) {
    std::lock_guard<std::mutex> lock(Menus().mutex);
    const Menu* m = FindLocked(menu);
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size()) {
        return 0;
    }
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    // Items that are not popups, like bad positions, give handle 0.
    return (it.flags & MF_POPUP) != 0 ? it.popup : 0;
}

}  // namespace plat::ui

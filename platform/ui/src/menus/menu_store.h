// The process's menus: items in a checked handle table.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/menu.h"

namespace plat::ui::detail {

struct MenuItem {
    uint32_t flags = 0;
    uintptr_t id = 0;
    Hmenu popup = 0;
    WString text;
};

// A copy of a menu's items (the loop works on copies, so a menu changed or
// destroyed by a handler while it shows cannot pull items from under it).
std::optional<std::vector<MenuItem>> MenuItems(Hmenu menu);

}  // namespace plat::ui::detail

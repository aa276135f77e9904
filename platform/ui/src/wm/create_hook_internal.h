// CreateWindowEx's call of the thread's creation hook (wm/create_hook.cpp).
#pragma once

#include "platform/ui/types.h"

namespace plat::ui::detail {

void RunCreateWindowHook(Hwnd hwnd);

}  // namespace plat::ui::detail

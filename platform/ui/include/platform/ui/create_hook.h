// The per-thread creation hook: called by CreateWindowEx on the creating
// thread once the new window exists and before its procedure hears
// WM_NCCREATE, so a class library can bind its object to the window (and
// replace the procedure) in time for the creation messages.
#pragma once

#include "platform/ui/types.h"

namespace plat::ui {

using CreateWindowHook = void (*)(Hwnd hwnd, void* context);

// Installs the calling thread's hook (nullptr removes it) and returns the
// previous one through the outputs, so callers restore it after creating.
void SetCreateWindowHook(CreateWindowHook hook, void* context,
                         CreateWindowHook* previousHook = nullptr,
                         void** previousContext = nullptr);

}  // namespace plat::ui

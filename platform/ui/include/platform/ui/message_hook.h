// The per-thread get-message hook: sees every message the thread takes off
// its queue (GetMessage, and PeekMessage with PM_REMOVE), in any loop — a
// host's plain loop, a modal loop, a message box — before the caller
// translates and dispatches it. A hook that takes the message answers true;
// the caller then reads WM_NULL (same window, zero parameters) instead.
#pragma once

#include "platform/ui/message.h"

namespace plat::ui {

using GetMessageHook = bool (*)(Msg& msg, void* context);

// Adds a hook for the calling thread (newest runs first). A hook may be
// added once per (hook, context) pair; a second add is ignored.
void AddGetMessageHook(GetMessageHook hook, void* context);
void RemoveGetMessageHook(GetMessageHook hook, void* context);

// The per-thread idle hook: runs when GetMessage finds the thread's queue
// empty and is about to wait (once per wait), in any loop.
using IdleHook = void (*)(void* context);
void AddIdleHook(IdleHook hook, void* context);
void RemoveIdleHook(IdleHook hook, void* context);

}  // namespace plat::ui

// Runs the calling thread's get-message hooks on a message just taken off
// its queue (message.cpp); a taken message becomes WM_NULL.
#pragma once

#include "platform/ui/message.h"

namespace plat::ui::detail {

void RunGetMessageHooks(Msg& msg);
// Runs the thread's idle hooks (GetMessage, before it waits).
void RunIdleHooks();

}  // namespace plat::ui::detail

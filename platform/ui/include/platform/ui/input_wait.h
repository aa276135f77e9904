// Waiting for a thread to end or for new input in the calling thread's
// queue, whichever comes first: the wait of a thread that keeps its windows
// answering while it waits for a worker.
#pragma once

#include <cstdint>

#include "platform/thread.h"

namespace plat::ui {

enum class InputWaitResult {
    ThreadEnded,  // the thread has left its body
    Input,        // a message can be read (posted, quit, paint or a due timer)
    TimedOut,
    Failed,  // the handle is not open
};

// Waits at most `timeoutMs` on the platform clock (kInfinite: for ever).
// Messages sent to the caller's windows from other threads are handled
// meanwhile. A kill point (platform/kill_point.h).
InputWaitResult WaitForThreadOrInput(ThreadHandle thread, uint32_t timeoutMs);

}  // namespace plat::ui

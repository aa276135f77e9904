// Waiting for a thread or for new input in the caller's queue.
#include "platform/ui/input_wait.h"

#include "platform/clock.h"
#include "platform/kill_point.h"
#include "wm.h"

namespace plat::ui {

using namespace detail;

InputWaitResult WaitForThreadOrInput(ThreadHandle thread, uint32_t timeoutMs) {
    plat::KillPoint();
    QueuePtr queue = CurrentQueueShared();
    // The watch wakes this thread's queue when the thread ends, so the wait predicate below is
    // checked again at once; if watching cannot start, the call fails before waiting.
    ThreadEndWatch watch(thread, [&queue] { queue->Wake(); });
    if (!watch.IsWatching()) {
        return InputWaitResult::Failed;
    }
    // A pending kill point also wakes the queue, and the predicate then stops the wait so the
    // KillPoint call after it is reached.
    plat::KillPointWake wake([&queue] { queue->Wake(); });
    std::optional<uint64_t> deadline;
    if (timeoutMs != kInfinite) {
        deadline = GetTickCount64() + timeoutMs;
    }
    bool input = false;
    WaitServing(
        [&] {
            if (watch.HasEnded() || wake.Pending()) {
                return true;
            }
            std::lock_guard<std::mutex> lock(Wm().mutex);
            input = HasInputLocked(*queue);
            return input;
        },
        deadline);
    plat::KillPoint();
    // Thread end is tested before input, so it wins when both happen during the same wait.
    if (watch.HasEnded()) {
        return InputWaitResult::ThreadEnded;
    }
    return input ? InputWaitResult::Input : InputWaitResult::TimedOut;
}

}  // namespace plat::ui

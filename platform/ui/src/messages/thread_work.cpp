// Work queued to a thread rides its queue of sent messages, so it runs
// wherever the thread serves those, in order, and nobody waits for it.
#include "platform/ui/thread_work.h"

#include "../wm.h"

namespace plat::ui {

using namespace detail;

void PrepareThreadQueue() {
    CurrentQueueShared();
}

bool PostThreadWork(uint32_t threadId, std::function<void()> work) {
    auto sp = std::make_shared<SentMessage>();
    sp->notifyOnly = true;
    sp->work = [work = std::move(work)]() -> LResult {
        work();
        return 0;
    };
    std::lock_guard<std::mutex> lock(Wm().mutex);
    QueuePtr target = QueueOfThreadLocked(threadId);
    if (!target) {
        return false;
    }
    target->sent.push_back(std::move(sp));
    target->Wake();
    return true;
}

}  // namespace plat::ui

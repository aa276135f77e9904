// The player thread: waits on the player queue and turns a close event into
// the view's close message. It holds only the target window's handle, never
// the view, so a thread outliving its view can do no harm.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/ui/types.h"

class CPlayerThread {
public:
    static constexpr uint32_t kJoinTimeoutMs = 100;
    // How long one receive waits before the stop flag is looked at again.
    static constexpr uint32_t kReceiveSliceMs = 20;
    // Pause when there is no queue.
    static constexpr uint32_t kNoQueuePauseMs = 500;

    CPlayerThread() = default;
    // Stops and joins a thread still running (the library may be unloading).
    ~CPlayerThread();
    CPlayerThread(const CPlayerThread&) = delete;
    CPlayerThread& operator=(const CPlayerThread&) = delete;

    // Keeps the old target when `window` is null.
    void SetTarget(plat::ui::Hwnd window);
    // 0 started; -1 when a thread of this object runs already.
    int32_t Start();
    // Sets the stop flag and waits at most the join time-out: 0 when the
    // thread ended, -1 without a thread or when it still runs.
    int32_t Stop();

private:
    void Run();
    void WaitNoQueue();

    std::thread m_thread;
    std::atomic<int> m_stop{0};
    std::atomic<uint32_t> m_target{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
};

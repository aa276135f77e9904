#include "player_thread.h"

#include <chrono>

#include "common/event_queue.h"
#include "platform/ui/message.h"
#include "player_messages.h"

namespace ui = plat::ui;

CPlayerThread::~CPlayerThread() {
    if (m_thread.joinable()) {
        m_stop = 1;
        m_changed.notify_all();
        m_thread.join();
    }
}

void CPlayerThread::SetTarget(ui::Hwnd window) {
    if (window) {
        m_target = window.value;
    }
}

int32_t CPlayerThread::Start() {
    if (m_thread.joinable()) {
        return -1;
    }
    m_stop = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = false;
    }
    m_thread = std::thread([this] { Run(); });
    return 0;
}

int32_t CPlayerThread::Stop() {
    m_stop = 1;
    if (!m_thread.joinable()) {
        return -1;
    }
    // An event the thread ignores wakes it from its receive at once, so a
    // close does not wait out the receive slice.
    QueueMsg wake;
    wake.event = kPlayerWakeEvent;
    CEventQueue::GetInstance().TrySend(wake, 0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.notify_all();  // wakes a thread pausing for a queue
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(kJoinTimeoutMs),
                            [this] { return m_ended; })) {
        return -1;
    }
    lock.unlock();
    m_thread.join();
    return 0;
}

void CPlayerThread::Run() {
    QueueMsg message;
    while (m_stop == 0) {
        const int32_t result = CEventQueue::GetInstance().Receive(&message, kReceiveSliceMs);
        if (result == -1) {
            WaitNoQueue();
        } else if (result == 0 && message.event == MSG_EVE_PLAYER_EXIT) {
            // A target that has gone makes the post fail, silently.
            ui::PostMessage(ui::Hwnd{m_target.load()}, WM_PLAYER_CLOSE, 0, 0);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

void CPlayerThread::WaitNoQueue() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(kNoQueuePauseMs),
                       [this] { return m_stop != 0; });
}

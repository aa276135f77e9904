// CWorkerThread: the plug-in's base for an object that owns one worker
// thread. A derived class supplies the body (Run), which polls the run flag;
// Start starts the thread once, Stop asks the body to end and waits for it
// with a time-out, after which the thread is terminated.
//
// Threads come from the platform's thread service, so a terminate is a
// request the thread honours at its next kill point (a sleep, a wait, a
// message read; platform/kill_point.h), from where it unwinds. Stop never
// waits past its time-out; its last 20 ms are left for a terminated thread
// to leave its body, which one waiting at a kill point does at once. A body
// still running then goes on until its next kill point and unwinds there, or
// until it returns; one that neither polls the run flag nor reaches a kill
// point cannot be stopped and runs on. Its owner keeps the object until the
// thread has left its body.
//
// When the body ends by an exception, the thread tells the top-level window
// titled "Kqz Player": it posts WM_KEYDOWN with Enter, and 100 ms later
// (platform clock) message 1159; the alive flag then stays set.
//
// Start and Stop hold the object's lock for their whole run, the wait
// included; the body never takes it. The destructor does not stop the
// thread: owners stop it first.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/critical_section.h"
#include "platform/thread.h"
#include "platform/ui/message_ids.h"

class CWorkerThread {
public:
    // The window told about a body's exception, and the messages it gets.
    static constexpr const char* kPlayerWindowTitle = "Kqz Player";
    static constexpr plat::ui::MessageId kBodyFailedMessage = plat::ui::WM_USER + 135;  // 1159
    static constexpr uint32_t kBodyFailedPauseMs = 100;
    // The end of a stop's time-out left for a terminated thread to unwind.
    static constexpr uint32_t kKillGraceMs = 20;

    CWorkerThread();
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // False when a thread is alive already (or none could be made); true
    // when a new thread was started.
    bool Start();
    // Clears the run flag and waits up to `timeoutMs`; a thread that has not
    // ended by then is terminated and the alive flag cleared. Returns within
    // the time-out, always true.
    bool Stop(uint32_t timeoutMs);
    // True from a successful start until the body returns 0 or a stop has to
    // terminate the thread.
    bool IsAlive() const { return m_bAlive.load(); }

    // True when more than `limitMs` has passed since the tick count `since`,
    // across the wrap of the 32-bit counter.
    static bool IsTimeout(uint32_t limitMs, uint32_t since);

protected:
    // The body; 0 means it ended normally.
    virtual uint32_t Run() = 0;

    // True while the body should keep going.
    std::atomic<bool> m_bRun{false};

private:
    static uint32_t ThreadProc(CWorkerThread* self);
    static void TellPlayerWindow();
    void ForgetThread();

    std::atomic<bool> m_bAlive{false};
    plat::ThreadHandle m_hThread;
    plat::CriticalSection m_Lock;
};

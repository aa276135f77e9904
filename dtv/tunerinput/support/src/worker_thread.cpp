// The worker-thread base: start once, stop with a time-out, the thread's
// entry and the time-out test for bodies.
#include "tunerinput/worker_thread.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/kill_point.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() {
    ForgetThread();
}

bool CWorkerThread::Start() {
    plat::CriticalSectionLock lock(&m_Lock);
    if (m_bAlive) {
        return false;
    }
    ForgetThread();  // a thread that ended by itself leaves its handle
    m_bRun = true;
    m_bAlive = true;
    const plat::ThreadStart started = plat::CreateThread([this] { return ThreadProc(this); });
    if (!started) {
        m_bRun = false;
        m_bAlive = false;
        return false;
    }
    m_hThread = started.handle;
    return true;
}

bool CWorkerThread::Stop(uint32_t timeoutMs) {
    plat::CriticalSectionLock lock(&m_Lock);
    if (!m_bAlive) {
        return true;
    }
    m_bRun = false;
    // The last part of the time-out is left for a terminated thread to leave
    // its body, so the stop never takes longer than asked.
    const uint32_t graceMs = std::min(timeoutMs, kKillGraceMs);
    if (plat::WaitForThread(m_hThread, timeoutMs - graceMs) != plat::WaitResult::Signalled) {
        plat::TerminateThreadWithin(m_hThread, 0, graceMs);
        m_bAlive = false;
    }
    ForgetThread();
    return true;
}

bool CWorkerThread::IsTimeout(uint32_t limitMs, uint32_t since) {
    // Unsigned arithmetic is modulo 2^32: right across the wrap, and 0 when
    // no time has passed.
    const uint32_t elapsed = plat::GetTickCount() - since;
    return elapsed > limitMs;
}

uint32_t CWorkerThread::ThreadProc(CWorkerThread* self) {
    try {
        const uint32_t result = self->Run();
        plat::KillPoint();  // a terminate the body swallowed ends the thread here
        if (result == 0) {
            self->m_bAlive = false;
        }
        return result;
    } catch (...) {
        if (plat::IsKillPending()) {
            throw;  // a terminate unwinds the thread; it is no failure of the body
        }
        TellPlayerWindow();
        return 0;
    }
}

void CWorkerThread::TellPlayerWindow() {
    namespace ui = plat::ui;
    const ui::Hwnd player = ui::FindWindow("", kPlayerWindowTitle);
    if (!player) {
        return;
    }
    ui::PostMessage(player, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    plat::Sleep(kBodyFailedPauseMs);
    ui::PostMessage(player, kBodyFailedMessage, 0, 0);
}

void CWorkerThread::ForgetThread() {
    if (m_hThread) {
        plat::CloseThreadHandle(m_hThread);
        m_hThread = {};
    }
}

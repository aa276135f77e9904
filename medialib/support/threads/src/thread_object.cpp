// The worker-thread base: start, stop with a time-out, the running test, the
// exit request, the wait that keeps the caller's windows answering, and the
// thread procedure.
#include "mls/threads/thread_object.h"

#include "platform/kill_point.h"
#include "platform/ui/input_wait.h"
#include "platform/ui/message.h"
#include "thread_start.h"

namespace {

constexpr int32_t kStepMs = 100;
constexpr int32_t kLongestStopMs = 0x5fffffff;
// Of the last step, what a terminated thread has to leave its body.
constexpr uint32_t kKillGraceMs = 20;

}  // namespace

CThreadObject::CThreadObject() = default;

CThreadObject::~CThreadObject() {
    // A thread that was terminated leaves its handle recorded.
    CloseRecordedHandle();
}

void CThreadObject::OnThreadStart() {}

uint32_t CThreadObject::ThreadWorkFunc() {
    return 0;
}

void CThreadObject::OnThreadExit() {}

plat::BOOL CThreadObject::StartThread(const char16_t* name) {
    CCritSectionLock lock(&m_StateLock);
    if (name != nullptr) {
        mls_detail::CopyThreadName(m_szThreadName, kNameSize, name);
    }
    if (IsThreadRunning()) {
        return FALSE;
    }
    ClearExitRequest();
    CloseRecordedHandle();  // left by a terminated run
    // Held until the body can find its handle and id recorded.
    if (!mls_detail::CreateHeldThread([this] { return ThreadProc(this); }, m_dwThreadId,
                                      m_hThread)) {
        return FALSE;
    }
    plat::ReleaseThread(m_hThread.load());
    return TRUE;
}

plat::BOOL CThreadObject::StopThread(plat::Event* event, int32_t timeoutMs) {
    m_StateLock.Lock();
    int32_t remaining = timeoutMs <= 0 ? kLongestStopMs : timeoutMs;
    bool timedOut = false;
    while (IsThreadRunning()) {
        if (event != nullptr) {
            event->Set();
        }
        remaining -= kStepMs;
        // The last step keeps room for the terminate, so the whole stop ends
        // with the time-out.
        const uint32_t waitMs = remaining > 0 ? kStepMs : kStepMs - kKillGraceMs;
        if (plat::WaitForThread(m_hThread.load(), waitMs) != plat::WaitResult::TimedOut) {
            break;
        }
        if (remaining <= 0) {
            timedOut = true;
            break;
        }
    }
    if (timedOut) {
        const plat::ThreadHandle handle = m_hThread.load();
        if (handle) {
            // Terminated without the lock: the thread's unwinding may need it.
            m_StateLock.Unlock();
            plat::TerminateThreadWithin(handle, kStoppedExitCode, kKillGraceMs);
            return FALSE;
        }
        ClearExitRequest();
        m_StateLock.Unlock();
        return FALSE;
    }
    ClearExitRequest();
    CloseRecordedHandle();
    m_StateLock.Unlock();
    return TRUE;
}

plat::BOOL CThreadObject::StopThreadAndWait(plat::Event* event, int32_t timeoutMs) {
    if (StopThread(event, timeoutMs)) {
        return TRUE;
    }
    WaitThreadWithMsgLoop(nullptr);
    return FALSE;
}

plat::BOOL CThreadObject::IsThreadRunning() {
    CCritSectionLock lock(&m_StateLock);
    const plat::ThreadHandle handle = m_hThread.load();
    if (!handle) {
        return FALSE;
    }
    if (!m_bStarted.load()) {
        return TRUE;
    }
    const auto code = plat::GetThreadExitCode(handle);
    return code && *code == plat::kStillActive ? TRUE : FALSE;
}

void CThreadObject::RequestExit() {
    CCritSectionLock lock(&m_FlagLock);
    m_bExitRequest = TRUE;
}

plat::BOOL CThreadObject::IsExitRequested() {
    CCritSectionLock lock(&m_FlagLock);
    return m_bExitRequest;
}

void CThreadObject::ClearExitRequest() {
    CCritSectionLock lock(&m_FlagLock);
    m_bExitRequest = FALSE;
}

void CThreadObject::CloseRecordedHandle() {
    const plat::ThreadHandle handle = m_hThread.exchange(plat::ThreadHandle{});
    if (handle) {
        plat::CloseThreadHandle(handle);
    }
}

void CThreadObject::WaitThreadWithMsgLoop(plat::Event* event) {
    namespace ui = plat::ui;
    CCritSectionLock lock(&m_StateLock);
    while (IsThreadRunning()) {
        if (event != nullptr) {
            event->Set();
        }
        ui::Msg msg;
        while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
            ui::DispatchMessage(msg);
        }
        const ui::InputWaitResult result = ui::WaitForThreadOrInput(m_hThread.load(), kStepMs);
        if (result == ui::InputWaitResult::ThreadEnded || result == ui::InputWaitResult::Failed) {
            break;
        }
    }
    if (event != nullptr) {
        event->Reset();
    }
    CloseRecordedHandle();
    ClearExitRequest();
}

void CThreadObject::Suspend() {
    const plat::ThreadHandle handle = m_hThread.load();
    if (handle) {
        plat::SuspendThread(handle);
    }
}

uint32_t CThreadObject::ThreadProc(CThreadObject* object) {
    const bool valid = object->m_dwValidMarker == kValidMarker;
    uint32_t exitCode = 0;
    if (valid) {
        object->m_bStarted = TRUE;
        object->OnThreadStart();
        exitCode = object->ThreadWorkFunc();
    }
    // A kill that the body swallowed ends the thread here: a killed thread
    // closes nothing and frees nothing.
    plat::KillPoint();
    if (valid && object->m_bAutoDelete == TRUE) {
        object->CloseRecordedHandle();
        delete object;
        return exitCode;
    }
    if (valid) {
        object->OnThreadExit();
    }
    // The last touch of the object: once the handle is gone, its owner may
    // take the thread as ended and destroy the object.
    object->CloseRecordedHandle();
    return exitCode;
}

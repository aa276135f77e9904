// The thread base of the skin library's pool.
#include "mls/threads/thread_base.h"

#include "platform/kill_point.h"
#include "thread_start.h"

namespace SkinControl {

namespace {

// The process-wide slot that names the running pool thread.
thread_local const char16_t* t_threadName = nullptr;

}  // namespace

CThreadBase::CThreadBase(plat::BOOL /*autoDelete*/) {}

CThreadBase::~CThreadBase() {
    Terminate();
}

uint32_t CThreadBase::Run() {
    return 0;
}

void CThreadBase::OnExit() {}

void CThreadBase::SetName(const char16_t* name) {
    mls_detail::CopyThreadName(m_szName, kNameSize, name);
}

plat::BOOL CThreadBase::Start(const char16_t* name) {
    if (name != nullptr) {
        SetName(name);
    }
    if (!CreateHeld()) {
        return FALSE;
    }
    Release();
    return TRUE;
}

plat::BOOL CThreadBase::CreateHeld() {
    return mls_detail::CreateHeldThread([this] { return ThreadProc(this); }, m_dwThreadId,
                                        m_hThread)
               ? TRUE
               : FALSE;
}

void CThreadBase::Release() {
    plat::ReleaseThread(m_hThread.load());
}

plat::BOOL CThreadBase::IsRunning() const {
    return m_bRunning.load() == TRUE && m_hThread.load() ? TRUE : FALSE;
}

plat::BOOL CThreadBase::HasFinished() const {
    const plat::ThreadHandle handle = m_hThread.load();
    if (!handle) {
        // The procedure clears the handle before its running flag.
        return m_bRunning.load() == FALSE ? TRUE : FALSE;
    }
    // Never started its body yet (running 0) counts as unfinished; a killed
    // or ended thread has left its body for good.
    return plat::WaitForThread(handle, 0) == plat::WaitResult::Signalled ? TRUE : FALSE;
}

void CThreadBase::Terminate() {
    const plat::ThreadHandle handle = m_hThread.exchange(plat::ThreadHandle{});
    if (handle) {
        plat::TerminateThread(handle, kTerminatedExitCode);
        plat::CloseThreadHandle(handle);
    }
    m_dwThreadId = 0;
    m_bExitRequest = FALSE;
    m_bRunning = FALSE;
    m_bAutoDelete = FALSE;
    m_szName[0] = 0;
}

const char16_t* CThreadBase::CurrentThreadName() {
    return t_threadName;
}

uint32_t CThreadBase::ThreadProc(CThreadBase* thread) {
    thread->m_bRunning = TRUE;
    t_threadName = thread->m_szName;
    const uint32_t exitCode = thread->Run();
    thread->OnExit();
    plat::KillPoint();  // a kill the body swallowed ends the thread here
    t_threadName = nullptr;
    // Auto-delete is read first and the running flag cleared last: once it
    // is 0 the pool may free the object.
    const bool autoDelete = thread->m_bAutoDelete == TRUE;
    const plat::ThreadHandle handle = thread->m_hThread.exchange(plat::ThreadHandle{});
    thread->m_dwThreadId = 0;
    thread->m_bExitRequest = FALSE;
    thread->m_bAutoDelete = FALSE;
    thread->m_szName[0] = 0;
    thread->m_bRunning = FALSE;
    if (handle) {
        plat::CloseThreadHandle(handle);
    }
    if (autoDelete) {
        delete thread;
    }
    return exitCode;
}

}  // namespace SkinControl

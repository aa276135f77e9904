// SkinControl::CThreadBase: the small thread base of the skin library's
// thread pool (the pool's manager and each of its workers). Unrelated to
// CThreadObject.
//
// The pool starts its threads itself (held, so it can name a worker after
// its thread id before the body runs) and frees a worker once HasFinished()
// says its thread procedure will not touch the object again.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/thread.h"
#include "platform/win_types.h"

namespace SkinControl {

class CThreadBase {
public:
    // Exit code of a thread ended by Terminate() or by its object's
    // destruction (-1).
    static constexpr uint32_t kTerminatedExitCode = static_cast<uint32_t>(-1);
    static constexpr int kNameSize = 260;

    // The argument is not kept: auto-delete is always off after construction.
    explicit CThreadBase(plat::BOOL autoDelete = FALSE);
    // Terminates a thread whose handle is still recorded.
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;

    // The body; its result is the thread's exit code.
    virtual uint32_t Run();
    // Called on the thread after Run().
    virtual void OnExit();

    // Copies a given name (cut to 259 characters) and starts the thread.
    // TRUE when a thread was made.
    plat::BOOL Start(const char16_t* name);

    void SetExitRequest() { m_bExitRequest = TRUE; }
    plat::BOOL IsExitRequested() const { return m_bExitRequest.load(); }
    uint32_t GetThreadId() const { return m_dwThreadId.load(); }
    // Running flag set and a handle recorded.
    plat::BOOL IsRunning() const;
    // Kills a recorded thread with exit code -1 and clears every field.
    void Terminate();
    // TRUE once the thread procedure will not touch the object again: it has
    // cleared its running flag, was killed, or no thread was ever made.
    plat::BOOL HasFinished() const;

    // The name of the object whose thread procedure runs the calling thread;
    // null on other threads.
    static const char16_t* CurrentThreadName();

protected:
    // Makes the thread held and records its handle and id; Release() lets it
    // run. TRUE when a thread was made.
    plat::BOOL CreateHeld();
    void Release();
    void SetName(const char16_t* name);

    std::atomic<plat::BOOL> m_bExitRequest{FALSE};
    std::atomic<plat::ThreadHandle> m_hThread{};
    std::atomic<uint32_t> m_dwThreadId{0};
    std::atomic<plat::BOOL> m_bRunning{FALSE};
    plat::BOOL m_bAutoDelete = FALSE;
    char16_t m_szName[kNameSize] = {};

private:
    static uint32_t ThreadProc(CThreadBase* thread);
};

}  // namespace SkinControl

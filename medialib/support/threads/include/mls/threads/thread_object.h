// CThreadObject: the base of every long-lived worker thread of the media
// library (task-queue workers, request senders, the engine-message thread,
// the disk scanners). One thread per object, started and stopped by its
// owner, with an exit request that the thread's loop polls.
//
// Owners stop a thread with RequestExit() and then StopThread(nullptr, 100).
// A thread that has not ended by the end of the time-out is terminated with
// exit code -12: it unwinds at its next kill point (platform/kill_point.h).
// StopThread never waits past its time-out: the last 20 ms of it are left
// for the terminated thread to leave its body, which a thread waiting at a
// kill point (a sleep, an event, a message read) does at once. One still in
// its body then (busy, or blocked outside the layer) goes on until its next
// kill point and unwinds there, or ends when its body returns; one that
// never reaches a kill point runs until its body returns, having no way to
// be stopped. Until WaitForThread on GetThreadHandle() answers, its owner
// keeps the object. Owners always stop the thread before destroying the
// object; only an object whose own thread switched on auto-delete frees
// itself when the thread ends.
//
// StartThread, StopThread, IsThreadRunning and WaitThreadWithMsgLoop take the
// state lock; RequestExit and IsExitRequested take the flag lock, so a body
// can poll its exit request while the owner waits in StopThread. The thread
// itself never takes the state lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "mls/threads/crit_section.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/win_types.h"

class CThreadObject {
public:
    static constexpr uint32_t kValidMarker = 0x12345678;
    // Exit code of a thread that StopThread had to terminate (-12).
    static constexpr uint32_t kStoppedExitCode = static_cast<uint32_t>(-12);
    // Characters of the name field, terminator included.
    static constexpr int kNameSize = 260;

    CThreadObject();
    // Does not stop the thread (the owner has done so).
    virtual ~CThreadObject();
    CThreadObject(const CThreadObject&) = delete;
    CThreadObject& operator=(const CThreadObject&) = delete;

    // Starts the thread unless it runs. A given name replaces the stored one
    // (cut to the field) even when the thread runs already. TRUE when a
    // thread was started.
    plat::BOOL StartThread(const char16_t* name);
    // Waits for the thread to end in steps of 100 ms, setting `event` (when
    // given) before each step; a time-out of 0 or less means 0x5fffffff ms.
    // TRUE when the thread ended (or never ran); FALSE after terminating it,
    // at the time-out, whether or not it has yet left its body.
    plat::BOOL StopThread(plat::Event* event, int32_t timeoutMs);
    // StopThread, then, for a thread that outlived the time-out, the wait
    // with the caller's messages answered: afterwards the object may go.
    plat::BOOL StopThreadAndWait(plat::Event* event, int32_t timeoutMs);
    plat::BOOL IsThreadRunning();
    void RequestExit();
    plat::BOOL IsExitRequested();
    // Waits without a time-out for the thread to end while dispatching the
    // calling thread's messages; sets `event` before each 100-ms step and
    // resets it at the end.
    void WaitThreadWithMsgLoop(plat::Event* event);
    // Parks the thread at its next kill point for good.
    void Suspend();

    // The id messages reach the thread with (PostThreadMessage).
    uint32_t GetThreadId() const { return m_dwThreadId.load(); }
    const char16_t* GetThreadName() const { return m_szThreadName; }
    plat::ThreadHandle GetThreadHandle() const { return m_hThread.load(); }

protected:
    // Run on the new thread before the body.
    virtual void OnThreadStart();
    // The body; its result is the thread's exit code.
    virtual uint32_t ThreadWorkFunc();
    // Run on the thread after the body unless the object deletes itself.
    virtual void OnThreadExit();

    std::atomic<uint32_t> m_dwThreadId{0};
    char16_t m_szThreadName[kNameSize] = {};
    std::atomic<plat::ThreadHandle> m_hThread{};
    std::atomic<plat::BOOL> m_bStarted{FALSE};  // set by the thread itself
    plat::BOOL m_bExitRequest = FALSE;          // under m_FlagLock
    CCritSection m_StateLock;
    CCritSection m_FlagLock;
    uint32_t m_dwValidMarker = kValidMarker;
    // Switched on by the object's own thread: it then frees the object at its end.
    plat::BOOL m_bAutoDelete = FALSE;

private:
    static uint32_t ThreadProc(CThreadObject* object);
    void ClearExitRequest();
    // Closes the recorded handle, if still recorded; exactly one caller wins.
    void CloseRecordedHandle();
};

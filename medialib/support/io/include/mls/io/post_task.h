// CPostTask: sends the control's play statistics, HTTP POSTs whose answer
// nobody reads. Each request runs on a short-lived thread of its own (a
// CPostTask::CPostThread); the CPostTask's own thread, the collector, frees
// each request once it reports its end with thread message 0x500.
//
// Lifecycle: the owner starts the collector (StartThread with no name),
// calls Post() from any thread, and at its end stops the collector with
// RequestExit() and StopThread(nullptr, 100). The collector blocks in its
// message wait, so that stop normally ends it by termination. The owner may
// destroy the object right after: requests still running then finish on
// their own and free themselves (they never touch their owner again), and
// finished requests whose report the collector did not take are freed by
// the destructor.
//
// Requests go to port 80 of the host (platform/http_request.h names the
// setting that aims them elsewhere), with the path in the ANSI code page as
// the request target, unchanged; a host or path with a control character is
// not sent. Failures of any kind are invisible.
#pragma once

#include <cstdint>
#include <vector>

#include "mls/threads/crit_section.h"
#include "mls/threads/thread_object.h"
#include "platform/codepage.h"

class CPostTask : public CThreadObject {
public:
    // Posted by a request to the collector's thread: wParam is the request.
    static constexpr uint32_t kRequestEndedMessage = 0x500;

    class CPostThread : public CThreadObject {
    public:
        explicit CPostThread(CPostTask* owner);

    protected:
        // Sends the request; 0 whatever happened.
        uint32_t ThreadWorkFunc() override;
        // Reports the end to the collector.
        void OnThreadExit() override;

    private:
        friend class CPostTask;

        CPostTask* m_pOwner;
        plat::WString m_strHost;
        plat::WString m_strPath;
        // Copied at Post(): the owner may be gone when the request ends.
        uint32_t m_dwOwnerThreadId = 0;
        // The hand-over between the body's end and the owner's destruction,
        // under m_EndLock: whichever comes second frees the object.
        CCritSection m_EndLock;
        BOOL m_bBodyDone = FALSE;
        BOOL m_bOrphaned = FALSE;
    };

    CPostTask();
    // The collector is stopped. Frees the requests left in the list that
    // have finished; running ones free themselves when they end.
    ~CPostTask() override;

    // Starts one request thread for (host, path) and returns at once. A null
    // text counts as empty.
    void Post(const char16_t* host, const char16_t* path);

protected:
    // The collector loop, until the exit is requested.
    uint32_t ThreadWorkFunc() override;

    // What Post() does with a request it made: under the lock, fills in
    // host, path and the collector's thread id, lists it and starts its
    // thread. Takes ownership; null is ignored.
    void PostRequest(CPostThread* request, const char16_t* host, const char16_t* path);

    CCritSection m_Lock;
    std::vector<CPostThread*> m_vecThreads;  // owned; under m_Lock

private:
    // Takes a reported request out of the list and frees it once its thread
    // has let go of it; nothing for a request that is not listed.
    void FreeRequest(CPostThread* request);
};

// Key "clientid" of section "Network" of the vendor's "rvnetwork.ini" (in
// the vendor's per-user folder), at most 259 characters; empty when missing.
plat::WString GetClientId();
// "Zorbiant".
plat::WString GetClientName();

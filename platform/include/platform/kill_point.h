// Kill points: where a thread of the layer honours TerminateThread and
// SuspendThread (thread.h).
//
// The layer's kill points are Sleep (clock.h), Event::Wait (sync.h),
// WaitForThread (thread.h), the window system's message reads and waits
// (GetMessage, PeekMessage, WaitMessage, the wait for a thread or input),
// and the HTTP request (http_request.h), whose transfer loop a kill wakes.
// At a kill point a killed thread throws the layer's private
// exception, which unwinds it to its start; a suspended thread parks there
// until it is killed.
//
// A kill stays armed: a body that catches everything only delays its end to
// the next kill point. While a thread is already unwinding, kill points do
// not throw again; its waits then end at once. Threads not started by
// CreateThread cannot be killed and pass their kill points unchanged.
//
// Destructors must not reach a kill point unless the thread is unwinding:
// an exception cannot leave a destructor.
#pragma once

#include <functional>

namespace plat {

// Throws when the calling thread is being killed; parks it when it is
// suspended. Loops of the layer's own code that do not wait call this.
void KillPoint();

// For code that must not be unwound (callbacks of C libraries, such as the
// progress function of a transfer): parks a suspended thread here, and
// answers true when the thread is being killed. The caller then makes the C
// code return at once and calls KillPoint() once back in its own code.
bool PollKillPoint();

// True when a kill or a suspension waits for the calling thread.
bool IsKillPending();

// Registers, for the calling thread, how to wake it from the wait it is
// about to block in, so a terminate or suspend reaches it there. The wait
// also ends when Pending() turns true; its owner then calls KillPoint().
// Registrations nest (a wait inside a window procedure inside a wait).
class KillPointWake {
public:
    explicit KillPointWake(std::function<void()> wake);
    ~KillPointWake();
    KillPointWake(const KillPointWake&) = delete;
    KillPointWake& operator=(const KillPointWake&) = delete;

    bool Pending() const;

private:
    std::function<void()> wake_;
    const std::function<void()>* previous_ = nullptr;
    bool registered_ = false;
};

}  // namespace plat

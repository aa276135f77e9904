// The turn that every export touching the library-wide state takes first.
// Calls from several host threads wait in the order they arrive and run one
// at a time, so a call waits only for the calls queued before it. A thread
// that already holds the turn (the host's log callback calling back in)
// passes straight through: it owns the state already, and waiting for itself
// would never end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace linkprobe {

class CallQueue {
public:
    // Holds the turn from construction to destruction.
    class Turn {
    public:
        explicit Turn(CallQueue& queue);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        // True when this thread held the turn already.
        bool nested() const { return nested_; }

    private:
        CallQueue& queue_;
        bool nested_ = false;
    };

    // Threads waiting for their turn now.
    uint64_t Waiting() const;

private:
    void Enter();
    void Leave();

    mutable std::mutex mutex_;
    std::condition_variable turnPassed_;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;
    // Written only by the thread that holds the turn; read by any thread to
    // learn whether it is that thread.
    std::atomic<std::thread::id> holder_{};
};

// The one queue of the library.
CallQueue& TheCallQueue();

}  // namespace linkprobe

// The common base of the seven update actions. Each action runs its work in
// a worker thread of its own and reports through the event queue: event 8
// with its percentage after each entry, event 7 with 0 or -1 at its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "common/text_string.h"

// Two texts: mode and path of a download entry, source and destination of a
// copy entry.
struct FilePair {
    CTextString first;
    CTextString second;
};

class CActionBase {
public:
    // Waits for a running worker to end (it is asked to stop at once): no
    // action is destroyed under its own thread.
    virtual ~CActionBase();
    CActionBase(const CActionBase&) = delete;
    CActionBase& operator=(const CActionBase&) = delete;

    // Starts the worker: 0, or -1 when the action is disabled, running or
    // started before without a Stop since.
    virtual int32_t Start();
    // Asks the worker to stop before its next entry and waits up to
    // m_stopTimeout ms: 0 when it ended (the action may then start again),
    // -1 when it was never started or did not end in time.
    virtual int32_t Stop();

    CTextString GetName() const;
    // A disabled action refuses to start (the manager's cancel).
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    // True while the worker runs.
    bool IsRunning() const { return m_idle.load() == 0; }
    // Waits on the platform clock until the worker of the last Start has
    // ended; true when it has (or none was started).
    bool WaitDone(uint32_t timeoutMs) const;

protected:
    explicit CActionBase(const char* name);

    // The worker function; it sets m_idle to 0 first and back to 1 last.
    virtual void Process() = 0;

    // The waiting half of Stop: waits up to m_stopTimeout ms for the worker
    // and drops it when it has ended (0), else -1.
    int32_t WaitForWorker();
    // Derived destructors call this first, so their members outlive the worker.
    void ShutDown();
    bool IsShuttingDown() const { return m_shuttingDown.load(); }
    // Sleeps on the platform clock; returns early only when the action is
    // being destroyed.
    void Pause(uint32_t milliseconds);
    // Sends event 8 (percentage) or event 7 (value 0 or -1) to the updater's queue.
    static void SendEvent(int32_t event, int32_t value, int32_t kind);
    // The common end of a worker: event 7, the "<logClass>::Process -
    // MSG_EVE_SELF_ACTION_COMPLETED OK|ERROR" line, the feedback report
    // (failureReport on failure), then idle again.
    void Finish(bool ok, const char* logClass, const char* failureReport);

    CTextString m_name;
    std::atomic<bool> m_enabled{true};
    std::atomic<int32_t> m_idle{1};
    std::atomic<int32_t> m_stop{0};
    int32_t m_stopTimeout = 5000;

private:
    struct WorkerRun;
    std::shared_ptr<WorkerRun> CurrentRun() const;

    mutable std::mutex m_runLock;
    std::shared_ptr<WorkerRun> m_worker;  // the "thread handle": set by Start
    std::atomic<bool> m_shuttingDown{false};
};

// Feedback report parameters shared by every action.
inline constexpr const char* REPORT_ACTION_SUCCESS =
    "type=func&func=update&act=yes&code=launch_success";

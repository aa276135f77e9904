/*
 * Runs an action's Process on a detached worker thread and lets the owner stop, wait for or tear
 * down that worker. Start makes a fresh WorkerRun shared by the thread and m_worker under
 * m_runLock. Its done event is set after Process returns, and its wake event cuts a Pause short
 * when ShutDown runs. Every destructor shown calls ShutDown, so the worker has finished before any
 * derived member is destroyed. Finish is the common end of a Process and sets m_idle back to 1,
 * which lets a later Start through.
 */
#include "updater/action_base.h"

#include <exception>
#include <thread>

#include "common/log.h"
#include "feedback_report.h"
#include "platform/sync.h"
#include "queue_events.h"
#include "updater/update_events.h"

// One start of a worker. The thread holds its own reference, so the done
// signal outlives the action's wait on it.
struct CActionBase::WorkerRun {
    plat::Event done;
    plat::Event wake;  // set only when the action is destroyed
};

CActionBase::CActionBase(const char* name) : m_name(name) {}

CActionBase::~CActionBase() {
    ShutDown();
}

CTextString CActionBase::GetName() const {
    return m_name;
}

std::shared_ptr<CActionBase::WorkerRun> CActionBase::CurrentRun() const {
    std::lock_guard<std::mutex> lock(m_runLock);
    return m_worker;
}

int32_t CActionBase::Start() {
    std::lock_guard<std::mutex> lock(m_runLock);
    // Start refuses while a Process runs (m_idle 0), while an earlier run has not been collected
    // by WaitForWorker, or once shutdown has begun. Holding m_runLock makes this check and the
    // store of m_worker one step.
    if (!m_enabled || m_idle.load() == 0 || m_worker || m_shuttingDown) {
        return -1;
    }
    // This clears a stop request left by an earlier Stop, so the new Process does not end at once.
    m_stop = 0;
    auto run = std::make_shared<WorkerRun>();
    try {
        std::thread([this, run] {
            Process();
            run->done.Set();  // the last touch of this action by the worker
        }).detach();
    } catch (const std::exception&) {
        return -1;
    }
    // m_worker is stored only after the thread exists; if creating the thread throws, m_worker
    // stays empty.
    m_worker = std::move(run);
    return 0;
}

int32_t CActionBase::Stop() {
    m_stop = 1;
    return WaitForWorker();
}

int32_t CActionBase::WaitForWorker() {
    std::shared_ptr<WorkerRun> run = CurrentRun();
    if (!run) {
        return -1;
    }
    // On a timeout m_worker is kept, so Start keeps refusing until a later wait sees done.
    if (!run->done.Wait(static_cast<uint32_t>(m_stopTimeout))) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_runLock);
    if (m_worker == run) {
        m_worker.reset();
    }
    return 0;
}

bool CActionBase::WaitDone(uint32_t timeoutMs) const {
    std::shared_ptr<WorkerRun> run = CurrentRun();
    return !run || run->done.Wait(timeoutMs);
}

void CActionBase::ShutDown() {
    // The exchange lets only the first call do the work; the base destructor after a derived one
    // returns at once.
    if (m_shuttingDown.exchange(true)) {
        return;
    }
    m_stop = 1;
    if (std::shared_ptr<WorkerRun> run = CurrentRun()) {
        // Setting wake ends any Pause of the worker now, so the unbounded wait below is not held
        // up by a sleep.
        run->wake.Set();
        run->done.Wait(plat::kInfinite);
    }
}

void CActionBase::Pause(uint32_t milliseconds) {
    if (std::shared_ptr<WorkerRun> run = CurrentRun()) {
        run->wake.Wait(milliseconds);
    } else {
        plat::Sleep(milliseconds);
    }
}

void CActionBase::SendEvent(int32_t event, int32_t value, int32_t kind) {
    SendQueueEvent(event, value, kind);
}

void CActionBase::Finish(bool ok, const char* logClass, const char* failureReport) {
    SendEvent(MSG_EVE_SELF_ACTION_COMPLETED, ok ? EVENT_VALUE_OK : EVENT_VALUE_ERROR,
              EVENT_KIND_OTHER);
    WriteLog(LOG_DEBUG, "%s::Process - MSG_EVE_SELF_ACTION_COMPLETED %s", logClass,
             ok ? "OK" : "ERROR");
    // A null failureReport reports success even when ok is false.
    SendFeedbackReport(ok || failureReport == nullptr ? REPORT_ACTION_SUCCESS : failureReport);
    m_idle = 1;
}

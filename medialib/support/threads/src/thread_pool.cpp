// The skin library's thread pool: workers, the manager loop, stop and wait.
#include "mls/threads/thread_pool.h"

#include <string>

#include "platform/clock.h"
#include "platform/thread.h"
#include "thread_start.h"

// The process's single pool; its destructor ends the manager, then every worker, then frees the
// items still queued.
SkinControl::CThreadPool theThreadPool;

namespace SkinControl {

namespace {

// Every worker sleeps this long after each scan of the queue, so a due item waits about one poll
// before it is taken.
constexpr uint32_t kWorkerPollMs = 1;
// The manager wakes once per this period, so an exit request or a missing worker is acted on
// within one pass.
constexpr uint32_t kManagerPassMs = 100;
// StopAndWait polls in these steps: a time-out of 25 ms gives three steps (25, 15, 5), about 30 ms
// in all.
constexpr int32_t kStopStepMs = 10;

// Widens each char to a char16_t, which is exact because to_string gives only ASCII digits and a
// minus sign: -42 becomes u"-42".
std::u16string Utf16Digits(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Frees an item however its Run() is left: a killed worker unwinds past it.
struct ItemOwner {
    CThreadPool::CWorkItem* item;
    ~ItemOwner() { delete item; }
};

}  // namespace

CThreadPool::CThreadPool() = default;

CThreadPool::~CThreadPool() {
    Terminate();  // the manager, before the sets it walks go
    EndRemainingWorkers();
    for (CWorkItem* item : m_PendingItems) {
        delete item;
    }
}

plat::BOOL CThreadPool::Create(int32_t count, const char16_t* name) {
    CAutoLock lock(&m_Lock);
    // A count below 1 takes the processor count: 0 on an 8-processor machine gives 8 workers. Only
    // a processor count of 0 fails, before any worker exists.
    m_nWorkerCount = count < 1 ? static_cast<int32_t>(plat::GetProcessorCount()) : count;
    if (m_nWorkerCount < 1) {
        return FALSE;
    }
    if (name != nullptr) {
        mls_detail::CopyThreadName(m_szPoolName, kNameSize, name);
    }
    for (int32_t i = 0; i < m_nWorkerCount; ++i) {
        AddWorkerLocked();
    }
    // Released before the manager starts, since its passes take m_Lock themselves.
    lock.Unlock();
    Start(nullptr);
    return TRUE;
}

void CThreadPool::AddWorkerLocked() {
    auto* worker = new COneThread(this);
    // In the idle set before its thread exists, so the worker's first MoveLocked always finds it
    // there.
    m_IdleThreads.insert(worker);
    // A worker without a thread stays idle until a stop frees it.
    worker->StartWorker();
}

// Made held so the id is known for the name, which is set before Release: pool "Decode" and thread
// id 4120 give "ThreadPool: Decode, One Thread: 4120".
plat::BOOL CThreadPool::COneThread::StartWorker() {
    if (!CreateHeld()) {
        return FALSE;
    }
    const std::u16string name = u"ThreadPool: " + std::u16string(m_pPool->m_szPoolName) +
                                u", One Thread: " +
                                Utf16Digits(static_cast<int32_t>(GetThreadId()));
    SetName(name.c_str());
    Release();
    return TRUE;
}

// A null item is ignored; otherwise the pool owns it from here. Items are appended, and workers
// take the first due one in this order.
void CThreadPool::AddWorkItem(CWorkItem* item) {
    if (item == nullptr) {
        return;
    }
    CAutoLock lock(&m_Lock);
    item->m_dwQueuedTick = plat::GetTickCount();
    m_PendingItems.push_back(item);
}

// Items being run are no longer in the list; their workers free them when Run returns, and those
// items can see the exit request through m_pExitFlag.
void CThreadPool::RemoveAllWorkItems() {
    CAutoLock lock(&m_Lock);
    for (CWorkItem* item : m_PendingItems) {
        delete item;
    }
    m_PendingItems.clear();
    for (COneThread* worker : m_IdleThreads) {
        worker->SetExitRequest();
    }
    for (COneThread* worker : m_BusyThreads) {
        worker->SetExitRequest();
    }
    SetExitRequest();
}

// Caller holds m_Lock. A worker whose thread never started also counts as finished, so it is freed
// here too.
void CThreadPool::FreeFinishedLocked(WorkerSet& set) {
    for (auto it = set.begin(); it != set.end();) {
        if ((*it)->HasFinished()) {
            delete *it;
            it = set.erase(it);
        } else {
            ++it;
        }
    }
}

void CThreadPool::StopAndWait(int32_t timeoutMs) {
    RemoveAllWorkItems();
    // A time-out of 0 or less skips polling and kills every worker at once.
    for (int32_t remaining = timeoutMs; remaining > 0; remaining -= kStopStepMs) {
        plat::Sleep(kStopStepMs);
        CAutoLock lock(&m_Lock);
        FreeFinishedLocked(m_IdleThreads);
        FreeFinishedLocked(m_BusyThreads);
        FreeFinishedLocked(m_EndedThreads);
        if (m_IdleThreads.empty() && m_BusyThreads.empty() && m_EndedThreads.empty()) {
            break;
        }
    }
    EndRemainingWorkers();
    // The manager was asked to end and does so within one pass: once this
    // returns no thread of the pool runs, and the pool may be destroyed.
    while (!HasFinished()) {
        plat::Sleep(1);
    }
}

// The sets are emptied under the lock and the workers ended after it; a worker still finishing its
// Run then finds itself in no set, so its last MoveLocked moves nothing.
void CThreadPool::EndRemainingWorkers() {
    std::vector<COneThread*> remaining;
    {
        CAutoLock lock(&m_Lock);
        for (WorkerSet* set : {&m_IdleThreads, &m_BusyThreads, &m_EndedThreads}) {
            remaining.insert(remaining.end(), set->begin(), set->end());
            set->clear();
        }
    }
    for (COneThread* worker : remaining) {
        worker->Terminate();
        delete worker;
    }
}

// Inserts only when the worker was in from, so a worker taken out of every set is never put back.
void CThreadPool::MoveLocked(COneThread* worker, WorkerSet& from, WorkerSet& to) {
    if (from.erase(worker) > 0) {
        to.insert(worker);
    }
}

uint32_t CThreadPool::Run() {
    if (IsExitRequested()) {
        return 0;
    }
    do {
        plat::Sleep(kManagerPassMs);
        CAutoLock lock(&m_Lock);
        FreeFinishedLocked(m_EndedThreads);
        if (!m_IdleThreads.empty()) {
            if (m_PendingItems.empty() &&
                m_IdleThreads.size() > static_cast<size_t>(m_nWorkerCount)) {
                // Count 2 with 5 idle workers asks the 3rd, 4th and 5th in set order to leave.
                int32_t number = 1;
                for (COneThread* worker : m_IdleThreads) {
                    if (number++ > m_nWorkerCount) {
                        worker->SetExitRequest();
                    }
                }
            }
        } else if (!m_PendingItems.empty()) {
            // Only when no worker is idle and items wait; one worker per pass.
            AddWorkerLocked();
        }
    } while (!IsExitRequested());
    return 0;
}

uint32_t CThreadPool::COneThread::Run() {
    CThreadPool& pool = *m_pPool;
    while (!IsExitRequested()) {
        CWorkItem* item = nullptr;
        {
            CAutoLock lock(&pool.m_Lock);
            const uint32_t now = plat::GetTickCount();
            auto& pending = pool.m_PendingItems;
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                // Due once queued tick + delay lies before now; compared by
                // signed difference, so the 49.7-day wrap changes nothing.
                const uint32_t due = (*it)->m_dwQueuedTick + (*it)->m_dwDelay;
                // Queued at 1000 with delay 50 is due at 1050: now 1050 gives 0 and waits, 1051
                // takes it. Queued 0xFFFFFFF0 with delay 0x20 is due at 0x10 and taken at now
                // 0x11.
                if (static_cast<int32_t>(now - due) > 0) {
                    item = *it;
                    pending.erase(it);
                    break;
                }
            }
        }
        if (item != nullptr) {
            {
                CAutoLock lock(&pool.m_Lock);
                // Busy while its item runs, so the manager neither counts it idle nor asks it to
                // leave.
                pool.MoveLocked(this, pool.m_IdleThreads, pool.m_BusyThreads);
            }
            {
                ItemOwner owner{item};
                item->m_pExitFlag = &m_bExitRequest;
                item->Run();
            }
            CAutoLock lock(&pool.m_Lock);
            pool.MoveLocked(this, pool.m_BusyThreads, pool.m_IdleThreads);
        }
        plat::Sleep(kWorkerPollMs);
    }
    CAutoLock lock(&pool.m_Lock);
    // The manager's next pass frees it from the ended set once its thread has finished.
    pool.MoveLocked(this, pool.m_IdleThreads, pool.m_EndedThreads);
    return 0;
}

}  // namespace SkinControl

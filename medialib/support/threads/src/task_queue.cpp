// The timed task queue and its worker loop.
#include "mls/threads/task_queue.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

constexpr char16_t kWorkerName[] = u"任务队列工作线程";
// A task due this soon starts an idle worker even while another is busy.
constexpr int32_t kStartSoonMs = 10;
constexpr uint32_t kPollMs = 50;

// Tick comparisons by signed 32-bit difference: a due tick just before the
// 49.7-day wrap is due just after it, and a delay across the wrap still
// waits.
bool IsDue(uint32_t dueTick, uint32_t now) {
    return static_cast<int32_t>(now - dueTick) >= 0;
}

bool IsDueSoon(uint32_t dueTick, uint32_t now) {
    return static_cast<int32_t>(dueTick - now) < kStartSoonMs;
}

uint32_t DueTickOfKey(uint64_t key) {
    return static_cast<uint32_t>(key >> 16);
}

// Keys mostly grow, so the end is the usual place of a new one. False when
// the key is taken.
template <typename Map>
bool TryInsert(Map& tasks, uint64_t key, CTaskObjectBase* task) {
    const size_t before = tasks.size();
    tasks.emplace_hint(tasks.end(), key, task);
    return tasks.size() != before;
}

// Frees an auto-deleting task however its Run() is left: a killed worker
// unwinds past it.
struct TaskOwner {
    CTaskObjectBase* task;
    bool owns;
    ~TaskOwner() {
        if (owns) {
            delete task;
        }
    }
};

}  // namespace

plat::BOOL CTaskObjectBase::IsThreadExiting() {
    return m_pThread != nullptr ? m_pThread->IsExitRequested() : FALSE;
}

CTaskqueue::~CTaskqueue() {
    CancelAllTasks();
}

int32_t CTaskqueue::Start(int32_t count) {
    CCritSectionLock lock(&m_Lock);
    m_dwFlags = 0;
    const size_t wanted = static_cast<size_t>(std::clamp(count, 1, kMaxWorkers));
    size_t total = m_BusyThreads.size() + m_IdleThreads.size();
    while (total > wanted && !m_IdleThreads.empty()) {
        delete *m_IdleThreads.begin();
        m_IdleThreads.erase(m_IdleThreads.begin());
        --total;
    }
    for (; total < wanted; ++total) {
        m_IdleThreads.insert(new CTaskThread(this));
    }
    return 0;
}

uint64_t CTaskqueue::AddTask(CTaskObjectBase* task) {
    if (task == nullptr) {
        return 0;
    }
    CCritSectionLock lock(&m_Lock);
    const uint32_t due = task->m_dwDueTick;
    auto nextKey = [&] {
        if (m_dwSequence > kLastSequence) {
            m_dwSequence = 1;
        }
        return static_cast<uint64_t>(due) * 65536 + m_dwSequence++;
    };
    uint64_t key = nextKey();
    if ((m_dwFlags & (kStopping | kStopRequested)) != 0) {
        task->Cancel();
        delete task;
        return key;
    }
    // A key still taken (a whole cycle of sequence numbers queued at one due
    // tick) moves on to the next free one: a task is never overwritten.
    for (uint32_t tries = 0; !TryInsert(m_Tasks, key, task); ++tries) {
        if (tries == kLastSequence) {
            task->Cancel();
            delete task;
            return 0;
        }
        key = nextKey();
    }
    if (!m_IdleThreads.empty() && (m_BusyThreads.empty() || IsDueSoon(due, plat::GetTickCount()))) {
        StartIdleWorkerLocked();
    }
    return key;
}

void CTaskqueue::StartIdleWorkerLocked() {
    for (CTaskThread* worker : m_IdleThreads) {
        if (worker->StartThread(kWorkerName)) {
            m_IdleThreads.erase(worker);
            m_BusyThreads.insert(worker);
            return;
        }
    }
}

bool CTaskqueue::MoveLocked(CTaskThread* worker, WorkerSet& from, WorkerSet& to) {
    if (from.erase(worker) == 0) {
        return false;
    }
    to.insert(worker);
    return true;
}

void CTaskqueue::RequestStop() {
    CCritSectionLock lock(&m_Lock);
    m_dwFlags |= kStopRequested;
    for (const WorkerSet* set : {&m_BusyThreads, &m_LeavingThreads}) {
        for (CTaskThread* worker : *set) {
            worker->RequestExit();
        }
    }
}

plat::BOOL CTaskqueue::Stop(plat::BOOL useTimeout, int32_t timeoutMs) {
    const int32_t perWorker = useTimeout ? timeoutMs : kDefaultStopMs;
    std::vector<CTaskThread*> workers;
    {
        // Taken out of their sets here, so that a worker moving itself to the
        // leaving set meanwhile is not stopped and freed twice.
        CCritSectionLock lock(&m_Lock);
        m_dwFlags |= kStopping;
        workers.assign(m_BusyThreads.begin(), m_BusyThreads.end());
        workers.insert(workers.end(), m_IdleThreads.begin(), m_IdleThreads.end());
        m_BusyThreads.clear();
        m_IdleThreads.clear();
    }
    for (CTaskThread* worker : workers) {
        worker->StopThreadAndWait(nullptr, perWorker);
        delete worker;
    }
    for (;;) {
        CTaskThread* worker = nullptr;
        {
            CCritSectionLock lock(&m_Lock);
            if (m_LeavingThreads.empty()) {
                break;
            }
            worker = *m_LeavingThreads.begin();
            m_LeavingThreads.erase(m_LeavingThreads.begin());
        }
        worker->StopThreadAndWait(nullptr, perWorker);
        delete worker;
    }
    CancelAllTasks();
    CCritSectionLock lock(&m_Lock);
    m_dwFlags &= ~kStopping;
    return TRUE;
}

void CTaskqueue::CancelAllTasks() {
    CCritSectionLock lock(&m_Lock);
    while (!m_Tasks.empty()) {
        CTaskObjectBase* task = m_Tasks.begin()->second;
        m_Tasks.erase(m_Tasks.begin());  // first: Cancel() may add tasks
        task->Cancel();
        if (task->IsAutoDelete()) {
            delete task;
        }
    }
}

plat::BOOL CTaskqueue::RemoveTask(uint64_t key) {
    CCritSectionLock lock(&m_Lock);
    const auto it = m_Tasks.find(key);
    if (it == m_Tasks.end()) {
        return m_Tasks.empty() ? TRUE : FALSE;
    }
    CTaskObjectBase* task = it->second;
    m_Tasks.erase(it);
    if (task->IsAutoDelete()) {
        delete task;
    }
    return TRUE;
}

plat::BOOL CTaskqueue::DropFirstTask() {
    CCritSectionLock lock(&m_Lock);
    if (!m_Tasks.empty()) {
        m_Tasks.erase(m_Tasks.begin());
    }
    return TRUE;
}

void CTaskqueue::SuspendAll() {
    CCritSectionLock lock(&m_Lock);
    m_dwFlags |= kStopRequested;
    for (const WorkerSet* set : {&m_BusyThreads, &m_LeavingThreads}) {
        for (CTaskThread* worker : *set) {
            worker->Suspend();
        }
    }
}

uint32_t CTaskThread::ThreadWorkFunc() {
    CTaskqueue& queue = *m_pQueue;
    // Nothing sets it: waiting on it is the worker's 50-ms pause between
    // polls, and a kill point.
    plat::Event idle(plat::EventReset::Manual, false);
    // A tick once seen has passed for good: the clock is read again only when
    // the first task is not due by the last reading.
    uint32_t seen = plat::GetTickCount();
    for (;;) {
        queue.m_Lock.Lock();
        auto& tasks = queue.m_Tasks;
        const bool due = !tasks.empty() &&
                         (IsDue(DueTickOfKey(tasks.begin()->first), seen) ||
                          IsDue(DueTickOfKey(tasks.begin()->first), seen = plat::GetTickCount()));
        if (!due) {
            queue.m_Lock.Unlock();
            idle.Wait(kPollMs);
            if (IsExitRequested()) {
                return 0;
            }
            continue;
        }
        CTaskObjectBase* task = tasks.begin()->second;
        const bool isLong = task->IsLongTask() == TRUE;
        tasks.erase(tasks.begin());
        if (isLong && CTaskqueue::MoveLocked(this, queue.m_BusyThreads, queue.m_LeavingThreads)) {
            queue.m_IdleThreads.insert(new CTaskThread(&queue));
        }
        if ((queue.m_dwFlags & (CTaskqueue::kStopping | CTaskqueue::kStopRequested)) == 0 &&
            !tasks.empty()) {
            queue.StartIdleWorkerLocked();
        }
        queue.m_Lock.Unlock();

        const bool autoDelete = task->IsAutoDelete() == TRUE;
        task->m_pThread = this;
        m_strTaskName = task->m_strName;
        {
            TaskOwner owner{task, autoDelete};
            task->Run();
        }
        if (IsExitRequested()) {
            return 0;
        }
        if (isLong) {
            CCritSectionLock lock(&queue.m_Lock);
            // Whoever takes a leaving worker out of the set frees it: here
            // the thread itself, at its end.
            if (queue.m_LeavingThreads.erase(this) > 0) {
                m_bAutoDelete = TRUE;
            }
            return 0;
        }
    }
}

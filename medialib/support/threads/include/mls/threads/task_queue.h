// The timed task queue: CTaskqueue runs CTaskObjectBase tasks on its own
// CTaskThread workers, none before its due tick, in the order of due tick
// and then of arrival.
//
// A task belongs to the queue once added. The queue's lock guards the task
// map and the worker sets; tasks run with it released, so a task may add
// tasks to its own queue. A task that declares itself long takes its worker
// out of the queue's sets; a fresh worker takes its place and the leaving
// worker frees itself once the task is done, unless a stop reaches it first.
//
// Owners stop a queue with RequestStop() and then Stop(TRUE, 300) before
// destroying it; Stop() ends the workers (terminating those that do not end
// in time) and drops the queued tasks.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "mls/threads/crit_section.h"
#include "mls/threads/task_node_pool.h"
#include "mls/threads/thread_object.h"
#include "platform/win_types.h"

class CTaskObjectBase {
public:
    CTaskObjectBase() = default;
    virtual ~CTaskObjectBase() = default;
    CTaskObjectBase(const CTaskObjectBase&) = delete;
    CTaskObjectBase& operator=(const CTaskObjectBase&) = delete;

    // The work, on a worker thread.
    virtual void Run() {}
    // Called instead of Run() when the task is dropped.
    virtual void Cancel() {}
    // TRUE: the queue frees the task after Run() or Cancel().
    virtual plat::BOOL IsAutoDelete() { return TRUE; }
    // TRUE: the task's worker leaves the queue while the task runs.
    virtual plat::BOOL IsLongTask() { return FALSE; }

    // TRUE once the worker running the task is asked to exit (the queue is
    // being stopped); Run() polls it to give up early.
    plat::BOOL IsThreadExiting();

    // Not run before the tick count reaches it; set by the derived task
    // (the tick count at its construction, for every task of the control).
    uint32_t m_dwDueTick = 0;
    // The worker running the task; set just before Run().
    CThreadObject* m_pThread = nullptr;
    std::string m_strName;
};

class CTaskqueue;

class CTaskThread : public CThreadObject {
public:
    explicit CTaskThread(CTaskqueue* queue) : m_pQueue(queue) {}

protected:
    uint32_t ThreadWorkFunc() override;

private:
    friend class CTaskqueue;
    CTaskqueue* m_pQueue;
    std::string m_strTaskName;  // of the task it last took
};

class CTaskqueue {
public:
    // Sequence numbers run 1..kLastSequence, then start at 1 again.
    static constexpr uint32_t kLastSequence = 0xFF00;
    static constexpr int32_t kMaxWorkers = 200;
    // Per worker, when Stop() is not given a time-out.
    static constexpr int32_t kDefaultStopMs = 100000;

    CTaskqueue() = default;
    // Drops the queued tasks. Does not stop workers: owners stop first.
    virtual ~CTaskqueue();
    CTaskqueue(const CTaskqueue&) = delete;
    CTaskqueue& operator=(const CTaskqueue&) = delete;

    // Sets the number of workers (clamped to 1..200), making or freeing
    // idle ones; starts none; clears both stop flags. Returns 0.
    int32_t Start(int32_t count);
    // Queues a task under (due tick x 65536 + sequence) and returns the key;
    // 0 for a null task. While the queue stops or after a stop request the
    // task is cancelled and freed at once instead.
    uint64_t AddTask(CTaskObjectBase* task);
    // Asks every running worker to exit and cancels later tasks at once
    // until the next Start(). Does not wait.
    void RequestStop();
    // Stops every worker with StopThread (the time-out when `useTimeout`,
    // else 100000 ms per worker), frees them and drops the queued tasks.
    // The result means nothing.
    plat::BOOL Stop(plat::BOOL useTimeout, int32_t timeoutMs);
    // Cancels every queued task in key order, freeing the auto-deleting ones.
    void CancelAllTasks();
    // Removes the task with the key, freeing it when it auto-deletes (it is
    // not cancelled). A missing key gives FALSE, or TRUE when nothing is
    // queued.
    plat::BOOL RemoveTask(uint64_t key);
    // Forgets the first task without cancelling or freeing it.
    plat::BOOL DropFirstTask();
    // Marks the queue as asked to stop and parks every running worker at its
    // next kill point for good.
    void SuspendAll();

protected:
    static constexpr uint32_t kStopping = 1;
    static constexpr uint32_t kStopRequested = 2;

    using WorkerSet = std::set<CTaskThread*>;  // ordered by address

    // Starts the first idle worker that starts, moving it to the busy set;
    // under the lock.
    void StartIdleWorkerLocked();
    // Moves a worker between sets, only if it is still in `from` (a stop may
    // have taken it out).
    static bool MoveLocked(CTaskThread* worker, WorkerSet& from, WorkerSet& to);

    using TaskMap =
        std::map<uint64_t, CTaskObjectBase*, std::less<uint64_t>,
                 mls_detail::TaskNodeAllocator<std::pair<const uint64_t, CTaskObjectBase*>>>;

    mls_detail::TaskNodePool m_TaskNodes;  // the map's nodes; before the map
    TaskMap m_Tasks{TaskMap::allocator_type(&m_TaskNodes)};
    CCritSection m_Lock;
    WorkerSet m_IdleThreads;     // made, not started
    WorkerSet m_BusyThreads;     // started
    WorkerSet m_LeavingThreads;  // running a long task
    uint32_t m_dwSequence = 0;
    uint32_t m_dwFlags = 0;

private:
    friend class CTaskThread;
};

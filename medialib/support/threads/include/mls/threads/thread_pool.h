// SkinControl::CThreadPool: a small pool that runs delayed work items on
// worker threads it grows and trims by itself, and the control's one pool,
// theThreadPool.
//
// Workers poll the pending items about once a millisecond; the manager
// thread makes a pass every 100 ms, frees ended workers, asks idle workers
// beyond the worker count to end when nothing is pending, and adds one
// worker when every worker is busy and an item waits. Items and workers
// belong to the pool once handed over; every access to the pending items,
// the worker sets and the worker count is made under the pool lock, and an
// item's work runs outside it (an item may add items).
//
// Owners call RemoveAllWorkItems() and then StopAndWait() (or Stop(), the
// same operation) before the pool is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

#include "mls/threads/crit_section.h"
#include "mls/threads/thread_base.h"
#include "platform/critical_section.h"
#include "platform/win_types.h"

namespace SkinControl {

class CThreadPool : public CThreadBase {
public:
    class COneThread;

    // A piece of work, run once by a worker when its delay has passed.
    class CWorkItem {
    public:
        explicit CWorkItem(uint32_t delay = 0) : m_dwDelay(delay) {}
        // The work itself.
        virtual void Run() {}
        virtual ~CWorkItem() { m_pExitFlag = nullptr; }
        CWorkItem(const CWorkItem&) = delete;
        CWorkItem& operator=(const CWorkItem&) = delete;

        // TRUE once the worker running the item is asked to end; long items
        // poll it.
        plat::BOOL IsExitRequested() const {
            return m_pExitFlag != nullptr ? m_pExitFlag->load() : FALSE;
        }
        uint32_t GetDelay() const { return m_dwDelay; }
        uint32_t GetQueuedTick() const { return m_dwQueuedTick; }

    private:
        friend class CThreadPool;
        friend class COneThread;
        // The running worker's exit request; set just before Run().
        const std::atomic<plat::BOOL>* m_pExitFlag = nullptr;
        uint32_t m_dwDelay;
        uint32_t m_dwQueuedTick = 0;  // stamped by AddWorkItem
    };

    // A worker: its Run() is the worker loop.
    class COneThread : public CThreadBase {
    public:
        explicit COneThread(CThreadPool* pool) : m_pPool(pool) {}
        // Starts the thread, named "ThreadPool: <pool name>, One Thread: <id>"
        // before its loop runs. FALSE when no thread could be made.
        plat::BOOL StartWorker();
        uint32_t Run() override;

    private:
        CThreadPool* m_pPool;
    };

    CThreadPool();
    // Stops the manager, ends and frees the workers left and the pending
    // items.
    ~CThreadPool() override;

    // Starts `count` workers (one per processor when below 1) and the
    // manager; `name` (cut to 259 characters) names the workers. FALSE when
    // the count stays below 1.
    plat::BOOL Create(int32_t count, const char16_t* name);
    // Queues an item, stamped with the current tick; the pool owns it.
    void AddWorkItem(CWorkItem* item);
    // Frees the pending items and asks every worker and the manager to end.
    void RemoveAllWorkItems();
    // RemoveAllWorkItems(), then frees workers as their threads end, for at
    // most `timeoutMs` in 10-ms steps; then terminates (exit code -1) and
    // frees the workers left, and waits for the manager's last pass.
    void StopAndWait(int32_t timeoutMs);
    void Stop(int32_t timeoutMs) { StopAndWait(timeoutMs); }

    // The manager loop.
    uint32_t Run() override;

protected:
    using WorkerSet = std::set<COneThread*>;  // ordered by address

    // Puts a new worker in the idle set and starts it; under the lock.
    void AddWorkerLocked();
    // Frees the workers of `set` whose thread procedure has finished; under
    // the lock.
    void FreeFinishedLocked(WorkerSet& set);
    // Takes every worker out of the sets, then kills and frees them outside
    // the lock (a dying worker may take it once more).
    void EndRemainingWorkers();
    // Moves a worker between sets, only if it is still in `from` (a stop may
    // have taken it out).
    void MoveLocked(COneThread* worker, WorkerSet& from, WorkerSet& to);

    int32_t m_nWorkerCount = 1;
    std::vector<CWorkItem*> m_PendingItems;
    WorkerSet m_BusyThreads;
    WorkerSet m_IdleThreads;
    WorkerSet m_EndedThreads;
    plat::CriticalSection m_Lock;
    char16_t m_szPoolName[kNameSize] = {};
};

}  // namespace SkinControl

// The control's pool, built when the library loads.
extern SkinControl::CThreadPool theThreadPool;

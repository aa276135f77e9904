// The timed task queue: worker counts, keys and their sequence, run order by
// due tick and arrival, future tasks, stop requests and stops, long tasks and
// their self-freeing workers, the tick wrap, and tasks that must be killed.
#include "mls/threads/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "thread_test_support.h"

namespace {

using vxt_test::AdvanceInSteps;
using vxt_test::Eventually;

using namespace std::chrono_literals;

// What happened to the tasks, in order: "A run", "A cancelled", "A freed".
class Journal {
public:
    // Every method takes the mutex: tasks log from worker threads while the test thread reads.
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    // A copy, so a later Add cannot change what an assertion compares.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool Has(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    int Count(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct TaskSpec {
    std::string name;
    // Defaults to the tick when the spec is made, so the task is due at once; {"k", 7} sets only
    // name and due tick.
    uint32_t dueTick = plat::GetTickCount();
    plat::BOOL autoDelete = TRUE;
    plat::BOOL longTask = FALSE;
    std::function<void(CTaskObjectBase&)> work;
};

class RecordingTask : public CTaskObjectBase {
public:
    RecordingTask(Journal& journal, TaskSpec spec) : journal_(journal), spec_(std::move(spec)) {
        m_dwDueTick = spec_.dueTick;
        m_strName = spec_.name;
    }
    // This line is how the tests see whether the queue freed a task.
    ~RecordingTask() override { journal_.Add(spec_.name + " freed"); }
    void Run() override {
        journal_.Add(spec_.name + " run");
        if (spec_.work) {
            spec_.work(*this);
        }
    }
    void Cancel() override { journal_.Add(spec_.name + " cancelled"); }
    plat::BOOL IsAutoDelete() override { return spec_.autoDelete; }
    plat::BOOL IsLongTask() override { return spec_.longTask; }

private:
    Journal& journal_;
    TaskSpec spec_;
};

// The queue with its worker sets readable.
class QueueProbe : public CTaskqueue {
public:
    // Read under m_Lock, the lock the worker sets are guarded by.
    size_t Idle() { return Size(m_IdleThreads); }
    size_t Busy() { return Size(m_BusyThreads); }
    size_t Leaving() { return Size(m_LeavingThreads); }
    size_t Queued() {
        CCritSectionLock lock(&m_Lock);
        return m_Tasks.size();
    }

private:
    size_t Size(const WorkerSet& set) {
        CCritSectionLock lock(&m_Lock);
        return set.size();
    }
};

class TaskQueueTest : public ::testing::Test {
protected:
    // Runs also after an ASSERT ends a test early, so no worker outlives the journal its tasks
    // write to.
    void TearDown() override {
        plat::SetClockMode(plat::ClockMode::Real);
        queue.RequestStop();
        queue.Stop(TRUE, 300);
    }
    // A raw pointer: the queue owns it once added, otherwise the test does.
    CTaskObjectBase* Task(TaskSpec spec) { return new RecordingTask(journal, std::move(spec)); }

    Journal journal;
    QueueProbe queue;
};

TEST_F(TaskQueueTest, StartClampsTheWorkerCountAndNeverDropsBusyWorkers) {
    struct Case {
        int32_t count;
        size_t workers;
    };
    // 0 and -3 both give one worker, and 500 is capped at 200.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{500, 200}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(queue.Start(c.count), 0);
        EXPECT_EQ(queue.Idle() + queue.Busy(), c.workers);
    }
    // A started worker stays when the count shrinks below the workers.
    queue.AddTask(Task({"A"}));
    ASSERT_TRUE(Eventually([&] { return journal.Has("A freed"); }));
    // After three workers, the expected counts show the idle ones dropped while the worker that
    // ran A stays busy after A was freed.
    queue.Start(1);
    EXPECT_EQ(queue.Busy(), 1u);
    EXPECT_EQ(queue.Idle(), 0u);
}

TEST_F(TaskQueueTest, KeysAreDueTickTimesSixtyFiveThousandFiveHundredThirtySixPlusASequence) {
    EXPECT_EQ(queue.AddTask(nullptr), 0u);
    // After the request each add cancels its task at once, so none of these tasks ever runs.
    queue.RequestStop();  // every task is then cancelled at once, keys still given
    const uint64_t base = uint64_t{7} * 65536;
    auto add = [&] { return queue.AddTask(Task({"k", 7})); };
    EXPECT_EQ(add(), base + 0);  // the first key of a queue
    for (uint32_t sequence = 1; sequence <= CTaskqueue::kLastSequence; ++sequence) {
        ASSERT_EQ(add(), base + sequence);
    }
    EXPECT_EQ(add(), base + 1);  // after 65280 the sequence starts at 1
    // One first key, the kLastSequence keys of the loop and the last add: 1 + 65280 + 1.
    EXPECT_EQ(journal.Count("k cancelled"), 65282);
}

TEST_F(TaskQueueTest, TasksRunByDueTickThenInTheOrderTheyWereAdded) {
    // In manual mode the tick moves only by AdvanceClock, so the 20 ms real sleep below leaves
    // every task undue.
    plat::SetClockMode(plat::ClockMode::Manual);
    const uint32_t now = plat::GetTickCount();
    queue.Start(1);
    queue.AddTask(Task({"A", now + 20}));
    queue.AddTask(Task({"B", now + 20}));
    queue.AddTask(Task({"C", now + 10}));  // added last, due first
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(journal.Has("C run"));
    plat::AdvanceClock(60);  // at once: all three due at the next poll
    ASSERT_TRUE(Eventually([&] { return journal.Has("B freed"); }));
    // One worker runs each task to its free before taking the next; C is due earliest, and A
    // precedes B because it was added first at the same tick.
    const std::vector<std::string> expected = {"C run",   "C freed", "A run",
                                               "A freed", "B run",   "B freed"};
    EXPECT_EQ(journal.Lines(), expected);
}

TEST_F(TaskQueueTest, FutureTaskWaitsForItsTickWithoutStartingAnotherWorker) {
    plat::SetClockMode(plat::ClockMode::Manual);
    queue.Start(2);
    // Start(2) yet a single worker runs; after its task it stays in the busy set.
    queue.AddTask(Task({"first"}));  // no worker is busy: starts one
    ASSERT_TRUE(Eventually([&] { return journal.Has("first freed"); }));
    EXPECT_EQ(queue.Busy(), 1u);
    const uint32_t due = plat::GetTickCount() + 1000;
    queue.AddTask(Task({"later", due}));
    EXPECT_EQ(queue.Busy(), 1u);  // not due within 10 ms and a worker is busy
    EXPECT_EQ(queue.Idle(), 1u);
    // One tick before the due tick, so the task must still wait.
    AdvanceInSteps(999);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(journal.Has("later run"));
    AdvanceInSteps(60);  // the busy worker's next poll
    ASSERT_TRUE(Eventually([&] { return journal.Has("later run"); }));
    EXPECT_EQ(queue.Busy(), 1u);
}

TEST_F(TaskQueueTest, TaskQueuedBeforeTheTickWrapRunsAfterIt) {
    plat::SetClockMode(plat::ClockMode::Manual);
    // Puts the tick 16 below the wrap.
    plat::AdvanceClock(static_cast<uint32_t>(0xFFFFFFF0u - plat::GetTickCount()));
    queue.Start(1);
    queue.AddTask(Task({"first"}));  // starts the worker
    ASSERT_TRUE(Eventually([&] { return journal.Has("first freed"); }));
    queue.AddTask(Task({"wrap", 0xFFFFFFFFu}));
    // 0xFFFFFFF0 + 40 wraps to 0x18, numerically below the due tick 0xFFFFFFFF, yet the task must
    // count as due.
    plat::AdvanceClock(40);  // at once across the wrap: no poll sees 0xFFFFFFFF
    EXPECT_LT(plat::GetTickCount(), 0x100u);
    AdvanceInSteps(60);
    EXPECT_TRUE(Eventually([&] { return journal.Has("wrap run"); }));
}

TEST_F(TaskQueueTest, TaskAddedAfterAStopRequestIsCancelledAndFreedWhateverItSays) {
    queue.Start(1);
    queue.RequestStop();
    const uint32_t due = plat::GetTickCount();
    // The first key of this queue, sequence 0; the task is cancelled and freed although its spec
    // says not to delete it.
    EXPECT_EQ(queue.AddTask(Task({"late", due, FALSE})), uint64_t{due} * 65536);
    const std::vector<std::string> expected = {"late cancelled", "late freed"};
    EXPECT_EQ(journal.Lines(), expected);
    EXPECT_EQ(queue.Queued(), 0u);
    // Start clears the request.
    queue.Start(1);
    queue.AddTask(Task({"again"}));
    EXPECT_TRUE(Eventually([&] { return journal.Has("again run"); }));
}

TEST_F(TaskQueueTest, StopCancelsQueuedTasksAndFreesOnlyTheAutoDeletingOnes) {
    queue.Start(1);
    const uint32_t later = plat::GetTickCount() + 60000;
    // Not auto-deleting, so the test frees it after the stop.
    CTaskObjectBase* kept = Task({"kept", later, FALSE});
    queue.AddTask(Task({"owned", later}));
    queue.AddTask(kept);
    queue.RequestStop();
    queue.Stop(TRUE, 300);
    EXPECT_TRUE(journal.Has("owned cancelled"));
    EXPECT_TRUE(journal.Has("owned freed"));
    EXPECT_TRUE(journal.Has("kept cancelled"));
    EXPECT_FALSE(journal.Has("kept freed"));
    EXPECT_EQ(queue.Busy() + queue.Idle() + queue.Queued(), 0u);
    delete kept;
}

TEST_F(TaskQueueTest, RunMayAddToItsOwnQueue) {
    queue.Start(1);
    queue.AddTask(Task({"parent", plat::GetTickCount(), TRUE, FALSE,
                        [&](CTaskObjectBase&) { queue.AddTask(Task({"child"})); }}));
    EXPECT_TRUE(Eventually([&] { return journal.Has("child freed"); }));
}

TEST_F(TaskQueueTest, LongTaskLeavesAReplacementAndItsWorkerFreesItself) {
    queue.Start(1);
    plat::Event gate;
    std::atomic<CThreadObject*> longWorker{nullptr};
    queue.AddTask(Task({"long", plat::GetTickCount(), TRUE, TRUE, [&](CTaskObjectBase& task) {
                            // m_pThread names the worker running this task; the gate keeps it in
                            // the long task until the test opens it.
                            longWorker = task.m_pThread;
                            gate.Wait();
                        }}));
    // The expected counts: the long task's worker moves to the leaving set and a new idle worker
    // replaces it.
    ASSERT_TRUE(Eventually([&] { return queue.Leaving() == 1; }));
    EXPECT_EQ(queue.Busy(), 0u);
    EXPECT_EQ(queue.Idle(), 1u);
    // The queue goes on while the long task runs.
    queue.AddTask(Task({"short"}));
    ASSERT_TRUE(Eventually([&] { return journal.Has("short freed"); }));
    // The short task ran on the replacement, which now counts as busy.
    EXPECT_EQ(queue.Busy(), 1u);
    gate.Set();
    // The leaving worker took itself out and freed itself (ASan sees a
    // double free or a leak).
    EXPECT_TRUE(Eventually([&] { return queue.Leaving() == 0 && journal.Has("long freed"); }));
    EXPECT_NE(longWorker.load(), nullptr);
}

TEST_F(TaskQueueTest, LeavingWorkerIsFreedExactlyOnceWhileStopRacesIt) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        Journal roundJournal;
        auto* racing = new QueueProbe;
        racing->Start(1);
        // Task length grows by 50 µs each round (up to 1950 µs) and the stop comes 0 to 600 µs
        // after the add, so rounds meet the leaving worker at different points.
        const auto pause = std::chrono::microseconds(round * 50);
        racing->AddTask(new RecordingTask(
            roundJournal, {"long", plat::GetTickCount(), TRUE, TRUE,
                           [pause](CTaskObjectBase&) { std::this_thread::sleep_for(pause); }}));
        std::this_thread::sleep_for(std::chrono::microseconds((round % 7) * 100));
        racing->RequestStop();
        racing->Stop(TRUE, 300);
        // Deleted before the counts are read, so every free the queue does has happened.
        delete racing;
        // The stop may cancel the task before it runs, so running is at most once, but freeing is
        // exactly once.
        EXPECT_LE(roundJournal.Count("long run"), 1);
        EXPECT_EQ(roundJournal.Count("long freed"), 1);
    }
}

TEST_F(TaskQueueTest, TaskThatDoesNotEndIsTerminatedAndFreedWithItsWorker) {
    queue.Start(1);
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    std::atomic<CThreadObject*> worker{nullptr};
    queue.AddTask(Task({"stuck", plat::GetTickCount(), TRUE, FALSE, [&](CTaskObjectBase& task) {
                            worker = task.m_pThread;
                            sleeping = true;
                            // Ten minutes: only a kill ends this Run within the test.
                            plat::Sleep(600000);  // never looks at IsThreadExiting
                            woke = true;
                        }}));
    ASSERT_TRUE(Eventually([&] { return sleeping.load(); }));
    EXPECT_EQ(worker.load()->IsExitRequested(), FALSE);
    queue.RequestStop();
    // RequestStop sets the exit flag of a worker that is inside a task.
    EXPECT_EQ(worker.load()->IsExitRequested(), TRUE);
    const auto start = std::chrono::steady_clock::now();
    // The 100 ms time-out must end with the worker killed; woke stays false because the body never
    // resumes, yet the task is freed.
    queue.Stop(TRUE, 100);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(journal.Has("stuck freed"));
    EXPECT_FALSE(woke);
    EXPECT_EQ(queue.Busy() + queue.Idle() + queue.Leaving(), 0u);
}

TEST_F(TaskQueueTest, SuspendAllParksTheWorkersUntilAStopEndsThem) {
    queue.Start(1);
    std::atomic<int> rounds{0};
    queue.AddTask(Task({"loop", plat::GetTickCount(), TRUE, FALSE, [&](CTaskObjectBase&) {
                            for (;;) {
                                ++rounds;
                                plat::Sleep(1);
                            }
                        }}));
    ASSERT_TRUE(Eventually([&] { return rounds > 3; }));
    queue.SuspendAll();
    // Gives the suspend time to take hold before the count is sampled.
    std::this_thread::sleep_for(20ms);
    const int parkedAt = rounds;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rounds, parkedAt);
    // Added after SuspendAll, so it is cancelled at once.
    queue.AddTask(Task({"after"}));  // the suspend also asked the queue to stop
    EXPECT_TRUE(journal.Has("after cancelled"));
    queue.Stop(TRUE, 100);
    EXPECT_TRUE(journal.Has("loop freed"));
}

TEST_F(TaskQueueTest, RemoveAndDropWorkOnTheQueuedTasks) {
    // Not started: tasks stay queued.
    const uint32_t later = plat::GetTickCount() + 60000;
    // Never started, so tasks stay queued; an unknown key gives TRUE only while the queue is
    // empty.
    EXPECT_EQ(queue.RemoveTask(12345), TRUE);  // nothing queued
    const uint64_t first = queue.AddTask(Task({"first", later}));
    CTaskObjectBase* dropped = Task({"dropped", later + 1});
    const uint64_t second = queue.AddTask(dropped);
    EXPECT_EQ(queue.RemoveTask(12345), FALSE);  // others are queued
    // Removing by key frees the task without cancelling it.
    EXPECT_EQ(queue.RemoveTask(first), TRUE);
    EXPECT_TRUE(journal.Has("first freed"));
    EXPECT_FALSE(journal.Has("first cancelled"));
    // Takes the first task out without freeing it, which the test then does itself.
    EXPECT_EQ(queue.DropFirstTask(), TRUE);  // the caller keeps the task
    EXPECT_EQ(queue.Queued(), 0u);
    EXPECT_EQ(queue.RemoveTask(second), TRUE);
    EXPECT_FALSE(journal.Has("dropped freed"));
    EXPECT_EQ(queue.DropFirstTask(), TRUE);  // empty: nothing happens
    delete dropped;
}

}  // namespace

// The skin library's thread pool: worker count and names, item delays and
// order (across the tick wrap too), growth while every worker is busy,
// trimming by address, and the stop that ends an item stuck in a sleep.
#include "mls/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "thread_test_support.h"

namespace {

using vxt_test::AdvanceInSteps;
using vxt_test::Eventually;

using namespace std::chrono_literals;
using SkinControl::CThreadPool;

// Puts the manual clock's 32-bit tick at `tick`.
void SetTick(uint32_t tick) {
    plat::AdvanceClock(static_cast<uint32_t>(tick - plat::GetTickCount()));
}

// The pool with its sets readable.
class PoolProbe : public CThreadPool {
public:
    using WorkerList = std::vector<COneThread*>;
    WorkerList Idle() { return Copy(m_IdleThreads); }
    WorkerList Busy() { return Copy(m_BusyThreads); }
    WorkerList Ended() { return Copy(m_EndedThreads); }
    size_t Pending() {
        SkinControl::CAutoLock lock(&m_Lock);
        return m_PendingItems.size();
    }
    size_t Workers() { return Idle().size() + Busy().size() + Ended().size(); }

private:
    WorkerList Copy(const WorkerSet& set) {
        SkinControl::CAutoLock lock(&m_Lock);
        return WorkerList(set.begin(), set.end());
    }
};

std::atomic<int> g_liveItems{0};

// Runs its work with what it saw; counts live items. The pool frees an item
// after its run, so tests keep what they check outside it.
class Item : public CThreadPool::CWorkItem {
public:
    Item(uint32_t delay, std::function<void(Item&)> work = {})
        : CWorkItem(delay), work_(std::move(work)) {
        ++g_liveItems;
    }
    ~Item() override { --g_liveItems; }
    void Run() override {
        ranAt = plat::GetTickCount();
        const char16_t* name = SkinControl::CThreadBase::CurrentThreadName();
        threadName = name != nullptr ? name : u"";
        threadId = plat::GetCurrentThreadId();
        if (work_) {
            work_(*this);
        }
    }

    uint32_t ranAt = 0;
    std::u16string threadName;
    uint32_t threadId = 0;

private:
    std::function<void(Item&)> work_;
};

class ThreadPoolTest : public ::testing::Test {
protected:
    // The stop waits in real time; tests on the manual clock go back to it.
    static void StopOnTheRealClock(CThreadPool& pool) {
        plat::SetClockMode(plat::ClockMode::Real);
        pool.StopAndWait(300);
    }

    void TearDown() override {
        plat::SetClockMode(plat::ClockMode::Real);
        plat::SetProcessorCountOverride(0);
    }
};

TEST_F(ThreadPoolTest, CreateWithZeroStartsOneWorkerPerProcessorWithItsName) {
    plat::SetProcessorCountOverride(4);
    PoolProbe pool;
    ASSERT_EQ(pool.Create(0, u"Reelbox theThreadPool"), TRUE);
    EXPECT_EQ(pool.Idle().size(), 4u);
    EXPECT_TRUE(Eventually([&] { return pool.IsRunning() == TRUE; }));  // the manager

    std::u16string name;
    uint32_t id = 0;
    std::atomic<bool> done{false};
    pool.AddWorkItem(new Item(0, [&](Item& item) {
        name = item.threadName;
        id = item.threadId;
        done = true;
    }));
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    const std::string digits = std::to_string(static_cast<int32_t>(id));
    EXPECT_EQ(name, u"ThreadPool: Reelbox theThreadPool, One Thread: " +
                        std::u16string(digits.begin(), digits.end()));
    pool.StopAndWait(300);
    EXPECT_EQ(pool.Workers(), 0u);
}

TEST_F(ThreadPoolTest, ItemsWaitForTheirDelayAndTheFirstAddedOfTheDueRunsFirst) {
    plat::SetClockMode(plat::ClockMode::Manual);
    PoolProbe pool;
    ASSERT_EQ(pool.Create(1, u"delays"), TRUE);

    // Delay 0: at least one tick after it was queued.
    std::atomic<uint32_t> ranAt{0};
    const uint32_t queued = plat::GetTickCount();
    pool.AddWorkItem(new Item(0, [&](Item& item) { ranAt = item.ranAt; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ranAt, 0u);
    AdvanceInSteps(1);
    ASSERT_TRUE(Eventually([&] { return ranAt != 0; }));
    EXPECT_EQ(ranAt - queued, 1u);

    // Delay 500, with an idle worker polling meanwhile.
    ranAt = 0;
    const uint32_t queuedLater = plat::GetTickCount();
    pool.AddWorkItem(new Item(500, [&](Item& item) { ranAt = item.ranAt; }));
    AdvanceInSteps(500);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ranAt, 0u);
    AdvanceInSteps(1);
    ASSERT_TRUE(Eventually([&] { return ranAt != 0; }));
    EXPECT_GT(ranAt - queuedLater, 500u);

    // Due together: the one added first runs first, although the later one
    // fell due earlier.
    std::mutex orderMutex;
    std::string order;
    auto note = [&](char c) {
        return [&, c](Item&) {
            std::lock_guard<std::mutex> lock(orderMutex);
            order += c;
        };
    };
    pool.AddWorkItem(new Item(300, note('A')));
    pool.AddWorkItem(new Item(100, note('B')));
    plat::AdvanceClock(301);  // at once: both are due at the next scan
    // The worker polls on the manual clock between items, so the clock moves
    // on until both have run however late the worker is scheduled.
    for (int ms = 0; ms < 10000 && g_liveItems != 0; ++ms) {
        AdvanceInSteps(1);
    }
    ASSERT_EQ(g_liveItems, 0);
    EXPECT_EQ(order, "AB");

    StopOnTheRealClock(pool);
}

TEST_F(ThreadPoolTest, DelaysAreMeasuredAcrossTheTickWrap) {
    plat::SetClockMode(plat::ClockMode::Manual);
    PoolProbe pool;
    ASSERT_EQ(pool.Create(1, u"wrap"), TRUE);
    SetTick(0xFFFFFFE0u);
    std::atomic<bool> beforeWrap{false};
    std::atomic<bool> acrossWrap{false};
    pool.AddWorkItem(new Item(10, [&](Item&) { beforeWrap = true; }));   // due at 0xFFFFFFEA
    pool.AddWorkItem(new Item(100, [&](Item&) { acrossWrap = true; }));  // due at 0x00000044
    AdvanceInSteps(1);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(acrossWrap);  // not early: its due tick lies past the wrap
    plat::AdvanceClock(39);    // at once across the wrap: the tick is now 8
    ASSERT_TRUE(Eventually([&] { return beforeWrap.load(); }));
    EXPECT_FALSE(acrossWrap);
    AdvanceInSteps(61);  // the tick is now 0x45
    ASSERT_TRUE(Eventually([&] { return g_liveItems == 0; }));
    StopOnTheRealClock(pool);
}

TEST_F(ThreadPoolTest, GrowsByOneWorkerPerPassWhileAllAreBusyThenTrimsTheLastByAddress) {
    plat::SetClockMode(plat::ClockMode::Manual);
    PoolProbe pool;
    const uint64_t created = plat::GetTickCount64();
    ASSERT_EQ(pool.Create(2, u"grow"), TRUE);
    std::this_thread::sleep_for(20ms);  // the manager sleeps towards its first pass
    plat::Event gate;
    for (int i = 0; i < 5; ++i) {
        pool.AddWorkItem(new Item(0, [&](Item&) { gate.Wait(); }));
    }
    AdvanceInSteps(1);
    ASSERT_TRUE(Eventually([&] { return pool.Busy().size() == 2; }));
    for (size_t pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        AdvanceInSteps(static_cast<uint32_t>(created + 100 * pass - 1 - plat::GetTickCount64()));
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(pool.Workers(), 1 + pass);  // not before the pass
        AdvanceInSteps(1);
        ASSERT_TRUE(Eventually([&] { return pool.Busy().size() == 2 + pass; }));
        EXPECT_EQ(pool.Workers(), 2 + pass);
        std::this_thread::sleep_for(5ms);  // back to sleep towards the next pass
    }
    EXPECT_EQ(pool.Pending(), 0u);
    PoolProbe::WorkerList all = pool.Busy();
    std::sort(all.begin(), all.end());

    gate.Set();
    ASSERT_TRUE(Eventually([&] { return pool.Idle().size() == 5; }));
    // The next pass asks the three beyond the count to end; they move to the
    // ended set at their next poll, and a later pass frees them.
    for (int i = 0; i < 300 && pool.Workers() > 2; ++i) {
        AdvanceInSteps(1);
    }
    EXPECT_TRUE(Eventually([&] { return pool.Workers() == 2; }));
    PoolProbe::WorkerList kept = pool.Idle();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, PoolProbe::WorkerList(all.begin(), all.begin() + 2));
    StopOnTheRealClock(pool);
}

TEST_F(ThreadPoolTest, RemoveAllWorkItemsFreesPendingItemsAndLetsRunningOnesFinish) {
    PoolProbe pool;
    ASSERT_EQ(pool.Create(1, u"remove"), TRUE);
    plat::Event gate;
    auto* running = new Item(0, [&](Item&) { gate.Wait(); });
    pool.AddWorkItem(running);
    ASSERT_TRUE(Eventually([&] { return pool.Busy().size() == 1; }));
    pool.AddWorkItem(new Item(60000));
    pool.AddWorkItem(new Item(60000));
    pool.RemoveAllWorkItems();
    EXPECT_EQ(pool.Pending(), 0u);
    EXPECT_EQ(g_liveItems, 1);
    gate.Set();
    EXPECT_TRUE(Eventually([&] { return g_liveItems == 0; }));           // ran to its end
    EXPECT_TRUE(Eventually([&] { return pool.IsRunning() == FALSE; }));  // the manager ended
    // The worker ended its loop; the stop frees what the manager did not.
    EXPECT_TRUE(Eventually([&] { return pool.Idle().empty() && pool.Busy().empty(); }));
    pool.StopAndWait(300);
    EXPECT_EQ(pool.Workers(), 0u);
}

TEST_F(ThreadPoolTest, StopAndWaitEndsAnItemStuckInASleepAndFreesEverything) {
    PoolProbe pool;
    ASSERT_EQ(pool.Create(3, u"stop"), TRUE);
    std::atomic<bool> sleeping{false};
    std::atomic<bool> woke{false};
    pool.AddWorkItem(new Item(0, [&](Item&) {
        sleeping = true;
        plat::Sleep(600000);
        woke = true;
    }));
    pool.AddWorkItem(new Item(60000));
    ASSERT_TRUE(Eventually([&] { return sleeping.load(); }));
    const auto start = std::chrono::steady_clock::now();
    pool.StopAndWait(300);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(pool.Workers(), 0u);
    EXPECT_EQ(pool.Pending(), 0u);
    EXPECT_EQ(g_liveItems, 0);  // the stuck item went with its worker
    EXPECT_FALSE(woke);
}

TEST_F(ThreadPoolTest, DestroyingARunningPoolEndsItsThreads) {
    {
        CThreadPool pool;
        ASSERT_EQ(pool.Create(2, u"destroy"), TRUE);
        std::atomic<bool> sleeping{false};
        pool.AddWorkItem(new Item(0, [&](Item&) {
            sleeping = true;
            plat::Sleep(600000);
        }));
        pool.AddWorkItem(new Item(60000));
        ASSERT_TRUE(Eventually([&] { return sleeping.load(); }));
    }
    EXPECT_EQ(g_liveItems, 0);
}

}  // namespace

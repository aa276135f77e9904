// Threads of the layer: ids, handles and exit codes, held starts, waits on
// the platform clock, and the cooperative terminate and suspend at each kind
// of kill point.
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/debug_output.h"
#include "platform/kill_point.h"
#include "platform/sync.h"
#include "thread_test_support.h"

namespace {

using vxt_test::Eventually;
using vxt_test::UnwindMarker;

using namespace std::chrono_literals;

TEST(Thread, IdHandleAndExitCodeLifecycle) {
    std::atomic<uint32_t> idInside{0};
    plat::Event go;
    const plat::ThreadStart started = plat::CreateThread([&]() -> uint32_t {
        // The body records its own id so it can be compared with the one CreateThread returned.
        idInside = plat::GetCurrentThreadId();
        go.Wait();
        return 42;
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(Eventually([&] { return idInside != 0; }));
    EXPECT_EQ(idInside, started.threadId);
    EXPECT_NE(started.threadId, plat::GetCurrentThreadId());
    // A running thread reports kStillActive, and a zero time-out returns TimedOut at once.
    EXPECT_EQ(plat::GetThreadExitCode(started.handle), plat::kStillActive);
    EXPECT_EQ(plat::WaitForThread(started.handle, 0), plat::WaitResult::TimedOut);

    go.Set();
    EXPECT_EQ(plat::WaitForThread(started.handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_EQ(plat::GetThreadExitCode(started.handle), 42u);
    // After the end the handle still answers; closing twice is harmless.
    EXPECT_EQ(plat::WaitForThread(started.handle, 0), plat::WaitResult::Signalled);
    // Terminating an ended thread succeeds but leaves its exit code at 42.
    EXPECT_TRUE(plat::TerminateThread(started.handle, 9));
    EXPECT_EQ(plat::GetThreadExitCode(started.handle), 42u);
    EXPECT_TRUE(plat::CloseThreadHandle(started.handle));
    // Once closed, the handle gives no exit code, failed waits and a refused terminate.
    EXPECT_FALSE(plat::CloseThreadHandle(started.handle));
    EXPECT_FALSE(plat::GetThreadExitCode(started.handle).has_value());
    EXPECT_EQ(plat::WaitForThread(started.handle, 0), plat::WaitResult::Failed);
    EXPECT_FALSE(plat::TerminateThread(started.handle, 1));
}

TEST(Thread, HeldThreadWaitsForItsReleaseAndCanBeKilledBeforeIt) {
    std::atomic<bool> ran{false};
    plat::ThreadOptions held;
    held.held = true;
    const plat::ThreadStart started = plat::CreateThread(
        [&]() -> uint32_t {
            ran = true;
            return 0;
        },
        held);
    ASSERT_TRUE(started);
    // Twenty milliseconds give the body time to run if it were not held.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ran);
    EXPECT_EQ(plat::GetThreadExitCode(started.handle), plat::kStillActive);
    EXPECT_TRUE(plat::ReleaseThread(started.handle));
    EXPECT_EQ(plat::WaitForThread(started.handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_TRUE(ran);
    plat::CloseThreadHandle(started.handle);

    ran = false;
    const plat::ThreadStart never = plat::CreateThread(
        [&]() -> uint32_t {
            ran = true;
            return 0;
        },
        held);
    // Killed before release, the body never runs and the exit code is the one given here.
    EXPECT_TRUE(plat::TerminateThread(never.handle, 3));
    EXPECT_FALSE(ran);
    EXPECT_EQ(plat::GetThreadExitCode(never.handle), 3u);
    plat::CloseThreadHandle(never.handle);
}

TEST(Thread, WaitForThreadTimesOutOnTheVirtualClock) {
    const vxt_test::ManualClock clock;
    plat::Event release;
    const plat::ThreadStart worker = plat::CreateThread([&]() -> uint32_t {
        release.Wait();
        return 0;
    });
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        // With the clock advanced by hand, the 250 time-out ends only once 250 units have been
        // advanced.
        EXPECT_EQ(plat::WaitForThread(worker.handle, 250), plat::WaitResult::TimedOut);
        done = true;
    });
    // Real time passes to let the waiter block; real time alone must not end its wait.
    std::this_thread::sleep_for(30ms);
    plat::AdvanceClock(249);
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(done);
    // The last unit brings the total to 250, which releases the waiter.
    plat::AdvanceClock(1);
    waiter.join();
    release.Set();
    EXPECT_EQ(plat::WaitForThread(worker.handle, plat::kInfinite), plat::WaitResult::Signalled);
    plat::CloseThreadHandle(worker.handle);
}

// One kind of kill point: `enter` runs on the victim and blocks there; it is
// called once `inside` is set just before it.
struct KillPointCase {
    // Shown by SCOPED_TRACE so a failure names its case.
    std::string name;
    // Runs on the victim thread and must block at a kill point until terminated.
    std::function<void()> enter;
};

TEST(Thread, TerminateUnwindsTheThreadAtEveryKindOfKillPoint) {
    plat::Event neverSet;
    // This thread never ends during the cases and serves as the target of the thread-wait case.
    const plat::ThreadStart sleeper = plat::CreateThread([&]() -> uint32_t {
        neverSet.Wait();
        return 0;
    });
    const KillPointCase cases[] = {
        {"sleep", [] { plat::Sleep(600000); }},
        {"sleep on the manual clock",
         [] {
             // Switched on the victim, so its sleep cannot end by time passing; each case switches
             // back to Real first.
             plat::SetClockMode(plat::ClockMode::Manual);
             plat::Sleep(600000);
         }},
        {"event wait", [&] { neverSet.Wait(); }},
        {"event wait with a time-out", [&] { neverSet.Wait(600000); }},
        {"thread wait", [&] { plat::WaitForThread(sleeper.handle, plat::kInfinite); }},
        {"own polling loop",
         [] {
             for (;;) {
                 // An explicit kill point in a busy loop is where the terminate takes effect.
                 plat::KillPoint();
                 std::this_thread::yield();
             }
         }},
        {"transfer callback",
         [] {
             // What the HTTP transfer does: its progress callback polls, the
             // transfer returns, and the kill point follows in our own code.
             while (!plat::PollKillPoint()) {
                 std::this_thread::sleep_for(1ms);
             }
             plat::KillPoint();
         }},
    };
    for (const KillPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetClockMode(plat::ClockMode::Real);
        std::atomic<bool> inside{false};
        std::atomic<bool> unwound{false};
        std::atomic<bool> after{false};
        const plat::ThreadStart victim = plat::CreateThread([&]() -> uint32_t {
            // The guard's flag is expected set once the body has been left by unwinding.
            UnwindMarker guard{unwound};
            inside = true;
            c.enter();
            after = true;
            return 0;
        });
        ASSERT_TRUE(Eventually([&] { return inside.load(); }));
        // Ten milliseconds let the victim get into its blocking call.
        std::this_thread::sleep_for(10ms);  // let it block
        EXPECT_TRUE(plat::TerminateThread(victim.handle, 0xFFFFFFF4u));
        // Terminate returned after the body was left.
        EXPECT_TRUE(unwound);
        // The blocking call never returned normally.
        EXPECT_FALSE(after);
        EXPECT_EQ(plat::GetThreadExitCode(victim.handle), 0xFFFFFFF4u);
        // After the terminate returns, the thread has already ended.
        EXPECT_EQ(plat::WaitForThread(victim.handle, 0), plat::WaitResult::Signalled);
        plat::CloseThreadHandle(victim.handle);
    }
    plat::SetClockMode(plat::ClockMode::Real);
    // Setting the event ends the sleeper so its handle can be closed.
    neverSet.Set();
    EXPECT_EQ(plat::WaitForThread(sleeper.handle, plat::kInfinite), plat::WaitResult::Signalled);
    plat::CloseThreadHandle(sleeper.handle);
}

TEST(Thread, KillStaysArmedThroughACatchAll) {
    std::atomic<int> caught{0};
    const plat::ThreadStart victim = plat::CreateThread([&]() -> uint32_t {
        for (int round = 0; round < 3; ++round) {
            try {
                // Each round's sleep is a kill point; the pending kill is raised again after a
                // catch-all swallows it, so all three rounds catch.
                plat::Sleep(600000);
            } catch (...) {
                ++caught;
            }
        }
        return 5;  // the body "ends normally" after swallowing the kill
    });
    // Twenty milliseconds let the body reach its first sleep.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(plat::TerminateThread(victim.handle, 77));
    // Terminate returned only after the body had ended.
    EXPECT_EQ(caught, 3);
    // The code given to the terminate stands, whatever the body returned.
    EXPECT_EQ(plat::GetThreadExitCode(victim.handle), 77u);
    plat::CloseThreadHandle(victim.handle);
}

TEST(Thread, ThreadThatTerminatesItselfStopsAtOnce) {
    std::atomic<plat::ThreadHandle> self{};
    std::atomic<bool> unwound{false};
    std::atomic<bool> after{false};
    plat::ThreadOptions held;
    held.held = true;
    // Held so that self is stored before the body runs and reads it.
    const plat::ThreadStart started = plat::CreateThread(
        [&]() -> uint32_t {
            UnwindMarker guard{unwound};
            // A thread terminating itself unwinds from this call and never reaches the next line.
            plat::TerminateThread(self.load(), 7);
            after = true;
            return 0;
        },
        held);
    self = started.handle;
    plat::ReleaseThread(started.handle);
    EXPECT_EQ(plat::WaitForThread(started.handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(after);
    EXPECT_EQ(plat::GetThreadExitCode(started.handle), 7u);
    plat::CloseThreadHandle(started.handle);
}

TEST(Thread, SecondTerminateKeepsTheFirstCode) {
    const plat::ThreadStart victim = plat::CreateThread([]() -> uint32_t {
        plat::Sleep(600000);
        return 0;
    });
    // Two terminates race with the same code.
    std::thread other([&] { plat::TerminateThread(victim.handle, 1); });
    plat::TerminateThread(victim.handle, 1);
    other.join();
    // A later terminate with another code returns true but does not replace the first code.
    EXPECT_TRUE(plat::TerminateThread(victim.handle, 2));
    EXPECT_EQ(plat::GetThreadExitCode(victim.handle), 1u);
    plat::CloseThreadHandle(victim.handle);
}

TEST(Thread, TerminateWaitsForABodyWithoutKillPointsAndSaysSo) {
    std::mutex linesMutex;
    std::string lines;
    // The sink is called from another thread, so the string is guarded by the mutex.
    plat::SetDebugOutputSink([&](std::string_view text) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines += text;
    });
    std::atomic<bool> spinning{true};
    const plat::ThreadStart busy = plat::CreateThread([&]() -> uint32_t {
        while (spinning) {
            std::this_thread::yield();
        }
        // The only kill point comes after the spin, so the terminate waits here.
        plat::KillPoint();
        return 0;
    });
    std::atomic<bool> returned{false};
    std::thread terminator([&] {
        plat::TerminateThread(busy.handle, 9);
        returned = true;
    });
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(linesMutex);
        return lines.find("has not reached a kill point") != std::string::npos;
    }));
    // The terminate is still waiting while the body spins.
    EXPECT_FALSE(returned);
    // The body still runs, so the thread is still active; the terminate's
    // code shows once it has unwound.
    EXPECT_EQ(plat::GetThreadExitCode(busy.handle), plat::kStillActive);
    spinning = false;
    terminator.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(plat::GetThreadExitCode(busy.handle), 9u);
    // The sink captures locals by reference, so it is cleared before they go out of scope.
    plat::SetDebugOutputSink({});
    plat::CloseThreadHandle(busy.handle);
}

TEST(Thread, BoundedTerminateReturnsAtItsTimeOutAndTheBodyUnwindsAtItsNextKillPoint) {
    // The time-out of the bounded terminate runs on the platform clock, held still by manual mode.
    plat::SetClockMode(plat::ClockMode::Manual);
    std::atomic<bool> spinning{true};
    std::atomic<bool> unwound{false};
    std::atomic<bool> after{false};
    const plat::ThreadStart busy = plat::CreateThread([&]() -> uint32_t {
        UnwindMarker guard{unwound};
        while (spinning) {
            std::this_thread::yield();
        }
        plat::Sleep(1);  // the first kill point
        after = true;
        return 0;
    });
    std::atomic<bool> returned{false};
    plat::WaitResult result = plat::WaitResult::Failed;
    std::thread terminator([&] {
        result = plat::TerminateThreadWithin(busy.handle, 9, 50);
        returned = true;
    });
    std::this_thread::sleep_for(20ms);
    // Real time has passed, but the platform clock has not, so the terminate is still waiting.
    EXPECT_FALSE(returned);  // the time-out is on the platform clock
    // Advancing 50 reaches the time-out and the terminate returns.
    plat::AdvanceClock(50);
    terminator.join();
    EXPECT_EQ(result, plat::WaitResult::TimedOut);
    EXPECT_EQ(plat::GetThreadExitCode(busy.handle), plat::kStillActive);
    // A timed-out terminate stays pending: the body unwinds later at its first kill point, with
    // code 9.
    EXPECT_FALSE(unwound);
    spinning = false;
    plat::SetClockMode(plat::ClockMode::Real);
    EXPECT_EQ(plat::WaitForThread(busy.handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(after);
    EXPECT_EQ(plat::GetThreadExitCode(busy.handle), 9u);
    plat::CloseThreadHandle(busy.handle);

    // A body waiting at a kill point is gone within the time-out.
    const plat::ThreadStart sleeper = plat::CreateThread([]() -> uint32_t {
        plat::Sleep(600000);
        return 0;
    });
    std::this_thread::sleep_for(10ms);
    // A body blocked in a kill point ends well inside the time-out.
    EXPECT_EQ(plat::TerminateThreadWithin(sleeper.handle, 3, 60000), plat::WaitResult::Signalled);
    // A second bounded terminate on an ended thread returns Signalled at once and keeps code 3.
    EXPECT_EQ(plat::TerminateThreadWithin(sleeper.handle, 4, 0), plat::WaitResult::Signalled);
    EXPECT_EQ(plat::GetThreadExitCode(sleeper.handle), 3u);
    plat::CloseThreadHandle(sleeper.handle);
    // A closed handle gives Failed.
    EXPECT_EQ(plat::TerminateThreadWithin(sleeper.handle, 4, 0), plat::WaitResult::Failed);
}

TEST(Thread, SuspendedThreadParksAtItsNextKillPointUntilKilled) {
    std::atomic<int> rounds{0};
    const plat::ThreadStart worker = plat::CreateThread([&]() -> uint32_t {
        for (;;) {
            ++rounds;
            // Each Sleep is a kill point, where a suspended thread parks.
            plat::Sleep(1);
        }
    });
    ASSERT_TRUE(Eventually([&] { return rounds > 3; }));
    EXPECT_TRUE(plat::SuspendThread(worker.handle));
    // Twenty milliseconds let the worker reach its next kill point before rounds is sampled.
    std::this_thread::sleep_for(20ms);
    const int parkedAt = rounds;
    std::this_thread::sleep_for(50ms);
    // Parked, the worker does not advance rounds.
    EXPECT_EQ(rounds, parkedAt);
    EXPECT_EQ(plat::GetThreadExitCode(worker.handle), plat::kStillActive);
    // A parked thread is still terminated, with the given code.
    EXPECT_TRUE(plat::TerminateThread(worker.handle, 4));
    EXPECT_EQ(plat::GetThreadExitCode(worker.handle), 4u);
    plat::CloseThreadHandle(worker.handle);
}

TEST(Thread, ProcessorCountCanBeOverridden) {
    const uint32_t real = plat::GetProcessorCount();
    EXPECT_GE(real, 1u);
    // An override of 4 replaces the real count; 0 removes the override.
    plat::SetProcessorCountOverride(4);
    EXPECT_EQ(plat::GetProcessorCount(), 4u);
    plat::SetProcessorCountOverride(0);
    EXPECT_EQ(plat::GetProcessorCount(), real);
}

TEST(CriticalSection, IsRecursiveAndCountsItsContenders) {
    plat::CriticalSection section;
    EXPECT_EQ(section.Contenders(), 0);
    section.Enter();
    section.Enter();
    // The same thread entered twice, the section being recursive.
    EXPECT_TRUE(section.IsHeldByCaller());
    // Contenders counts threads, not entries: two entries by one thread give 1.
    EXPECT_EQ(section.Contenders(), 1);

    std::atomic<bool> entered{false};
    std::thread other([&] {
        // TryEnter fails at once while another thread holds the section; Enter then blocks.
        EXPECT_FALSE(section.TryEnter());
        section.Enter();
        entered = true;
        section.Leave();
    });
    // The blocked thread counts as a second contender.
    EXPECT_TRUE(Eventually([&] { return section.Contenders() == 2; }));
    section.Leave();
    std::this_thread::sleep_for(10ms);
    // After one of two Leave calls the owner still holds one entry, so the other thread stays
    // blocked.
    EXPECT_FALSE(entered);  // one entry is still held
    section.Leave();
    other.join();
    EXPECT_TRUE(entered);
    // Once the other thread has entered and left, no thread holds or waits.
    EXPECT_EQ(section.Contenders(), 0);
    EXPECT_FALSE(section.IsHeldByCaller());
}

}  // namespace

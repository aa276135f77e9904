// Thread priorities: nice values relative to the process, best effort.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/sync.h"
#include "platform/thread.h"

namespace {

using plat::ThreadPriority;

int NiceOf(uint32_t threadId) {
    errno = 0;
    return getpriority(PRIO_PROCESS, threadId);
}

TEST(ThreadPriority, LevelsMoveTheNiceValueOfThatThreadOnly) {
    plat::Event finish;
    const plat::ThreadStart start = plat::CreateThread([&] {
        finish.Wait(plat::kInfinite);
        return 0u;
    });
    ASSERT_TRUE(start);
    const int base = NiceOf(static_cast<uint32_t>(getpid()));

    // Lowering is always allowed.
    EXPECT_TRUE(plat::SetThreadPriority(start.handle, ThreadPriority::BelowNormal));
    EXPECT_EQ(NiceOf(start.threadId), base + 2);
    EXPECT_TRUE(plat::SetThreadPriority(start.handle, ThreadPriority::Idle));
    EXPECT_EQ(NiceOf(start.threadId), 19);
    EXPECT_EQ(NiceOf(static_cast<uint32_t>(getpid())), base);  // the process is untouched

    // Raising needs a right: when refused, the thread keeps what it had.
    const bool raised = plat::SetThreadPriority(start.handle, ThreadPriority::Highest);
    EXPECT_EQ(NiceOf(start.threadId), raised ? std::max(base - 4, -20) : 19);

    finish.Set();
    ASSERT_EQ(plat::WaitForThread(start.handle, plat::kInfinite), plat::WaitResult::Signalled);
    // An ended thread's id may belong to another thread by now.
    EXPECT_FALSE(plat::SetThreadPriority(start.handle, ThreadPriority::Normal));
    plat::CloseThreadHandle(start.handle);
    EXPECT_FALSE(plat::SetThreadPriority(start.handle, ThreadPriority::Normal));
}

}  // namespace

/*
 * Tests the named mutex shared across processes through a file in the objects folder. It covers
 * how names map to owner-only files, recursive ownership by one thread, and waits on a holder in
 * another process. It also covers abandonment by a dead process or an ended thread, time-outs on
 * the platform clock, removal of the name's file with its last holder, and refusal of files that
 * are not this user's own mutex. Forked children and Signal pairs order each cross-process step.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "helpers/object_files.h"
#include "platform/clock.h"
#include "platform/ipc_mutex.h"

namespace fs = std::filesystem;
using plat::IpcMutex;
using plat::WaitResult;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady time in whole, truncated milliseconds, for checking that a wait lasted at least
// its timeout.
long MillisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(IpcMutex, CreateOpenAndTheFileBehindTheName) {
    EXPECT_EQ(IpcMutex::Open("vq-sem-1-2").error(), ENOENT);

    IpcMutex created = IpcMutex::Create("vq-sem-1-2");
    ASSERT_TRUE(created) << created.error();
    EXPECT_FALSE(created.existed());
    struct stat info {};
    ASSERT_EQ(stat(ObjectFile("mutex", "vq-sem-1-2").c_str(), &info), 0);
    // The backing file gets mode 0600 and belongs to the effective user, so other users cannot
    // open it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());

    EXPECT_TRUE(IpcMutex::Create("vq-sem-1-2").existed());
    EXPECT_TRUE(IpcMutex::Open("Global\\vq-sem-1-2"));  // the session prefix means nothing here
    EXPECT_FALSE(IpcMutex::Open("VQ-SEM-1-2"));         // names keep their case

    // Separators and the escape character cannot stand in a file name.
    IpcMutex escaped = IpcMutex::Create("a/b\\c%d");
    EXPECT_TRUE(escaped);
    // Slash, backslash and the percent sign are each written as a percent sign and two hex digits;
    // escaping the percent sign too keeps two different names from sharing one file.
    EXPECT_TRUE(fs::exists(ObjectFile("mutex", "a%2Fb%5Cc%25d")));
    EXPECT_EQ(IpcMutex::Create("").error(), EINVAL);
    // An empty name gives EINVAL, and a 300-character name gives ENAMETOOLONG.
    EXPECT_EQ(IpcMutex::Create(std::string(300, 'x')).error(), ENAMETOOLONG);
}

TEST(IpcMutex, RecursiveForItsOwnerAndClosedToOtherThreads) {
    IpcMutex mutex = IpcMutex::Create("recursive");
    ASSERT_EQ(mutex.Wait(0), WaitResult::Signaled);
    // The owner may take it again without waiting, and each take needs its own Release.
    ASSERT_EQ(mutex.Wait(0), WaitResult::Signaled);

    std::thread([&] {
        const auto start = Clock::now();
        EXPECT_EQ(mutex.Wait(100), WaitResult::TimedOut);
        EXPECT_GE(MillisecondsSince(start), 100);
        EXPECT_FALSE(mutex.Release());  // not the owner
    }).join();

    EXPECT_TRUE(mutex.Release());
    std::thread([&] { EXPECT_EQ(mutex.Wait(0), WaitResult::TimedOut); }).join();
    EXPECT_TRUE(mutex.Release());
    // Two takes need two releases, and a third release fails because nothing is held.
    EXPECT_FALSE(mutex.Release());
    std::thread([&] {
        EXPECT_EQ(mutex.Wait(0), WaitResult::Signaled);
        EXPECT_TRUE(mutex.Release());
    }).join();
}

TEST(IpcMutex, WaitsForAHolderInAnotherProcess) {
    IpcMutex mutex = IpcMutex::Create("held");
    Signal holding;
    Signal release;
    const pid_t child = fork();
    if (child == 0) {
        IpcMutex mine = IpcMutex::Open("held");
        // The child must hold the mutex before signalling, so the parent's timed wait meets a real
        // holder.
        if (mine.Wait(0) != WaitResult::Signaled) {
            _exit(1);
        }
        holding.Give();
        release.Take();
        mine.Release();
        _exit(0);
    }
    ASSERT_EQ(holding.Take(), '1');

    const auto start = Clock::now();
    EXPECT_EQ(mutex.Wait(150), WaitResult::TimedOut);
    EXPECT_GE(MillisecondsSince(start), 150);

    release.Give();
    EXPECT_EQ(mutex.Wait(5000), WaitResult::Signaled);
    EXPECT_TRUE(mutex.Release());
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST(IpcMutex, AbandonedByADeadOwnerThenUsableAgain) {
    IpcMutex mutex = IpcMutex::Create("abandoned");
    // A process that dies holding it.
    EXPECT_EQ(InChild([] {
                  IpcMutex mine = IpcMutex::Open("abandoned");
                  return mine.Wait(0) == WaitResult::Signaled ? 0 : 1;
              }),
              0);
    // Abandoned still hands ownership to the waiter, so it must be released like any other take.
    EXPECT_EQ(mutex.Wait(1000), WaitResult::Abandoned);  // ours now
    EXPECT_TRUE(mutex.Release());
    EXPECT_EQ(mutex.Wait(0), WaitResult::Signaled);
    EXPECT_TRUE(mutex.Release());

    // A thread that ends holding it.
    std::thread([&] { EXPECT_EQ(mutex.Wait(0), WaitResult::Signaled); }).join();
    EXPECT_EQ(mutex.Wait(1000), WaitResult::Abandoned);
    EXPECT_TRUE(mutex.Release());
}

// The child holds two mutexes and closes its only handle to the later one while still holding it.
// Releasing the earlier one must still work, and the parent sees the closed one abandoned after
// the child exits.
TEST(IpcMutex, AHandleClosedWhileHeldLeavesItHeldUntilItsThreadEnds) {
    Signal held;
    Signal opened;
    const pid_t child = fork();
    if (child == 0) {
        IpcMutex earlier = IpcMutex::Create("earlier");
        IpcMutex mine = IpcMutex::Create("closed-held");
        if (earlier.Wait(0) != WaitResult::Signaled || mine.Wait(0) != WaitResult::Signaled) {
            _exit(1);
        }
        held.Give();
        opened.Take();
        mine.Close();  // this process's last handle
        // The thread's list of held mutexes still runs through it.
        _exit(earlier.Release() ? 0 : 2);
    }
    ASSERT_EQ(held.Take(), '1');
    IpcMutex mutex = IpcMutex::Open("closed-held");
    ASSERT_TRUE(mutex);
    opened.Give();
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(mutex.Wait(1000), WaitResult::Abandoned);
    EXPECT_TRUE(mutex.Release());
}

TEST(IpcMutex, TimeOutsRunOnThePlatformClock) {
    IpcMutex mutex = IpcMutex::Create("virtual");
    ASSERT_EQ(mutex.Wait(0), WaitResult::Signaled);
    // Under the manual clock a 60 s wait ends only after the clock is advanced; the sleep shows
    // the waiter still blocked before that.
    plat::SetClockMode(plat::ClockMode::Manual);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        EXPECT_EQ(mutex.Wait(60000), WaitResult::TimedOut);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    plat::AdvanceClock(60000);
    waiter.join();
    EXPECT_TRUE(done);
    plat::SetClockMode(plat::ClockMode::Real);
    EXPECT_TRUE(mutex.Release());
}

TEST(IpcMutex, TheLastHolderRemovesTheNameAndDeadHoldersLeaveNothing) {
    IpcMutex first = IpcMutex::Create("shared");
    IpcMutex second = IpcMutex::Open("shared");
    // Closing one of two handles in this process keeps the file, and the last close removes it.
    first.Close();
    EXPECT_TRUE(fs::exists(ObjectFile("mutex", "shared")));  // still held here
    second.Close();
    EXPECT_FALSE(fs::exists(ObjectFile("mutex", "shared")));

    // A holder in another process keeps it alive past our close...
    Signal made;
    Signal done;
    const pid_t child = fork();
    if (child == 0) {
        IpcMutex mine = IpcMutex::Create("orphan");
        made.Give();
        done.Take();
        _exit(0);
    }
    ASSERT_EQ(made.Take(), '1');
    IpcMutex::Open("orphan").Close();
    EXPECT_TRUE(fs::exists(ObjectFile("mutex", "orphan")));
    // ...until it dies without closing: the name is gone for everyone.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The killed child never closed its handle, so its file outlives it until the next Open finds
    // no live holder, removes the file as stale and reports ENOENT.
    EXPECT_TRUE(fs::exists(ObjectFile("mutex", "orphan")));
    EXPECT_EQ(IpcMutex::Open("orphan").error(), ENOENT);
    EXPECT_FALSE(fs::exists(ObjectFile("mutex", "orphan")));
    IpcMutex fresh = IpcMutex::Create("orphan");
    EXPECT_FALSE(fresh.existed());
}

TEST(IpcMutex, RefusesFilesThatAreNotThisUsersOwn) {
    ASSERT_TRUE(IpcMutex::Create("probe-folder"));  // makes the objects folder
    const fs::path readable = ObjectFile("mutex", "readable");
    std::ofstream(readable) << std::string(128, '\0');
    fs::permissions(readable, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
    // A file readable by group and others is refused with EACCES rather than opened.
    EXPECT_EQ(IpcMutex::Open("readable").error(), EACCES);

    const fs::path target = fs::path(std::getenv("VXT_ROOT")) / "elsewhere";
    std::ofstream(target) << std::string(128, '\0');
    // A symbolic link in the objects folder is refused even though its target is an ordinary file.
    fs::create_symlink(target, ObjectFile("mutex", "linked"));
    EXPECT_EQ(IpcMutex::Create("linked").error(), EACCES);

    // Changing a file's owner needs root, so the foreign-owner case runs only then.
    if (geteuid() == 0) {
        const fs::path foreign = ObjectFile("mutex", "foreign");
        std::ofstream(foreign) << std::string(128, '\0');
        fs::permissions(foreign, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(IpcMutex::Open("foreign").error(), EACCES);
    }

    // A file that is not a mutex: refused while someone holds it, and gone
    // as stale once nobody does.
    const fs::path garbage = ObjectFile("mutex", "garbage");
    std::ofstream(garbage) << std::string(128, 'x');
    fs::permissions(garbage, fs::perms::owner_read | fs::perms::owner_write);
    const int holder = open(garbage.c_str(), O_RDONLY | O_CLOEXEC);
    // A shared flock on the file counts as a live holder, so the wrong contents give EPROTO
    // instead of being cleaned up.
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    EXPECT_EQ(IpcMutex::Open("garbage").error(), EPROTO);
    close(holder);
    // With the lock gone the same file is stale: Open removes it and reports ENOENT.
    EXPECT_EQ(IpcMutex::Open("garbage").error(), ENOENT);
    EXPECT_FALSE(fs::exists(garbage));
}

}  // namespace

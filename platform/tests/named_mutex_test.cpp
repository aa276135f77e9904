/*
 * Checks a named mutex backed by a lock file in the runtime folder. A second holder is refused
 * even within one process. The lock is freed by release, by the death of its holder, and for a
 * program started while it was held. A lock file the caller cannot open reports access denied.
 * Every test uses the same name, so each one relies on its holders being gone by the time it ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helpers/fork_helpers.h"
#include "platform/folders.h"
#include "platform/named_mutex.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "AutoUpdate-5vxt-Mutex";

// Builds the lock file path from "mutex.", the name and ".lock" inside the runtime folder.
fs::path LockFile() {
    return fs::path(plat::NativeRuntimeFolder()) / (std::string("mutex.") + kName + ".lock");
}

TEST(NamedMutex, OneHolderAtATimeEvenInOneProcess) {
    plat::NamedMutex first(kName);
    ASSERT_EQ(first.status(), plat::NamedMutexStatus::Created);
    EXPECT_TRUE(first.IsOwner());

    plat::NamedMutex second(kName);
    EXPECT_EQ(second.status(), plat::NamedMutexStatus::AlreadyExists);
    EXPECT_FALSE(second.IsOwner());

    first.Release();
    EXPECT_FALSE(first.IsOwner());
    // A temporary made after the release takes the lock and gives it back when it is destroyed at
    // the end of the statement.
    EXPECT_EQ(plat::NamedMutex(kName).status(), plat::NamedMutexStatus::Created);

    struct stat info {};
    ASSERT_EQ(stat(LockFile().c_str(), &info), 0);
    // The lock file is readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(NamedMutex, HolderInAnotherProcessUntilItDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        plat::NamedMutex mutex(kName);
        const char status = mutex.IsOwner() ? '1' : '0';
        (void)!write(ready[1], &status, 1);
        pause();  // killed below, as a crash would end it
        _exit(0);
    }
    char status = 0;
    // Blocks until the child reports, so the check below runs only once the child holds the lock.
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, '1');

    EXPECT_EQ(plat::NamedMutex(kName).status(), plat::NamedMutexStatus::AlreadyExists);

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // SIGKILL skips all cleanup, so the file stays behind, yet the next mutex must still get
    // Created.
    ASSERT_TRUE(fs::exists(LockFile()));  // left behind, but no longer held
    EXPECT_EQ(plat::NamedMutex(kName).status(), plat::NamedMutexStatus::Created);
}

TEST(NamedMutex, StartedProgramDoesNotInheritTheLock) {
    setenv("VXT_PROBE_SLEEP_MS", "20000", 1);
    plat::NamedMutex mutex(kName);
    ASSERT_TRUE(mutex.IsOwner());
    plat::StartOptions options;
    options.program =
        (fs::read_symlink("/proc/self/exe").parent_path() / "vxt_process_probe").string();
    const plat::StartResult child = plat::StartProcess(options);
    ASSERT_TRUE(child);

    // After the parent releases, the lock must be free even though the child it started is still
    // running.
    mutex.Release();
    EXPECT_EQ(plat::NamedMutex(kName).status(), plat::NamedMutexStatus::Created);
    plat::TerminateProcess(child.pid);
}

TEST(NamedMutex, AnotherUsersLockFileIsAccessDenied) {
    { plat::NamedMutex create(kName); }
    const int code = InChild([] {
        if (geteuid() == 0) {
            // Root opens any file: be an ordinary user, for whom the owner's
            // 0700 runtime folder is closed.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                // Exit code 2 marks a failed setup, kept apart from 1 for a wrong status.
                return 2;
            }
        } else if (chmod(LockFile().c_str(), 0) != 0) {
            return 2;
        }
        plat::NamedMutex mutex(kName);
        return mutex.status() == plat::NamedMutexStatus::AccessDenied ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace

// What another local user cannot do to this user's programs: have
// their processes found or ended by name, or take or plant the event queue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "common/event_queue.h"
#include "common/process_helpers.h"
#include "helpers/other_user.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

bool IsAlive(pid_t pid) {
    return kill(pid, 0) == 0;
}

// A copy of `sleep` under a unique name in a folder every user can read.
class ForeignProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_users::CanActAsOtherUser()) {
            GTEST_SKIP() << "needs root to run a process of a second user";
        }
        std::string pattern = "/tmp/vxt-programs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        chmod(folder_.c_str(), 0755);
        name_ = "VxtForeign" + std::to_string(getpid()) + ".exe";
        fs::copy_file("/bin/sleep", folder_ / name_);
        chmod((folder_ / name_).c_str(), 0755);
        pid_ = testing_users::StartAsOtherUser((folder_ / name_).c_str(), "60");
        ASSERT_GT(pid_, 0);
        // Wait until the child runs the program (its executable changed).
        const fs::path exe = "/proc/" + std::to_string(pid_) + "/exe";
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            if (fs::read_symlink(exe, ec).filename() == name_) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
    std::string name_;
    pid_t pid_ = -1;
};

TEST_F(ForeignProcess, IsNeitherFoundNorEnded) {
    EXPECT_EQ(FindProcessId(name_), 0u);
    EXPECT_EQ(FindProcessIdNoCase(name_), 0u);
    EXPECT_EQ(KillProcessNoCase(name_), 2);  // none of the name runs for us
    KillProcess(name_);
    EXPECT_FALSE(plat::TerminateProcess(static_cast<plat::ProcessId>(pid_)));
    EXPECT_TRUE(IsAlive(pid_));
    const auto processes = plat::ListProcesses();
    ASSERT_TRUE(processes.has_value());
    for (const plat::ProcessEntry& entry : *processes) {
        EXPECT_NE(entry.pid, static_cast<plat::ProcessId>(pid_));
    }
}

class QueueNames : public ::testing::Test {
protected:
    void TearDown() override { queue_.Remove(); }
    CEventQueue& queue_ = CEventQueue::GetInstance();
};

TEST_F(QueueNames, CannotBeDerivedFromTheUserAndFolder) {
    queue_.SetName("vxt_boundary_queue");
    const std::string name = queue_.GetSystemName();
    // Everything another user knows (user id, runtime folder) is not enough:
    // the name carries the key only this user can read.
    const auto key = std::string(plat::NativeRuntimeFolder()) + "/names.key";
    FILE* file = std::fopen(key.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char part[33] = {};
    ASSERT_EQ(std::fread(part, 1, 32, file), 32u);
    std::fclose(file);
    EXPECT_EQ(name, "vxt-" + std::to_string(geteuid()) + "-" + part + "-vxt_boundary_queue");
    ASSERT_EQ(queue_.Create(), 0);
}

TEST_F(QueueNames, QueueOfAnotherUserIsNotOpened) {
    if (!testing_users::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to run a process of a second user";
    }
    queue_.SetName("vxt_planted_queue");
    const std::string shm = "/" + std::string(queue_.GetSystemName());
    // Suppose the name became known: the other user plants an object there.
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                  return fd >= 0 && ftruncate(fd, 65536) == 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(queue_.Open(), -1);
    EXPECT_FALSE(queue_.HasQueue());
    shm_unlink(shm.c_str());
}

}  // namespace

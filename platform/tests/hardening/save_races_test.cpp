// Another local user racing root's saves in a folder of theirs: holding the
// save's temporary file open while swapping one of root's files in, and
// putting FIFOs in the registry hive's place. Root's writes never hand them
// a root file, and never wait on them. Needs root (skipped otherwise).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/fork_helpers.h"
#include "helpers/other_user.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "registry_store.h"

namespace fs = std::filesystem;
using testing_users::kOtherUser;

namespace {

class SaveRaces : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_users::CanActAsOtherUser()) {
            GTEST_SKIP() << "a second user's process is made by root only";
        }
        const fs::path root = std::getenv("VXT_ROOT");
        fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);
        folder_ = root / "theirs";
        fs::create_directories(folder_);
        ASSERT_EQ(chown(folder_.c_str(), kOtherUser, kOtherUser), 0);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        ASSERT_EQ(pipe(stop_), 0);
    }

    void TearDown() override {
        if (stop_[0] >= 0) {
            close(stop_[0]);
            close(stop_[1]);
        }
    }

    // Starts `step` as the other user, run over and over until StopUser.
    void StartUser(const std::function<void()>& step) {
        user_ = testing_users::StartStepAsOtherUser([this, step] {
            close(stop_[1]);
            fcntl(stop_[0], F_SETFL, O_NONBLOCK);
            char byte = 0;
            while (read(stop_[0], &byte, 1) < 0 && errno == EAGAIN) {
                step();
            }
            return finish_ ? finish_() : 0;
        });
        ASSERT_GT(user_, 0);
    }

    // The user's answer (what `finish_` returned).
    int StopUser() {
        close(stop_[1]);
        stop_[1] = -1;
        return testing_users::WaitForStep(user_);
    }

    // The names in the folder that contain `part`.
    std::vector<std::string> NamesWith(const std::string& part) const {
        std::vector<std::string> names;
        if (DIR* listing = opendir(folder_.c_str())) {
            while (const dirent* entry = readdir(listing)) {
                if (std::string(entry->d_name).find(part) != std::string::npos) {
                    names.emplace_back(entry->d_name);
                }
            }
            closedir(listing);
        }
        return names;
    }

    fs::path folder_;
    int stop_[2] = {-1, -1};
    pid_t user_ = -1;
    std::function<int()> finish_;
};

// A file of `owner` with `mode` put at `path` by root (renamed in: the user
// may be renaming files there at the same time).
void MakeFile(const fs::path& path, uid_t owner, mode_t mode) {
    const std::string made = path.string() + ".made";
    const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "old", 3), 3);
    EXPECT_EQ(fchown(fd, owner, owner), 0);
    EXPECT_EQ(fchmod(fd, mode), 0);
    close(fd);
    ASSERT_EQ(rename(made.c_str(), path.c_str()), 0);
}

// The user's own settings file, saved by root: the user opens every
// temporary file it can and swaps a file of root's in at the settings'
// name. Whatever it ends up holding open must never be root's.
TEST_F(SaveRaces, AUserHoldingTheSavesTemporaryFileNeverGetsARootFile) {
    const fs::path entry = folder_ / "settings.xml";
    const fs::path decoy = folder_ / "decoy";
    std::vector<int> held;
    finish_ = [&held] {
        for (const int fd : held) {
            struct stat st {};
            if (fstat(fd, &st) == 0 && st.st_uid != kOtherUser) {
                return 1;  // a writable descriptor of a file that became root's
            }
        }
        return held.empty() ? 2 : 0;
    };
    StartUser([&] {
        for (const std::string& name : NamesWith(".tmp.")) {
            const int fd = open((folder_ / name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                held.push_back(fd);
                rename(decoy.c_str(), entry.c_str());
            }
        }
    });
    const std::string content(1 << 20, 's');
    for (int round = 0; round < 100; ++round) {
        MakeFile(entry, kOtherUser, 0644);
        MakeFile(decoy, 0, 0600);
        std::error_code error;
        EXPECT_TRUE(plat::fs::WriteNativeFileAtomic(entry.string(), content, 0644, &error))
            << error.message();
    }
    // 0: it held files, none of them root's; 2: it never got hold of one
    // (the saves gave it none while they were root's), which is as sound.
    const int answer = StopUser();
    EXPECT_TRUE(answer == 0 || answer == 2) << answer;
    EXPECT_TRUE(NamesWith(".tmp.").empty());
}

// A user who may write the hive's folder keeps putting FIFOs in the hive's
// place: root's writes fail or succeed, at once, and never sleep in a FIFO's
// open while holding the hive's lock.
TEST_F(SaveRaces, FifosInTheHivesPlaceNeverHoldUpItsWriters) {
    fs::permissions(folder_, fs::perms::all);  // all may write, not sticky
    const fs::path hive = folder_ / "machine.hive";
    const fs::path fifo = folder_ / "fifo";
    const auto write = [&] {
        plat::reg::HiveStore store(hive.string(), 0644);
        return store.Modify([](plat::reg::HiveKey& root) {
            root.SetValue(u"v", plat::REG_SZ, "x");
            return plat::ERROR_SUCCESS;
        });
    };
    ASSERT_EQ(write(), plat::ERROR_SUCCESS);

    // One FIFO put there between two saves: the next write fails at once.
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  return mkfifo(fifo.c_str(), 0666) == 0 && rename(fifo.c_str(), hive.c_str()) == 0
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(InChildWithin([&] { return write() == plat::ERROR_BADDB ? 0 : 1; },
                            std::chrono::seconds(30)),
              0);

    // FIFOs coming and going all the while: every write ends.
    StartUser([&] {
        mkfifo(fifo.c_str(), 0666);
        rename(fifo.c_str(), hive.c_str());
        unlink(hive.c_str());
    });
    const int ended = InChildWithin(
        [&] {
            plat::reg::HiveStore store(hive.string(), 0644);
            for (int i = 0; i < 300; ++i) {
                store.Modify([](plat::reg::HiveKey& root) {
                    root.SetValue(u"v", plat::REG_SZ, "x");
                    return plat::ERROR_SUCCESS;
                });
            }
            return 0;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(StopUser(), 0);
    EXPECT_EQ(ended, 0) << "a write hung on a FIFO";

    unlink(hive.c_str());
    EXPECT_EQ(write(), plat::ERROR_SUCCESS);
}

}  // namespace

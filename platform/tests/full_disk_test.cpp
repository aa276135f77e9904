// A copy or a move onto a file system that fills up part of the way: the
// failure leaves the old file byte for byte and nothing new beside it, and
// the same copy or move works once there is room; a move whose source cannot
// be removed leaves nothing new either. A move that works keeps the file as
// it was: owner, group, mode and times. The small file system is a tmpfs
// mounted in this test's own mount namespace, so only root runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "helpers/other_user.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kOldSize = 16 * 1024;
constexpr size_t kNewSize = 256 * 1024;

void WriteBytes(const fs::path& path, size_t size, char fill) {
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// Sets or clears the immutable flag of `path` (root may); false where the
// file system has none.
bool SetImmutable(const fs::path& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool set = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return set;
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        // Private to this process: the mount goes when the test does.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no mount namespace of its own here";
        }
        const fs::path root = std::getenv("VXT_ROOT");
        small_ = root / "small";
        fs::create_directories(small_);
        ASSERT_EQ(mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=512k,mode=0755"), 0);
        source_ = root / "new.dat";
        WriteBytes(source_, kNewSize, 'n');
    }

    void TearDown() override {
        if (!small_.empty()) {
            SetImmutable(source_, false);  // or the test's root could not be removed
            umount2(small_.c_str(), MNT_DETACH);
        }
    }

    // Fills the small file system up to `free` bytes left.
    void LeaveFree(size_t free) const {
        struct statvfs info {};
        ASSERT_EQ(statvfs(small_.c_str(), &info), 0);
        const size_t available = info.f_bavail * info.f_frsize;
        ASSERT_GT(available, free);
        WriteBytes(Filler(), available - free, 'f');
    }

    fs::path Filler() const { return small_ / "filler"; }
    size_t Entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(small_), {}));
    }

    fs::path small_;
    fs::path source_;
};

std::string Read(const fs::path& path) {
    return plat::fs::ReadNativeFile(path.string()).value_or("(unreadable)");
}

TEST_F(FullDisk, AFailedCopyLeavesTheOldFileWhole) {
    const fs::path old = small_ / "settings.dat";
    WriteBytes(old, kOldSize, 'o');
    LeaveFree(64 * 1024);  // room for a quarter of the new content

    std::error_code error;
    EXPECT_FALSE(plat::fs::CopyFile(source_.string(), old.string(), false, &error));
    EXPECT_EQ(error, std::errc::no_space_on_device);
    EXPECT_EQ(Read(old), std::string(kOldSize, 'o'));
    EXPECT_EQ(Entries(), 2u) << "a part of the copy was left beside it";

    fs::remove(Filler());
    ASSERT_TRUE(plat::fs::CopyFile(source_.string(), old.string(), false, &error))
        << error.message();
    EXPECT_EQ(Read(old), std::string(kNewSize, 'n'));
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FullDisk, AFailedMoveToAnotherFileSystemLeavesTheSourceAndNothingNew) {
    const fs::path moved = small_ / "moved.dat";
    LeaveFree(64 * 1024);

    std::error_code error;
    EXPECT_FALSE(plat::fs::MoveNoReplace(source_.string(), moved.string(), &error));
    EXPECT_EQ(error, std::errc::no_space_on_device);
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_EQ(Entries(), 1u) << "a part of the copy was left behind";
    EXPECT_EQ(Read(source_), std::string(kNewSize, 'n'));

    // Tried again once there is room, the same move works.
    fs::remove(Filler());
    ASSERT_TRUE(plat::fs::MoveNoReplace(source_.string(), moved.string(), &error))
        << error.message();
    EXPECT_EQ(Read(moved), std::string(kNewSize, 'n'));
    EXPECT_FALSE(fs::exists(source_));
}

// A source that cannot be removed (immutable here) fails the move after its
// copy was made: the copy goes again.
TEST_F(FullDisk, AMoveWhoseSourceStaysTakesItsCopyBack) {
    if (!SetImmutable(source_, true)) {
        GTEST_SKIP() << "no immutable files on this file system";
    }
    const fs::path moved = small_ / "moved.dat";
    std::error_code error;
    EXPECT_FALSE(plat::fs::MoveNoReplace(source_.string(), moved.string(), &error));
    EXPECT_EQ(error, std::errc::operation_not_permitted);
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_EQ(Entries(), 0u);
    EXPECT_TRUE(SetImmutable(source_, false));
    EXPECT_EQ(Read(source_), std::string(kNewSize, 'n'));
}

// What a move must keep of a file, with times to the nanosecond (tmpfs keeps
// them, and the source's are as its file system keeps them).
struct Kept {
    uid_t uid;
    gid_t gid;
    mode_t mode;
    timespec accessed;
    timespec modified;
};

Kept KeptOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_atim, st.st_mtim};
}

void ExpectKept(const Kept& kept, const Kept& was) {
    EXPECT_EQ(kept.uid, was.uid);
    EXPECT_EQ(kept.gid, was.gid);
    EXPECT_EQ(kept.mode, was.mode);
    EXPECT_EQ(kept.accessed.tv_sec, was.accessed.tv_sec);
    EXPECT_EQ(kept.accessed.tv_nsec, was.accessed.tv_nsec);
    EXPECT_EQ(kept.modified.tv_sec, was.modified.tv_sec);
    EXPECT_EQ(kept.modified.tv_nsec, was.modified.tv_nsec);
}

// Root moves a user's file, and the user (a member of the file's group)
// moves their own: each arrives with the owner, group, mode and times it
// had, however long ago it was last written or read.
TEST_F(FullDisk, AMoveToAnotherFileSystemKeepsOwnerModeAndTimes) {
    constexpr gid_t kGroup = 4243;
    const uid_t user = testing_users::kOtherUser;
    const fs::path root = std::getenv("VXT_ROOT");
    fs::permissions(root, fs::perms::others_exec, fs::perm_options::add);
    for (const fs::path& folder : {root / "theirs", small_ / "theirs"}) {
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), user, user), 0);
    }
    struct Mover {
        const char* name;
        mode_t mode;
        std::function<int(const std::function<int()>&)> run;
    };
    const Mover movers[] = {
        {"root", 0640, [](const std::function<int()>& step) { return step(); }},
        {"the file's owner", 0604,
         [](const std::function<int()>& step) {
             return testing_users::RunAsOtherUserInGroup(kGroup, step);
         }},
    };
    for (const Mover& mover : movers) {
        SCOPED_TRACE(mover.name);
        const fs::path from = root / "theirs" / "film.mkv";
        const fs::path to = small_ / "theirs" / "film.mkv";
        fs::remove(to);
        WriteBytes(from, kOldSize, 'o');
        ASSERT_EQ(chown(from.c_str(), user, kGroup), 0);
        ASSERT_EQ(chmod(from.c_str(), mover.mode), 0);
        // Last read in 2021 and written in 2020, both with parts of a second.
        const timespec times[2] = {{1622505600, 250000000}, {1588291200, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, from.c_str(), times, 0), 0);
        const Kept was = KeptOf(from);

        EXPECT_EQ(mover.run([&] {
            std::error_code error;
            return plat::fs::MoveNoReplace(from.string(), to.string(), &error) ? 0 : error.value();
        }),
                  0);
        EXPECT_FALSE(fs::exists(from));
        ExpectKept(KeptOf(to), was);  // before the read below touches its access time
        EXPECT_EQ(Read(to), std::string(kOldSize, 'o'));
    }
}

}  // namespace

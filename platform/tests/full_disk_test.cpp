// A copy or a move onto a file system that fills up part of the way: the
// failure leaves the old file byte for byte and nothing new beside it, and
// the same copy or move works once there is room; a move whose source cannot
// be removed leaves nothing new either. The small file system is
// a tmpfs mounted in this test's own mount namespace, so only root runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace

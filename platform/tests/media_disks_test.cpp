// Writes on the disks users keep their media on, real file systems on small
// images mounted by their own drivers: a disk whose file system decides
// owners and modes itself (exFAT, mounted for a household's group), where a
// group member's writes go on as cp's do; and a full NTFS disk, where a
// failed copy or save leaves the files that were there and nothing else.
// Root only (mounts); the second user is the throwaway account.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "helpers/disk_image.h"
#include "helpers/other_user.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "registry_store.h"

namespace fs = std::filesystem;

namespace {

// Whom the shared disk is mounted for: one member of the household owns
// every file on it, and the household's group may write it.
constexpr uid_t kDiskOwner = 4242;
constexpr gid_t kHousehold = 4243;

// `size` bytes that differ from `seed`'s, so a byte out of place shows.
std::string Content(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed * 17 + i / 251) & 0xFF);
    }
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Whether the file at `path` holds `expected` byte for byte (where not, the
// sizes and the first byte that differs).
::testing::AssertionResult Holds(const fs::path& path, const std::string& expected) {
    const std::optional<std::string> content = plat::fs::ReadNativeFile(path.string());
    if (!content) {
        return ::testing::AssertionFailure() << path << " cannot be read";
    }
    if (*content == expected) {
        return ::testing::AssertionSuccess();
    }
    size_t at = 0;
    while (at < content->size() && at < expected.size() && (*content)[at] == expected[at]) {
        ++at;
    }
    return ::testing::AssertionFailure() << path << " holds " << content->size() << " bytes, not "
                                         << expected.size() << ", first apart at " << at;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

int ErrorOf(bool ok, const std::error_code& error) {
    return ok ? 0 : error.value();
}

// A kind of disk: its size, and the commands that make and mount it (each
// given the image or device, then the folder).
struct DiskKind {
    const char* name;
    int megabytes;
    std::string make;
    std::string mount;
    std::vector<std::string> tools;
};

class MediaDisks : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::getenv("VXT_ROOT");
        fs::permissions(root_, fs::perms::others_exec, fs::perm_options::add);
    }

    // Mounts a fresh disk of `kind` at disk_, or skips the test (with the
    // reason) where this machine cannot.
    void MountDisk(const DiskKind& kind) {
        const std::string why = disk_image::WhyNoDisks(kind.tools);
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        const fs::path image = root_ / (std::string(kind.name) + ".img");
        ASSERT_TRUE(disk_image::MakeImage(image, kind.megabytes, kind.make));
        disk_ = root_ / kind.name;
        mounted_ = std::make_unique<disk_image::MountedDisk>(image, disk_, kind.mount);
        if (mounted_->lacksLoopDevice()) {
            GTEST_SKIP() << mounted_->problem();
        }
        ASSERT_TRUE(mounted_->mounted()) << mounted_->problem();
    }

    fs::path root_;
    fs::path disk_;
    std::unique_ptr<disk_image::MountedDisk> mounted_;
};

// The machine hive of a system root on the disk, as the registry keeps it.
plat::reg::HiveStore MachineHive(const fs::path& systemRoot) {
    return plat::reg::HiveStore((systemRoot / "Windows/system32/config/machine.hive").string(),
                                0644);
}

int WriteMachineValue(const fs::path& systemRoot, const std::string& value) {
    return static_cast<int>(MachineHive(systemRoot).Modify([&](plat::reg::HiveKey& root) {
        root.SetValue(u"Library", plat::REG_SZ, value);
        return plat::ERROR_SUCCESS;
    }));
}

std::string ReadMachineValue(const fs::path& systemRoot) {
    plat::reg::HiveStore hive = MachineHive(systemRoot);
    if (hive.Refresh() != plat::ERROR_SUCCESS) {
        return "(unreadable)";
    }
    const plat::reg::HiveValue* value = hive.Root().FindValue(u"Library");
    return value != nullptr ? value->data : "(no value)";
}

TEST_F(MediaDisks, AGroupMemberWritesOnADiskWhoseFileSystemDecidesOwnersAndModes) {
    MountDisk({"shared",
               16,
               "mkfs.exfat",
               "mount.exfat-fuse -o allow_other,uid=" + std::to_string(kDiskOwner) +
                   ",gid=" + std::to_string(kHousehold) + ",umask=002",
               {"mkfs.exfat", "mount.exfat-fuse"}});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const fs::path disk = disk_;
    WriteBytes(disk / "settings.xml", "old settings");
    WriteBytes(disk / "poster.jpg", "old poster");
    const fs::path source = root_ / "source.dat";
    WriteBytes(source, Content(300 * 1024, 1));
    // The member's own file on another disk, to be moved onto this one.
    const fs::path theirs = root_ / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(chown(theirs.c_str(), testing_users::kOtherUser, testing_users::kOtherUser), 0);
    const fs::path film = theirs / "film.mkv";
    WriteBytes(film, Content(200 * 1024, 2));
    ASSERT_EQ(chown(film.c_str(), testing_users::kOtherUser, kHousehold), 0);

    struct Step {
        const char* name;
        std::function<int()> write;
    };
    std::error_code error;
    const Step steps[] = {
        {"save over a file",
         [&] {
             return ErrorOf(plat::fs::WriteNativeFileAtomic((disk / "settings.xml").string(),
                                                            Content(50 * 1024, 3), 0644, &error),
                            error);
         }},
        {"save of a new file",
         [&] {
             return ErrorOf(plat::fs::WriteNativeFileAtomic((disk / "new.xml").string(),
                                                            Content(40 * 1024, 4), 0644, &error),
                            error);
         }},
        {"copy to a new name",
         [&] {
             return ErrorOf(
                 plat::fs::CopyFile(source.string(), (disk / "copy.dat").string(), true, &error),
                 error);
         }},
        {"copy over a file",
         [&] {
             return ErrorOf(
                 plat::fs::CopyFile(source.string(), (disk / "poster.jpg").string(), false, &error),
                 error);
         }},
        {"move from another disk",
         [&] {
             return ErrorOf(
                 plat::fs::MoveNoReplace(film.string(), (disk / "film.mkv").string(), &error),
                 error);
         }},
        {"first machine value", [&] { return WriteMachineValue(disk / "system", "first"); }},
        {"second machine value", [&] { return WriteMachineValue(disk / "system", "second"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(testing_users::RunAsOtherUserInGroup(kHousehold, step.write), 0);
    }

    EXPECT_TRUE(Holds(disk / "settings.xml", Content(50 * 1024, 3)));
    EXPECT_TRUE(Holds(disk / "new.xml", Content(40 * 1024, 4)));
    EXPECT_TRUE(Holds(disk / "copy.dat", Content(300 * 1024, 1)));
    EXPECT_TRUE(Holds(disk / "poster.jpg", Content(300 * 1024, 1)));
    EXPECT_TRUE(Holds(disk / "film.mkv", Content(200 * 1024, 2)));
    EXPECT_FALSE(fs::exists(film));
    EXPECT_EQ(ReadMachineValue(disk / "system"), "second");
    // Nothing beside them; each shows the disk's own owner and mode.
    EXPECT_EQ(Names(disk), (std::set<std::string>{"settings.xml", "new.xml", "copy.dat",
                                                  "poster.jpg", "film.mkv", "system"}));
    struct stat st {};
    ASSERT_EQ(stat((disk / "new.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kDiskOwner);
    EXPECT_EQ(st.st_gid, kHousehold);
}

TEST_F(MediaDisks, AFailedCopyOrSaveOnAFullNtfsDiskLeavesTheFilesAndNothingElse) {
    MountDisk({"media", 24, "mkfs.ntfs -F -Q", "ntfs-3g", {"mkfs.ntfs", "ntfs-3g"}});
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const fs::path disk = disk_;
    // Two recordings in a folder of their own: on a full disk the driver
    // cannot remove a file of that folder while it is open.
    const fs::path films = disk / "films";
    fs::create_directories(films);
    const fs::path evening = films / "Evening News.mkv";
    const fs::path morning = films / "Morning Show.mkv";
    WriteBytes(evening, Content(64 * 1024, 5));
    WriteBytes(morning, Content(64 * 1024, 6));
    const fs::path source = root_ / "source.dat";
    const std::string big = Content(5 << 20, 7);
    WriteBytes(source, big);
    const uint64_t room = mounted_->Available();
    ASSERT_GT(room, uint64_t{2} << 20);
    WriteBytes(disk / "filler", std::string(room - (1 << 20), 'f'));
    const uint64_t left = mounted_->Available();

    std::error_code error;
    EXPECT_FALSE(plat::fs::CopyFile(source.string(), evening.string(), false, &error));
    EXPECT_EQ(error, std::errc::no_space_on_device);
    EXPECT_FALSE(plat::fs::WriteNativeFileAtomic(morning.string(), big, 0644, &error));
    EXPECT_EQ(error, std::errc::no_space_on_device);

    EXPECT_TRUE(Holds(evening, Content(64 * 1024, 5)));
    EXPECT_TRUE(Holds(morning, Content(64 * 1024, 6)));
    EXPECT_EQ(Names(films), (std::set<std::string>{"Evening News.mkv", "Morning Show.mkv"}));
    EXPECT_GE(mounted_->Available() + (64 << 10), left) << "the parts written still take room";

    // With room again the same copy works.
    fs::remove(disk / "filler");
    EXPECT_TRUE(plat::fs::CopyFile(source.string(), evening.string(), false, &error))
        << error.message();
    EXPECT_TRUE(Holds(evening, big));
    EXPECT_EQ(Names(films), (std::set<std::string>{"Evening News.mkv", "Morning Show.mkv"}));
}

}  // namespace

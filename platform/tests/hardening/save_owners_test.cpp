// Whose file a write of root's may touch, and which of the layer's own
// files another local user can turn against it: a file planted in a sticky
// folder, folder links on the registry's path, the registry's lock file, a
// hard-linked root link, folder links under every kind of write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "helpers/file_writes.h"
#include "helpers/other_user.h"
#include "platform/create_new_file.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "registry_store.h"

namespace fs = std::filesystem;
using testing_users::kOtherUser;

namespace {

using file_writes::ErrorOf;

struct Writer {
    const char* name;
    std::function<int(const std::string& path)> write;
};

// Every write that puts content into a file, and a mode change.
const Writer kContentWriters[] = {
    {"atomic save", file_writes::ThroughAtomicSave},
    {"plain write", [](const std::string& path) { return file_writes::ThroughOpen(path, "w"); }},
    {"append", [](const std::string& path) { return file_writes::ThroughOpen(path, "a"); }},
    {"copy", [](const std::string& path) { return file_writes::ThroughCopy(path, false); }},
    {"file handle", file_writes::ThroughHandle},
    {"mode change",
     [](const std::string& path) {
         std::error_code error;
         return ErrorOf(plat::fs::SetExecutable(path, &error), error);
     }},
};

class SaveOwners : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_users::CanActAsOtherUser()) {
            GTEST_SKIP() << "a second user's files are made by root only";
        }
        root_ = fs::path(std::getenv("VXT_ROOT"));
        fs::permissions(root_, fs::perms::others_exec, fs::perm_options::add);
    }

    // A folder of `owner` with `mode`, made afresh.
    fs::path Folder(const std::string& name, uid_t owner, fs::perms mode) const {
        const fs::path folder = root_ / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        EXPECT_EQ(chown(folder.c_str(), owner, owner), 0);
        fs::permissions(folder, mode);
        return folder;
    }

    static struct stat Lstat(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }

    static size_t Entries(const fs::path& folder) {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
    }

    fs::path root_;
};

TEST_F(SaveOwners, AFilePlantedInAStickyFolderIsRefusedAndAUsersOwnFileStaysTheirs) {
    const fs::path sticky = Folder("sticky", 0, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
    const fs::path planted = sticky / "settings.xml";
    for (const Writer& writer : kContentWriters) {
        SCOPED_TRACE(writer.name);
        fs::remove(planted);
        ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                      const int fd = open(planted.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                      return fd >= 0 && close(fd) == 0 ? 0 : 1;
                  }),
                  0);
        EXPECT_EQ(writer.write(planted.string()), EACCES);
        const struct stat st = Lstat(planted);
        EXPECT_EQ(st.st_uid, kOtherUser);
        EXPECT_EQ(st.st_size, 0) << "emptied or written";
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(Entries(sticky), 1u);
    }

    // Root's own file there, and a user's own file in the user's own folder.
    const fs::path mine = sticky / "mine.xml";
    const fs::path theirs = Folder("theirs", kOtherUser, fs::perms::owner_all) / "settings.xml";
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  return plat::fs::WriteNativeFileAtomic(theirs.string(), "old", 0640) ? 0 : 1;
              }),
              0);
    for (const Writer& writer : kContentWriters) {
        SCOPED_TRACE(std::string("allowed, ") + writer.name);
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(mine.string(), "old", 0644));
        EXPECT_EQ(writer.write(mine.string()), 0);
        EXPECT_EQ(writer.write(theirs.string()), 0);
        EXPECT_EQ(Lstat(theirs).st_uid, kOtherUser);
    }
    EXPECT_EQ(plat::fs::ReadNativeFile(theirs), "new");
}

// Where the kernel lets users hard-link files they do not own, a second
// name for one of root's files can be put in a sticky folder under a name
// root's program writes: nothing reaches the file through it, its mode the
// least. (Root makes the second name here, as protected_hardlinks is on.)
TEST_F(SaveOwners, AFileWithASecondNameInAStickyFolderIsNotTrusted) {
    const fs::path sticky = Folder("sticky", 0, fs::perms::all | fs::perms::sticky_bit);
    const fs::path original = Folder("mine", 0, fs::perms::owner_all) / "root.conf";
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(original.string(), "old", 0640));
    const fs::path planted = sticky / "settings.xml";
    ASSERT_EQ(link(original.c_str(), planted.c_str()), 0);
    for (const Writer& writer : kContentWriters) {
        SCOPED_TRACE(writer.name);
        EXPECT_EQ(writer.write(planted.string()), EACCES);
        EXPECT_EQ(plat::fs::ReadNativeFile(original.string()), "old");
        const struct stat st = Lstat(original);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(Entries(sticky), 1u);
    }
}

// With protected_hardlinks off, a user can give one of root's links a second
// name in a folder of theirs; such a link is followed by nobody.
TEST_F(SaveOwners, ARootLinkWithASecondNameIsNotTrusted) {
    const fs::path shared = Folder("shared", 0, fs::perms::all);
    const fs::path file = shared / "file.xml";
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(file.string(), "old", 0666));
    ASSERT_EQ(chown(file.c_str(), kOtherUser, kOtherUser), 0);
    const fs::path link = shared / "root.lnk";
    const fs::path second = shared / "second.lnk";
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_EQ(linkat(AT_FDCWD, link.c_str(), AT_FDCWD, second.c_str(), 0), 0);

    std::error_code error;
    EXPECT_FALSE(plat::fs::WriteNativeFileAtomic(second.string(), "root", 0644, &error));
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(testing_users::RunAsOtherUser([&] {
                  std::error_code theirError;
                  return !plat::fs::WriteNativeFileAtomic(second.string(), "other", 0644,
                                                          &theirError) &&
                                 theirError == std::errc::permission_denied
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(plat::fs::ReadNativeFile(file), "old");

    // Once it has a single name again it is followed.
    fs::remove(second);
    EXPECT_TRUE(plat::fs::WriteNativeFileAtomic(link.string(), "root", 0644, &error))
        << error.message();
    EXPECT_EQ(plat::fs::ReadNativeFile(file), "root");
}

// Every write that changes entries takes the walk too: another user's folder
// link on the way refuses them all, and nothing changes behind it.
TEST_F(SaveOwners, AnotherUsersFolderLinkOnTheWayRefusesEveryEntryWrite) {
    const fs::path shared = Folder("shared", 0, fs::perms::all);
    const fs::path mine = Folder("mine", 0, fs::perms::owner_all);
    const fs::path target = mine / "settings.xml";
    const fs::path desk = shared / "desk";
    ASSERT_EQ(symlink(mine.c_str(), desk.c_str()), 0);
    ASSERT_EQ(lchown(desk.c_str(), kOtherUser, kOtherUser), 0);
    const std::string through = (desk / "settings.xml").string();
    const auto run = [](bool ok, const std::error_code& error) { return ErrorOf(ok, error); };
    const std::pair<const char*, std::function<int()>> writes[] = {
        {"new folders",
         [&] {
             std::error_code e;
             return run(plat::fs::CreateDirectories(through + ".d/sub", &e), e);
         }},
        {"one folder",
         [&] {
             std::error_code e;
             return run(plat::fs::CreateFolder(through + ".d", &e), e);
         }},
        {"new file",
         [&] {
             std::error_code e;
             return run(plat::fs::CreateNewFile(plat::Utf8ToUtf16(through + ".new"), &e), e);
         }},
        {"mode",
         [&] {
             std::error_code e;
             return run(plat::fs::SetMode(through, 0777, &e), e);
         }},
        {"rename",
         [&] {
             std::error_code e;
             return run(plat::fs::Rename(through, through + ".moved", &e), e);
         }},
        {"move",
         [&] {
             std::error_code e;
             return run(plat::fs::MoveNoReplace(through, through + ".moved", &e), e);
         }},
        {"remove",
         [&] {
             std::error_code e;
             return run(plat::fs::Remove(through, &e), e);
         }},
        {"delete",
         [&] {
             std::error_code e;
             return run(plat::fs::DeleteFile(through, &e), e);
         }},
        {"remove all",
         [&] {
             std::error_code e;
             return run(plat::fs::RemoveAll(through, &e) >= 0, e);
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(target.string(), "old", 0600));
        EXPECT_EQ(write(), EACCES);
        EXPECT_EQ(Entries(mine), 1u);
        EXPECT_EQ(Lstat(target).st_mode & 07777, 0600u);
    }
    // The same writes through a link of root's own are made.
    ASSERT_EQ(lchown(desk.c_str(), 0, 0), 0);
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(std::string("root's link, ") + name);
        ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(target.string(), "old", 0600));
        EXPECT_EQ(write(), 0);
        fs::remove_all(mine);
        fs::create_directories(mine);
    }
}

class HiveLinks : public SaveOwners {
protected:
    // A system root whose Windows folder (or system32) all may write.
    void SetUp() override {
        SaveOwners::SetUp();
        if (IsSkipped()) {
            return;
        }
        system_ = Folder("system", 0, fs::perms::owner_all | fs::perms::others_exec);
        theirs_ = Folder("theirs", kOtherUser, fs::perms::all);
    }

    plat::LStatus Write() const {
        plat::reg::HiveStore hive((system_ / "Windows/system32/config/machine.hive").string(),
                                  0644);
        return hive.Modify([](plat::reg::HiveKey& root) {
            root.SetValue(u"v", plat::REG_SZ, "x");
            return plat::ERROR_SUCCESS;
        });
    }

    // Another user's link at `at` to their own folder.
    void PlantLink(const fs::path& at) const {
        fs::create_directories(at.parent_path());
        fs::permissions(at.parent_path(), fs::perms::all);
        ASSERT_EQ(testing_users::RunAsOtherUser(
                      [&] { return symlink(theirs_.c_str(), at.c_str()) == 0 ? 0 : 1; }),
                  0);
    }

    fs::path system_;
    fs::path theirs_;
};

TEST_F(HiveLinks, AnotherUsersFolderLinkOnTheHivesPathMakesNothingInTheirFolder) {
    for (const char* at : {"Windows/system32", "Windows/system32/config"}) {
        SCOPED_TRACE(at);
        fs::remove_all(system_ / "Windows");
        PlantLink(system_ / at);
        EXPECT_EQ(Write(), plat::ERROR_ACCESS_DENIED);
        EXPECT_EQ(Entries(theirs_), 0u) << "made in the folder the link leads to";
    }
}

TEST_F(HiveLinks, TheLockFileIsRootsAloneAndAPlantedOneIsRefused) {
    const fs::path config = system_ / "Windows/system32/config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms::all);  // all may write, not sticky
    const fs::path lock = config / "machine.hive.lock";
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                  return fd >= 0 && close(fd) == 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Write(), plat::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(config / "machine.hive"));

    fs::remove(lock);
    ASSERT_EQ(Write(), plat::ERROR_SUCCESS);
    const struct stat st = Lstat(lock);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nobody else can open it, so nobody else can hold it.
    EXPECT_EQ(testing_users::RunAsOtherUser(
                  [&] { return open(lock.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1; }),
              0);
}

// The lock file's mode is made private: a second name of one of root's
// files in its place would carry that change to the file.
TEST_F(HiveLinks, ALockFileWithASecondNameIsRefused) {
    const fs::path config = system_ / "Windows/system32/config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms::all | fs::perms::sticky_bit);
    const fs::path original = Folder("mine", 0, fs::perms::owner_all) / "root.conf";
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(original.string(), "old", 0644));
    ASSERT_EQ(link(original.c_str(), (config / "machine.hive.lock").c_str()), 0);
    EXPECT_EQ(Write(), plat::ERROR_ACCESS_DENIED);
    EXPECT_EQ(Lstat(original).st_mode & 07777, 0644u);
    EXPECT_FALSE(fs::exists(config / "machine.hive"));
}

// The folder owner's lock file that every user may open: another user
// cannot make it private, and on a disk that keeps modes (unlike a shared
// exFAT disk) that refusal is the owner's doing, so the write is refused.
TEST_F(HiveLinks, ALockFileOthersMayOpenIsRefusedOnADiskThatKeepsModes) {
    const fs::path config = system_ / "Windows/system32/config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms::all);  // root's, all may write
    const fs::path lock = config / "machine.hive.lock";
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(lock.string(), "", 0666));
    ASSERT_EQ(chmod(lock.c_str(), 0666), 0);  // past the umask
    EXPECT_EQ(
        testing_users::RunAsOtherUser([&] { return Write() == plat::ERROR_ACCESS_DENIED ? 0 : 1; }),
        0);
    EXPECT_EQ(Lstat(lock).st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(config), 1u) << "a hive or the disk's probe file was left";
}

}  // namespace

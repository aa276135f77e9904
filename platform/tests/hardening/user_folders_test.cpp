// The per-user temp, runtime and profile folders: never a folder another
// user made or can write into, whatever the environment points at.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helpers/other_user.h"
#include "platform/folders.h"
#include "platform/user_names.h"
#include "saved_environment.h"

namespace fs = std::filesystem;

namespace {

// A world-writable sticky folder like /tmp, made for one test only, with
// the folder layer's environment pointed at it and at a home in the test's
// root; the environment is put back when the test ends.
class SharedTemp : public ::testing::Test {
protected:
    // Reads VXT_ROOT before it is cleared below, so the home folder stays inside the test's root
    // even though the folder layer no longer sees that variable.
    void SetUp() override {
        const fs::path root = std::getenv("VXT_ROOT");
        std::string pattern = "/tmp/vxt-shared-XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so pattern holds the new folder's name
        // afterwards; a failed ASSERT here stops the test before it uses that folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        shared_ = pattern;
        // mkdtemp makes the folder 0700, so this chmod is what turns it into a shared folder like
        // /tmp: sticky bit plus write for everyone.
        chmod(shared_.c_str(), 01777);
        home_ = root / "home";
        fs::create_directories(home_);
        // With these four cleared, the tests expect the temp and runtime folders directly under
        // TMPDIR and any fallback under HOME's .cache.
        unsetenv("VXT_ROOT");
        unsetenv("VXT_RUNTIME_DIR");
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", shared_.c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        // The effective uid as decimal text, so uid 1000 gives the expected names "vxt-temp-1000"
        // and "vxt-run-1000".
        uid_ = std::to_string(geteuid());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(shared_, ec);
    }

    // lstat reports a symlink as the link itself rather than its target; the 07777 mask drops the
    // file-type bits and keeps the permission, setuid, setgid and sticky bits.
    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        lstat(path.c_str(), &info);
        return info.st_mode & 07777;
    }

    // Lists every variable SetUp or a test sets or clears, including VXT_SYSTEM_ROOT, which only
    // the profile test sets.
    const vxt_test::SavedEnvironment environment_{
        "VXT_ROOT", "XDG_CACHE_HOME",  "XDG_RUNTIME_DIR", "TMPDIR",
        "HOME",     "VXT_SYSTEM_ROOT", "VXT_RUNTIME_DIR"};
    fs::path shared_;
    fs::path home_;
    std::string uid_;
};

// With nothing there yet, both folders are made under TMPDIR with the uid in their names and
// narrowed to 0700.
TEST_F(SharedTemp, FoldersInASharedTempAreOursAndPrivate) {
    EXPECT_EQ(plat::NativeTempFolder(), (shared_ / ("vxt-temp-" + uid_)).string());
    EXPECT_EQ(plat::NativeRuntimeFolder(), (shared_ / ("vxt-run-" + uid_)).string());
    EXPECT_EQ(Mode(plat::NativeTempFolder()), 0700u);
    EXPECT_EQ(Mode(plat::NativeRuntimeFolder()), 0700u);
    EXPECT_EQ(Mode(shared_), 01777u);  // the shared folder itself is left as it is
}

// A folder with our name that we own but left at 0777 is kept at the same path, with its mode
// narrowed rather than the folder replaced.
TEST_F(SharedTemp, OwnFolderLeftOpenIsClosed) {
    const fs::path temp = shared_ / ("vxt-temp-" + uid_);
    fs::create_directory(temp);
    chmod(temp.c_str(), 0777);
    EXPECT_EQ(plat::NativeTempFolder(), temp.string());
    EXPECT_EQ(Mode(temp), 0700u);
}

// The links point at a folder this user owns, yet are still refused; with XDG_CACHE_HOME unset,
// the fallback is HOME/.cache/vextora.
TEST_F(SharedTemp, LinkIsRefusedForAFolderUnderHome) {
    const fs::path elsewhere = shared_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, shared_ / ("vxt-temp-" + uid_));
    fs::create_directory_symlink(elsewhere, shared_ / ("vxt-run-" + uid_));
    // Capture starts before both calls, so the messages from both lookups end up in said.
    testing::internal::CaptureStderr();
    const std::string temp = plat::NativeTempFolder();
    const std::string runtime = plat::NativeRuntimeFolder();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(temp, (home_ / ".cache/vextora/temp").string());
    EXPECT_EQ(runtime, (home_ / ".cache/vextora/run").string());
    EXPECT_EQ(Mode(temp), 0700u);
    EXPECT_EQ(Mode(runtime), 0700u);
    EXPECT_NE(said.find("is not a real folder, not used"), std::string::npos) << said;
    EXPECT_NE(said.find("using " + temp + " as the temp folder"), std::string::npos) << said;
}

TEST_F(SharedTemp, FoldersAnotherUserMadeFirstAreNeverUsed) {
    if (!testing_users::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to run a process of a second user";
    }
    const std::string temp = (shared_ / ("vxt-temp-" + uid_)).string();
    const std::string runtime = (shared_ / ("vxt-run-" + uid_)).string();
    // The other user makes both folders first, open to everyone.
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  // The lambda returns 0 only when all four calls succeed; chmod is repeated after
                  // mkdir because mkdir's mode is narrowed by the umask.
                  return mkdir(temp.c_str(), 0777) == 0 && chmod(temp.c_str(), 0777) == 0 &&
                                 mkdir(runtime.c_str(), 0777) == 0 &&
                                 chmod(runtime.c_str(), 0777) == 0
                             ? 0
                             : 1;
              }),
              0);
    // Set here so the fallback lands at home_/cache/vextora rather than home_/.cache/vextora,
    // which shows that XDG_CACHE_HOME is honoured.
    setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::NativeTempFolder(), (home_ / "cache/vextora/temp").string());
    EXPECT_EQ(plat::NativeRuntimeFolder(), (home_ / "cache/vextora/run").string());
    const std::string said = testing::internal::GetCapturedStderr();
    // 65534 is testing_users::kOtherUser, the account RunAsOtherUser drops to.
    EXPECT_NE(said.find(temp + " belongs to user 65534, not used"), std::string::npos) << said;
    EXPECT_NE(said.find(runtime + " belongs to user 65534, not used"), std::string::npos) << said;
    // Their folders are not touched either.
    EXPECT_EQ(Mode(temp), 0777u);
}

TEST_F(SharedTemp, NamePartIsKeptPrivatelyAndReadByEveryProcessOfTheUser) {
    const std::string part = plat::PerUserNamePart();
    ASSERT_EQ(part.size(), 32u);
    const fs::path key = fs::path(plat::NativeRuntimeFolder()) / "names.key";
    EXPECT_EQ(Mode(key), 0600u);
    // Slashes in the object's name become underscores: for uid 1000, "a/b" gives
    // "vxt-1000-<part>-a_b".
    EXPECT_EQ(plat::PerUserObjectName("a/b"), "vxt-" + uid_ + "-" + part + "-a_b");
    // Without root, this cross-user read check is left out without skipping the test; the lambda
    // returns 1 when the read succeeds, so 0 means the key is closed to others.
    if (testing_users::CanActAsOtherUser()) {
        const std::string path = key.string();
        EXPECT_EQ(
            testing_users::RunAsOtherUser([&] { return access(path.c_str(), R_OK) == 0 ? 1 : 0; }),
            0);
    }
}

// The profile holds the user's data: an open one of the user is narrowed,
// one of another user is left alone and a private one beside it used.
TEST_F(SharedTemp, ProfileFolderIsTheUsersOnly) {
    // getpwuid can return null, so "user" stands in for the name; the profile path is Users/<name>
    // under VXT_SYSTEM_ROOT.
    const passwd* pw = getpwuid(getuid());
    const std::string name = pw != nullptr ? pw->pw_name : "user";
    const fs::path open = shared_ / "open/Users" / name;
    fs::create_directories(open);
    chmod(open.c_str(), 0755);
    setenv("VXT_SYSTEM_ROOT", (shared_ / "open").c_str(), 1);
    EXPECT_EQ(plat::NativeUserProfileFolder(), open.string());
    EXPECT_EQ(Mode(open), 0700u);

    // The open-profile half above has already run by the time a non-root run skips here.
    if (!testing_users::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to run a process of a second user";
    }
    const fs::path foreign = shared_ / "foreign/Users" / name;
    fs::create_directories(foreign.parent_path());
    chmod(foreign.parent_path().c_str(), 01777);  // so the other user can make the folder
    ASSERT_EQ(testing_users::RunAsOtherUser([&] {
                  return mkdir(foreign.c_str(), 0777) == 0 && chmod(foreign.c_str(), 0777) == 0 ? 0
                                                                                                : 1;
              }),
              0);
    setenv("VXT_SYSTEM_ROOT", (shared_ / "foreign").c_str(), 1);
    testing::internal::CaptureStderr();
    const std::string profile = plat::NativeUserProfileFolder();
    const std::string said = testing::internal::GetCapturedStderr();
    // The private folder goes beside the foreign one: for uid 1000, Users/name becomes
    // Users/name.1000.
    EXPECT_EQ(profile, foreign.string() + "." + uid_);
    EXPECT_EQ(Mode(profile), 0700u);
    EXPECT_EQ(Mode(foreign), 0777u);
    EXPECT_NE(said.find(foreign.string() + " belongs to user 65534, not used"), std::string::npos)
        << said;
}

// A plain TEST without SharedTemp, so the runtime folder comes from whatever environment the test
// runner set.
TEST(NamePart, DamagedOrForeignKeyFileIsReplaced) {
    const fs::path key = fs::path(plat::NativeRuntimeFolder()) / "names.key";
    fs::create_directories(key.parent_path());
    {
        // The text has the 32-character length of a real part, which leaves the open mode set
        // below as the fault under test.
        FILE* file = std::fopen(key.c_str(), "w");
        std::fputs("0123456789abcdef0123456789abcdef", file);
        std::fclose(file);
    }
    chmod(key.c_str(), 0644);  // readable by others: not a secret any more
    const std::string part = plat::PerUserNamePart();
    EXPECT_EQ(part.size(), 32u);
    // A replaced key yields a part that differs from the planted text.
    EXPECT_NE(part, "0123456789abcdef0123456789abcdef");
}

}  // namespace

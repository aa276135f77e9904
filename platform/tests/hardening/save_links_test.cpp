// Writes follow only the symbolic links the writing user may trust: its own
// and root's. A link another user planted (in a folder both may write) must
// never carry a write of ours onto a file of ours.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "helpers/other_user.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kThirdUser = 4242;  // owns links, runs nothing

// Every way the file API writes through a path, each writing "new".
struct Writer {
    // Shown in each SCOPED_TRACE, so a failure names the writer.
    const char* name;
    // Returns true only when the write went through; on failure `error` should hold why, and the
    // refusal tests require it to be permission_denied.
    std::function<bool(const std::string& path, std::error_code& error)> write;
};

// Wraps errno in the generic category so it compares equal to std::errc values; it must be read
// right after the failing call, before anything else sets errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The tests loop over all four writers, so each refusal or follow is checked against every write
// path.
const Writer kWriters[] = {
    {"atomic save",
     [](const std::string& path, std::error_code& error) {
         return plat::fs::WriteNativeFileAtomic(path, "new", 0644, &error);
     }},
    {"open for writing",
     [](const std::string& path, std::error_code& error) {
         // Success comes from fclose alone; the result of fputs is not checked.
         FILE* file = plat::fs::Open(path, "wb");
         if (file == nullptr) {
             error = LastError();
             return false;
         }
         std::fputs("new", file);
         return std::fclose(file) == 0;
     }},
    {"file handle",
     [](const std::string& path, std::error_code& error) {
         // CreateAlways truncates or creates the target, so following a refused link would show as
         // content other than "old".
         const plat::fs::FileHandle file = plat::fs::OpenFileHandle(
             path, {plat::fs::FileAccess::ReadWrite, plat::fs::FileCreation::CreateAlways});
         if (file == plat::fs::kInvalidFileHandle) {
             error = LastError();
             return false;
         }
         plat::fs::WriteFileHandle(file, "new", 3);
         return plat::fs::CloseFileHandle(file);
     }},
    {"copy",
     [](const std::string& path, std::error_code& error) {
         // The source lies outside the shared folder, so SetUp's remove_all leaves it alone. It is
         // saved without an error pointer, so a failure there returns false and leaves `error`
         // unset.
         const std::string source = std::string(std::getenv("VXT_ROOT")) + "/source.txt";
         return plat::fs::WriteNativeFileAtomic(source, "new", 0644) &&
                plat::fs::CopyFile(source, path, false, &error);
     }},
};

class SaveLinks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_users::CanActAsOtherUser()) {
            GTEST_SKIP() << "links of a second user are made by root only";
        }
        // Removed and made again for each test, so no links or files carry over from an earlier
        // test.
        root_ = fs::path(std::getenv("VXT_ROOT")) / "shared";
        fs::remove_all(root_);
        fs::create_directories(root_ / "mine");
        target_ = (root_ / "mine" / "settings.xml").string();
    }

    // The caller's file, with its old content.
    void ResetTarget() const { ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(target_, "old", 0600)); }

    // A symbolic link at `name` (in the shared folder) holding `text`, owned
    // by `owner`.
    std::string Link(const std::string& name, const std::string& text, uid_t owner) const {
        // Any old entry is removed first, so a name reused across loop rounds, such as
        // "Vextora.lnk", does not make symlink fail.
        const std::string link = (root_ / name).string();
        fs::remove(link);
        EXPECT_EQ(symlink(text.c_str(), link.c_str()), 0);
        // lchown changes the owner of the link itself, not of the file it points to, and that
        // owner is what decides trust.
        EXPECT_EQ(lchown(link.c_str(), owner, owner), 0);
        return link;
    }

    // lstat reports on the link itself, so this fails if a write replaced the link with a regular
    // file.
    static bool IsLinkOf(const std::string& path, uid_t owner) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == owner;
    }

    fs::path root_;
    std::string target_;
};

TEST_F(SaveLinks, AnotherUsersLinkIsRefusedAndItsTargetUntouched) {
    struct Case {
        const char* name;
        std::function<std::string()> makePath;  // the path written through
    };
    const Case cases[] = {
        {"the other user's link",
         [&] { return Link("Vextora.lnk", target_, testing_users::kOtherUser); }},
        {"my link to the other user's link",
         [&] {
             const std::string theirs = Link("theirs.lnk", target_, testing_users::kOtherUser);
             return Link("Vextora.lnk", theirs, geteuid());
         }},
        {"the other user's link to my link",
         [&] {
             // A relative link text resolves against the link's own folder, `root_`, so it reaches
             // the target.
             const std::string mine = Link("mine.lnk", "mine/settings.xml", geteuid());
             return Link("Vextora.lnk", mine, testing_users::kOtherUser);
         }},
        {"the other user's link as a folder on the way",
         [&] {
             // Here the untrusted link is a folder in the middle of the path, not the last name.
             return Link("desk", (root_ / "mine").string(), testing_users::kOtherUser) +
                    "/settings.xml";
         }},
    };
    // Four cases times four writers give sixteen runs, each with a fresh target and freshly made
    // links.
    for (const Case& c : cases) {
        for (const Writer& writer : kWriters) {
            SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
            ResetTarget();
            const std::string path = c.makePath();
            std::error_code error;
            EXPECT_FALSE(writer.write(path, error));
            EXPECT_EQ(error, std::errc::permission_denied);
            EXPECT_EQ(plat::fs::ReadNativeFile(target_), "old");
            // Nothing was left beside it either.
            EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "mine"), {}), 1);
        }
    }
}

TEST_F(SaveLinks, MyOwnLinksAreFollowedAndStayLinks) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        ResetTarget();
        // The chain is outer to inner to folder/settings.xml, with folder pointing to mine; every
        // link is owned by the caller.
        Link("folder", "mine", geteuid());
        const std::string inner = Link("inner.lnk", "folder/settings.xml", geteuid());
        const std::string outer = Link("Vextora.lnk", inner, geteuid());
        std::error_code error;
        EXPECT_TRUE(writer.write(outer, error)) << error.message();
        EXPECT_EQ(plat::fs::ReadNativeFile(target_), "new");
        EXPECT_TRUE(IsLinkOf(outer, geteuid()));
        EXPECT_TRUE(IsLinkOf(inner, geteuid()));
    }
}

// Root's links are trusted by every user; a third user's are not.
TEST_F(SaveLinks, AnotherCallerTrustsRootsLinksOnly) {
    // The other user must be able to pass through the parent folders and write in them.
    fs::permissions(root_.parent_path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(root_, fs::perms::all);
    const fs::path theirs = root_ / "theirs";
    fs::create_directories(theirs);
    fs::permissions(theirs, fs::perms::all);
    const std::string file = (theirs / "file.xml").string();
    // The file is made writable by its new owner, so only the trust given to each link decides the
    // outcome.
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(file, "old", 0666));
    ASSERT_EQ(chown(file.c_str(), testing_users::kOtherUser, testing_users::kOtherUser), 0);
    // Owner 0 is root.
    const std::string byRoot = Link("by-root.lnk", file, 0);
    const std::string byThird = Link("by-third.lnk", file, kThirdUser);

    const int result = testing_users::RunAsOtherUser([&] {
        std::error_code error;
        const bool refused = !plat::fs::WriteNativeFileAtomic(byThird, "third", 0644, &error) &&
                             error == std::errc::permission_denied;
        const bool followed = plat::fs::WriteNativeFileAtomic(byRoot, "root", 0644);
        // Bit 1 is set if the third user's link was not refused, and bit 2 if root's link was not
        // followed; 0 means both behaved as expected.
        return (refused ? 0 : 1) | (followed ? 0 : 2);
    });
    EXPECT_EQ(result, 0);
    // "root" shows the followed write landed and the refused "third" never reached the file.
    EXPECT_EQ(plat::fs::ReadNativeFile(file), "root");
    EXPECT_TRUE(IsLinkOf(byRoot, 0));
}

}  // namespace

// File API: copy keeps the target's mode, a file is never copied onto itself,
// atomic writes, bounded whole-file reads, resources.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/file_handle.h"
#include "platform/folders.h"
#include "platform/resources.h"

namespace {

std::string Root() {
    return std::getenv("VXT_ROOT");
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(Files, CopyKeepsTargetModeAndRefusesSelfCopy) {
    const std::string a = Root() + "/a.bin", b = Root() + "/b.bin";
    Write(a, "new");
    Write(b, "old");
    chmod(b.c_str(), 0755);
    ASSERT_TRUE(plat::fs::CopyFile(a, b, false));
    EXPECT_EQ(*plat::fs::ReadFile(b), "new");
    EXPECT_EQ(plat::fs::Stat(b)->mode, 0755u);
    EXPECT_FALSE(plat::fs::CopyFile(a, b, true));

    std::error_code ec;
    EXPECT_FALSE(plat::fs::CopyFile(a, Root() + "/./A.BIN", false, &ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(*plat::fs::ReadFile(a), "new");  // not truncated
}

TEST(Files, TreeOperationsAndAtomicWrite) {
    const std::string tree = Root() + "\\tree\\sub";
    ASSERT_TRUE(plat::fs::CreateDirectories(tree));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(tree + "\\f.xml", "<x/>"));
    EXPECT_EQ(*plat::fs::ReadFile(Root() + "/TREE/SUB/F.XML"), "<x/>");
    const auto entries = plat::fs::List(Root() + "/tree");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "sub");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(plat::fs::RemoveAll(Root() + "/tree"), 3);
    EXPECT_FALSE(plat::fs::Exists(Root() + "/tree"));
    EXPECT_FALSE(plat::fs::ReadFile(Root() + "/tree/sub/f.xml").has_value());
}

// A save through a chain of links (one relative, one absolute) replaces the
// real file, keeps its mode and leaves both links; a loop of links fails and
// creates nothing.
TEST(Files, AtomicWriteThroughLinksReplacesTheRealFile) {
    ASSERT_TRUE(plat::fs::CreateDirectories(Root() + "/disk"));
    const std::string real = Root() + "/disk/real.xml";
    const std::string inner = Root() + "/disk/inner.xml", outer = Root() + "/outer.xml";
    Write(real, "old");
    chmod(real.c_str(), 0640);
    ASSERT_EQ(symlink("real.xml", inner.c_str()), 0);
    ASSERT_EQ(symlink(inner.c_str(), outer.c_str()), 0);
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(outer, "new", 0644));
    EXPECT_EQ(*plat::fs::ReadFile(real), "new");
    EXPECT_EQ(plat::fs::Stat(real)->mode, 0640u);
    struct stat st {};
    ASSERT_EQ(lstat(outer.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(inner.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    const std::string loopA = Root() + "/a.lnk", loopB = Root() + "/b.lnk";
    ASSERT_EQ(symlink(loopB.c_str(), loopA.c_str()), 0);
    ASSERT_EQ(symlink(loopA.c_str(), loopB.c_str()), 0);
    std::error_code error;
    EXPECT_FALSE(plat::fs::WriteNativeFileAtomic(loopA, "x", 0644, &error));
    EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(plat::fs::List(Root()).size(), 4u);  // disk, outer and the two loop links
}

// Makes folders and files under `base` with each kind of write that makes
// them, and checks their modes: private in the user's profile, the usual
// ones (with a umask of 022) elsewhere.
void ExpectModesMadeIn(const std::string& base, bool inProfile) {
    SCOPED_TRACE(base);
    const std::string source = Root() + "/source.bin";
    Write(source, "x");
    chmod(source.c_str(), 0644);
    ASSERT_TRUE(plat::fs::CreateDirectories(base + "/a/b"));
    ASSERT_TRUE(plat::fs::CreateFolder(base + "/a/c"));
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(base + "/a/atomic.xml", "x", 0644));
    std::fclose(plat::fs::Open(base + "/a/opened.log", "wb"));
    ASSERT_TRUE(plat::fs::CopyFile(source, base + "/a/copied.bin", false));
    plat::fs::CloseFileHandle(plat::fs::OpenFileHandle(
        base + "/a/handle.dat", {.access = plat::fs::FileAccess::ReadWrite,
                                 .creation = plat::fs::FileCreation::CreateAlways}));
    for (const char* folder : {"/a", "/a/b", "/a/c"}) {
        EXPECT_EQ(plat::fs::Stat(base + folder)->mode, inProfile ? 0700u : 0755u) << folder;
    }
    for (const char* file : {"/a/atomic.xml", "/a/opened.log", "/a/copied.bin", "/a/handle.dat"}) {
        EXPECT_EQ(plat::fs::Stat(base + file)->mode, inProfile ? 0600u : 0644u) << file;
    }
    EXPECT_GT(plat::fs::RemoveAll(base + "/a"), 0);
}

// What the file calls make in the user's profile is the user's only; the
// same calls elsewhere keep the usual modes.
TEST(Files, WhatIsMadeInTheProfileIsPrivate) {
    const mode_t mask = umask(022);
    const std::string profile = plat::NativeUserProfileFolder();
    ExpectModesMadeIn(profile + "/AppData/Vendor", true);
    ExpectModesMadeIn(Root() + "/shared", false);
    EXPECT_EQ(plat::fs::Stat(profile)->mode, 0700u);
    umask(mask);
}

// A profile reached through a link (as where /home is a link to /var/home)
// is as private by its path through the link as by the real one.
TEST(Files, WhatIsMadeInAProfileBehindALinkIsPrivate) {
    const mode_t mask = umask(022);
    const std::string real = Root() + "/var/home";
    ASSERT_TRUE(plat::fs::CreateDirectories(real));
    ASSERT_EQ(symlink(real.c_str(), (Root() + "/home").c_str()), 0);
    setenv("VXT_SYSTEM_ROOT", (Root() + "/home/c").c_str(), 1);
    const std::string profile = plat::NativeUserProfileFolder();
    ASSERT_EQ(profile.rfind(Root() + "/home/c/Users/", 0), 0u) << profile;
    ExpectModesMadeIn(profile, true);
    ExpectModesMadeIn(real + profile.substr(Root().size() + 5), true);
    ExpectModesMadeIn(Root() + "/home/c", false);
    umask(mask);
}

// A whole-file read takes a regular file and nothing else, without waiting:
// a FIFO with no writer or a link to an endless device would otherwise stall
// or fill memory.
TEST(Files, WholeFileReadsTakeRegularFilesWithinTheCap) {
    const std::string fifo = Root() + "/fifo.xml", zero = Root() + "/zero.xml";
    const std::string folder = Root() + "/folder.xml", big = Root() + "/big.xml";
    const std::string file = Root() + "/file.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_TRUE(plat::fs::CreateDirectories(folder));
    Write(big, "");
    ASSERT_EQ(truncate(big.c_str(), plat::fs::kMaxWholeFileBytes + 1), 0);  // sparse
    Write(file, "<x/>");
    const struct {
        std::string path;
        std::error_code error;  // none: read
    } cases[] = {
        {fifo, plat::fs::NotRegularFileError()},
        {zero, plat::fs::NotRegularFileError()},
        {folder, std::make_error_code(std::errc::is_a_directory)},
        {big, std::make_error_code(std::errc::file_too_large)},
        {Root() + "/none.xml", std::make_error_code(std::errc::no_such_file_or_directory)},
        {file, {}},
    };
    for (const auto& c : cases) {
        std::error_code error;
        const auto bytes = plat::fs::ReadFile(c.path, &error);
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(bytes.has_value(), !c.error) << c.path;
        // A stream opened for reading is as choosy, beyond the size.
        FILE* stream = plat::fs::Open(c.path, "rb");
        EXPECT_EQ(stream != nullptr, !c.error || c.path == big) << c.path;
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }
    EXPECT_EQ(*plat::fs::ReadFile(file), "<x/>");
    // A smaller cap of the caller's; a file that claims no size is read whole.
    std::error_code error;
    EXPECT_FALSE(plat::fs::ReadFile(file, &error, {.maxBytes = 3}));
    EXPECT_EQ(error, std::errc::file_too_large);
    const auto status = plat::fs::ReadFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("VmRSS"), std::string::npos);
}

TEST(Resources, StringTableBlocksAndLoaders) {
    plat::RegisterStringTable({{17, "hello"}, {65535, "\xE4\xB8\xAD"}});
    EXPECT_EQ(plat::StringBlockSize(17), 16u * 2 + 5 * 2);  // 16 counts + 5 units
    EXPECT_EQ(plat::StringBlockSize(40), 0u);
    char narrow[4];
    EXPECT_EQ(plat::LoadStringA(17, narrow, sizeof(narrow)), 3);
    EXPECT_STREQ(narrow, "hel");
    char cp936[8];
    EXPECT_EQ(plat::LoadStringA(65535, cp936, sizeof(cp936)), 2);
    EXPECT_STREQ(cp936, "\xD6\xD0");
    char16_t wide[8];
    EXPECT_EQ(plat::LoadStringW(65535, wide, 8), 1);
    EXPECT_EQ(wide[0], u'\u4E2D');
    EXPECT_EQ(plat::LoadStringW(18, wide, 8), 0);
}

}  // namespace

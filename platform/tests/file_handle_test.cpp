// Handle-based file calls and the Windows-style path calls: creation rules,
// what cannot be opened, 64-bit positions, byte-range locks, attributes that
// never follow a link, one-level folders, the move that never replaces and
// the wildcard search.
#include "platform/file_handle.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace {

using namespace plat::fs;

// The tests' scratch folder comes from VXT_ROOT, which must be set when the tests run.
std::string Root() {
    return std::getenv("VXT_ROOT");
}

// Binary mode writes the text byte for byte.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each handle here shares read access only, and has read-write access unless the test asks for
// less.
FileHandle OpenWith(const std::string& path, FileCreation creation,
                    FileAccess access = FileAccess::ReadWrite) {
    return OpenFileHandle(path, {access, creation, kShareRead});
}

TEST(FileHandle, CreationRulesAndRefusedEntries) {
    // A backslash separator is accepted. OpenExisting on the file not yet made gives
    // kInvalidFileHandle.
    const std::string path = Root() + "\\data.bin";
    EXPECT_EQ(OpenWith(path, FileCreation::OpenExisting), kInvalidFileHandle);

    FileHandle h = OpenWith(path, FileCreation::OpenAlways);
    ASSERT_NE(h, kInvalidFileHandle);
    EXPECT_EQ(WriteFileHandle(h, "0123456789", 10), 10u);
    CloseFileHandle(h);

    h = OpenWith(path, FileCreation::OpenAlways);  // keeps the content
    EXPECT_EQ(GetFileHandleSize(h), 10u);
    CloseFileHandle(h);
    h = OpenWith(path, FileCreation::CreateAlways);  // empties it
    EXPECT_EQ(GetFileHandleSize(h), 0u);
    CloseFileHandle(h);

    // A folder or a pipe is not a file; opening a pipe must not block.
    EXPECT_EQ(OpenWith(Root(), FileCreation::OpenExisting, FileAccess::Read), kInvalidFileHandle);
    const std::string fifo = Root() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenWith(fifo, FileCreation::OpenExisting, FileAccess::Read), kInvalidFileHandle);
}

// far is 2^32 + 5 = 4294967301, just past 32 bits. A position or size cut to 32 bits would show as
// 5.
TEST(FileHandle, SeekReadAndEndOfFileBeyondFourGiB) {
    const std::string path = Root() + "/sparse.bin";
    FileHandle h = OpenWith(path, FileCreation::CreateAlways);
    ASSERT_NE(h, kInvalidFileHandle);
    const uint64_t far = (uint64_t{1} << 32) + 5;
    ASSERT_EQ(SeekFileHandle(h, static_cast<int64_t>(far), SeekOrigin::Begin), far);
    // Setting the end at the current position grows the file to far bytes without writing any of
    // them.
    ASSERT_TRUE(SetEndOfFileHandle(h));
    EXPECT_EQ(GetFileHandleSize(h), far);
    EXPECT_EQ(WriteFileHandle(h, "tail", 4), 4u);
    // After "tail" the size is far + 4, so 4 bytes back from the end lands on far again.
    EXPECT_EQ(SeekFileHandle(h, -4, SeekOrigin::End), far);
    char buffer[8] = {};
    EXPECT_EQ(ReadFileHandle(h, buffer, sizeof(buffer)), 4u);  // short only at the end
    EXPECT_STREQ(buffer, "tail");
    // At the end a read returns 0 bytes; it does not fail.
    EXPECT_EQ(ReadFileHandle(h, buffer, sizeof(buffer)), 0u);
    // A position before the start gives an empty optional rather than a clamped zero.
    EXPECT_FALSE(SeekFileHandle(h, -1, SeekOrigin::Begin).has_value());
    EXPECT_EQ(SeekFileHandle(h, 0, SeekOrigin::Current), far + 4);  // unchanged by the failure
    CloseFileHandle(h);
}

// A FileHandle is passed straight to fcntl, so it is the descriptor itself. writeThrough adds
// O_DSYNC, and the plain open leaves it off.
TEST(FileHandle, WriteThroughOpensForSynchronousWrites) {
    const std::string path = Root() + "/sync.bin";
    FileOpenOptions options{FileAccess::ReadWrite, FileCreation::CreateAlways, kShareRead};
    FileHandle plain = OpenFileHandle(path, options);
    options.writeThrough = true;
    FileHandle synced = OpenFileHandle(path, options);
    ASSERT_NE(plain, kInvalidFileHandle);
    ASSERT_NE(synced, kInvalidFileHandle);
    EXPECT_EQ(fcntl(plain, F_GETFL) & O_DSYNC, 0);
    EXPECT_EQ(fcntl(synced, F_GETFL) & O_DSYNC, O_DSYNC);
    EXPECT_EQ(WriteFileHandle(synced, "abc", 3), 3u);
    CloseFileHandle(plain);
    CloseFileHandle(synced);
}

// Locks conflict between two handles of one process. a holds bytes 10 to 29: b's request for 25 to
// 34 overlaps, and b's 30 to 39 starts where a's range ends.
TEST(FileHandle, RangeLocksKeepOutOtherHandles) {
    const std::string path = Root() + "/locked.bin";
    Write(path, std::string(100, 'x'));
    FileHandle a = OpenWith(path, FileCreation::OpenExisting);
    FileHandle b = OpenWith(path, FileCreation::OpenExisting);
    ASSERT_TRUE(LockFileRange(a, 10, 20));
    EXPECT_FALSE(LockFileRange(b, 25, 10));  // overlaps, same process
    EXPECT_TRUE(LockFileRange(b, 30, 10));   // touches, does not overlap
    EXPECT_TRUE(LockFileRange(b, 0, 0));     // nothing to lock
    ASSERT_TRUE(UnlockFileRange(a, 10, 20));
    // b still holds 30 to 39, and 25 to 29 ends just before it, so this succeeds once a has
    // unlocked.
    EXPECT_TRUE(LockFileRange(b, 25, 5));
    CloseFileHandle(a);
    CloseFileHandle(b);
}

// "\\FOLDER" resolves to "folder" despite the case and the separator. A link reports only the
// reparse mark, whether it points at a folder or at nothing. A missing path gives
// kInvalidAttributes.
TEST(FilePaths, AttributesNeverFollowALink) {
    const std::string folder = Root() + "/folder";
    const std::string file = Root() + "/file.txt";
    const std::string readOnly = Root() + "/ro.txt";
    ASSERT_TRUE(CreateFolder(folder));
    Write(file, "x");
    Write(readOnly, "x");
    // Mode 0444, with no write bit, is what makes kAttributeReadOnly.
    chmod(readOnly.c_str(), 0444);
    ASSERT_EQ(symlink(folder.c_str(), (Root() + "/link").c_str()), 0);
    ASSERT_EQ(symlink("/nowhere", (Root() + "/dangling").c_str()), 0);

    struct Case {
        std::string path;
        uint32_t attributes;
    } cases[] = {
        {Root() + "\\FOLDER", kAttributeDirectory},
        {file, kAttributeNormal},
        {readOnly, kAttributeReadOnly},
        {Root() + "/link", kAttributeReparsePoint},
        {Root() + "/dangling", kAttributeReparsePoint},
        {Root() + "/missing", kInvalidAttributes},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAttributes(c.path), c.attributes) << c.path;
    }
}

// CreateFolder makes a single level, so a\b\c fails while a does not exist. It also fails on a
// folder that already exists.
TEST(FilePaths, FoldersDeleteAndMoveKeepWindowsRules) {
    const std::string a = Root() + "\\a";
    EXPECT_FALSE(CreateFolder(a + "\\b\\c"));  // one level only
    // The wide overload takes a UTF-16 path with a backslash; the folder appears on disk under
    // "/宽".
    const plat::WString wide = plat::Utf8ToUtf16(Root() + "\\宽");
    ASSERT_TRUE(CreateFolder(plat::WStringView(wide)));
    EXPECT_TRUE(std::filesystem::is_directory(Root() + "/宽"));
    EXPECT_FALSE(CreateFolder(plat::WStringView(wide)));  // exists
    ASSERT_TRUE(CreateFolder(a));
    EXPECT_FALSE(CreateFolder(a));  // exists
    ASSERT_TRUE(CreateFolder(a + "\\b"));
    Write(Root() + "/a/b/f", "1");
    EXPECT_FALSE(RemoveFolder(a + "\\b"));  // not empty
    EXPECT_FALSE(DeleteFile(a + "\\b"));    // a folder is not a file

    Write(Root() + "/g", "2");
    std::error_code ec;
    // A move onto an existing file reports file_exists through ec and leaves the target's "1" in
    // place.
    EXPECT_FALSE(MoveNoReplace(Root() + "/g", a + "\\b\\f", &ec));  // target exists
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(*ReadFile(Root() + "/a/b/f"), "1");
    ASSERT_TRUE(MoveNoReplace(Root() + "/g", a + "\\b\\h"));
    EXPECT_EQ(*ReadFile(Root() + "/a/b/h"), "2");
    // A folder moves under a new name like a file, taking its two files with it.
    EXPECT_TRUE(MoveNoReplace(a + "\\b", a + "\\renamed"));  // folders move too

    EXPECT_TRUE(DeleteFile(a + "\\renamed\\f"));
    EXPECT_TRUE(DeleteFile(a + "\\renamed\\h"));
    // The folder can be removed only after both files are deleted.
    EXPECT_TRUE(RemoveFolder(a + "\\renamed"));
}

// The wide calls find the source whatever its case: "\\LISTS\\我的 list.XML" reaches the file
// written as "我的 List.xml".
TEST(FilePaths, WideMoveAndDeleteFindTheSourceIgnoringCase) {
    const auto W = [](const std::string& utf8) { return plat::Utf8ToUtf16(utf8); };
    const std::string dir = Root() + "/lists";
    ASSERT_TRUE(CreateFolder(dir));
    Write(dir + "/我的 List.xml", "1");
    Write(dir + "/other.xml", "2");
    const plat::WString folder = W(Root() + "\\LISTS\\");

    EXPECT_EQ(GetAttributes(plat::WStringView(folder + u"我的 list.XML")), kAttributeNormal);
    EXPECT_EQ(GetAttributes(plat::WStringView(folder + u"none.xml")), kInvalidAttributes);
    // A change of case only: the one file takes the new spelling.
    ASSERT_TRUE(MoveNoReplace(folder + u"我的 list.xml", folder + u"我的 LIST.xml"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/我的 LIST.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/我的 List.xml"));
    // Another file under the target name is never replaced.
    std::error_code ec;
    EXPECT_FALSE(MoveNoReplace(folder + u"我的 list.xml", folder + u"OTHER.xml", &ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    // Here the source resolves to the file already spelled as the target, so nothing moves and the
    // call fails.
    EXPECT_FALSE(MoveNoReplace(folder + u"我的 list.xml", folder + u"我的 LIST.xml"));  // as it is
    // A new name moves the file found by a case-blind match, content and all.
    ASSERT_TRUE(MoveNoReplace(folder + u"我的 list.xml", folder + u"新.xml"));
    EXPECT_EQ(*ReadFile(dir + "/新.xml"), "1");

    // "Other.XML" deletes other.xml. The second call then finds nothing.
    EXPECT_TRUE(DeleteFile(plat::WStringView(folder + u"Other.XML")));
    EXPECT_FALSE(DeleteFile(plat::WStringView(folder + u"other.xml")));
    EXPECT_FALSE(DeleteFile(plat::WStringView(folder)));  // a folder is not a file
}

// Names come back in the ANSI code page: 中.txt, written as UTF-8, is listed as "\xD6\xD0.txt". As
// on Windows, "*.*" also matches "noext", "noext.*" matches it too, and "*.txt" matches "B.TXT"
// despite the case.
TEST(FilePaths, FindMatchesWindowsWildcards) {
    const std::string dir = Root() + "/find";
    ASSERT_TRUE(CreateFolder(dir));
    for (const char* name : {"a.txt", "B.TXT", "ab.log", "noext", "\xE4\xB8\xAD.txt"}) {
        Write(dir + "/" + name, "data");
    }
    ASSERT_TRUE(CreateFolder(dir + "/sub.d"));

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.*", {"B.TXT", "a.txt", "ab.log", "noext", "sub.d", "\xD6\xD0.txt"}},
        {"*", {"B.TXT", "a.txt", "ab.log", "noext", "sub.d", "\xD6\xD0.txt"}},
        {"*.txt", {"B.TXT", "a.txt", "\xD6\xD0.txt"}},
        {"?.txt", {"B.TXT", "a.txt", "\xD6\xD0.txt"}},  // one character, not one byte
        {"a*", {"a.txt", "ab.log"}},
        {"noext.*", {"noext"}},
        {"*.exe", {}},
    };
    for (const Case& c : cases) {
        auto found = FindFiles(Root() + "\\find\\" + c.pattern);
        ASSERT_TRUE(found.has_value()) << c.pattern;
        std::vector<std::string> names;
        for (const FoundEntry& e : *found) {
            names.push_back(e.name);
        }
        // The order of the search is not relied on. std::string compares bytes as unsigned, so
        // "B.TXT" sorts before "a.txt" and the 0xD6 name comes last.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.pattern;
    }
    // Each entry carries its own attributes and size: sub.d has only the directory mark, and a.txt
    // has the 4 bytes of "data".
    const auto sub = FindFiles(dir + "/sub*");
    ASSERT_EQ(sub->size(), 1u);
    EXPECT_EQ((*sub)[0].attributes, kAttributeDirectory);
    const auto one = FindFiles(dir + "/a.txt");
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].size, 4u);
    // A folder that does not exist gives no value, while a pattern that matches nothing, such as
    // "*.exe", gives an empty list.
    EXPECT_FALSE(FindFiles(Root() + "/missing/*").has_value());
}

}  // namespace

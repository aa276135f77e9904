// CCyFile: reading whole files and parts of them (also past 4 GiB), names in
// the ANSI code page, the base folder, writes, moves, pattern deletes and
// folder trees with links in them.
#include "mls/io/cy_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace {

namespace stdfs = std::filesystem;

// The scratch folder every test writes into, named by the VXT_ROOT environment variable.
std::string Root() {
    return std::getenv("VXT_ROOT");
}

// Binary mode keeps the bytes as given, and the temporary stream is closed at the end of the
// statement, so the file is complete before the next line opens it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A failed read yields "<missing>", so a file that is gone never compares equal to an expected
// content, not even to an empty one.
std::string Content(const std::string& path) {
    return plat::fs::ReadFile(path).value_or("<missing>");
}

// Each test starts with ten.bin holding the ten digits, opened for reading by a bare name that
// resolves in the base folder Root().
class CyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write(Root() + "/ten.bin", "0123456789");
        ASSERT_TRUE(file.Open("ten.bin"));
    }

    CCyFile file{Root().c_str()};
};

// A count of 0 reads to the end of the file; a count past the end is cut short. For example, {4,
// 8} on the 10-byte file leaves only bytes 8 and 9, so the buffer is "89" with length 2.
TEST_F(CyFileTest, ReadToBufferCountsAndOffsets) {
    struct Case {
        uint32_t count, offset;
        std::string bytes;
    } cases[] = {
        {0, 0, "0123456789"},  // the whole file
        {4, 8, "89"},          // fewer remain
        {3, 2, "234"},
        {0, 9, "9"},
    };
    for (const Case& c : cases) {
        const char* buffer = file.ReadToBuffer(c.count, c.offset);
        ASSERT_NE(buffer, nullptr) << c.count << "," << c.offset;
        EXPECT_EQ(std::string(buffer, file.GetBufferLength()), c.bytes);
        // The buffer carries a terminator just past its length, which is what lets the later tests
        // use EXPECT_STREQ on it.
        EXPECT_EQ(buffer[file.GetBufferLength()], '\0');
    }
    // At or past the end: null, and the previous buffer stays.
    const char* kept = file.ReadToBuffer(0, 0);
    // The failed reads neither free nor replace the buffer of the (0, 0) read, so its length of 10
    // and its text survive.
    EXPECT_EQ(file.ReadToBuffer(0, 10), nullptr);
    EXPECT_EQ(file.ReadToBuffer(5, 11), nullptr);
    EXPECT_EQ(file.GetBufferLength(), 10u);
    EXPECT_STREQ(kept, "0123456789");
    file.FreeBuffer();
    EXPECT_EQ(file.GetBufferLength(), 0u);
}

TEST_F(CyFileTest, ReadAtSeekTellAndSize) {
    EXPECT_EQ(file.GetSize(), 10u);
    // The zeroed buffer supplies the terminator for EXPECT_STREQ after only 4 bytes are read.
    char buffer[8] = {};
    // ReadAt returns the count actually read: 8 asked at offset 6 of 10 bytes gives 4.
    EXPECT_EQ(file.ReadAt(buffer, 8, 6), 4u);
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(file.ReadAt(buffer, 8, 10), 0u);
    EXPECT_EQ(file.ReadAt(nullptr, 8, 0), 0u);
    EXPECT_EQ(file.ReadAt(buffer, 0, 0), 0u);

    // The origin is -1 for the start, 0 for the current position and 1 for the end: 3 from the
    // start gives 3, then +2 gives 5, then -1 from the end (10) gives 9. The next seek, -20 from
    // 9, would land before the start and is refused.
    EXPECT_TRUE(file.Seek(3, -1));
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_TRUE(file.Seek(2, 0));
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_TRUE(file.Seek(-1, 1));
    EXPECT_EQ(file.Tell(), 9);
    EXPECT_FALSE(file.Seek(-20, 0));
    // After Close, every position query and read reports failure instead of using the old handle.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetPath().empty());
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_FALSE(file.Seek(0, -1));
    EXPECT_EQ(file.ReadToBuffer(0, 0), nullptr);
}

TEST_F(CyFileTest, WritesExtendAndShortenTheFile) {
    // The fixture opened the file for reading, and Open with TRUE reopens it for writing.
    EXPECT_FALSE(file.WriteAt("x", 1, 0));  // opened for reading
    ASSERT_TRUE(file.Open("ten.bin", TRUE));
    // Writing at 14 in a 10-byte file fills bytes 10 to 13 with zeros, giving 16 bytes; the Append
    // then makes 17.
    ASSERT_TRUE(file.WriteAt("AB", 2, 14));  // past the end
    EXPECT_EQ(Content(Root() + "/ten.bin"), std::string("0123456789\0\0\0\0AB", 16));
    ASSERT_TRUE(file.Append("!", 1));
    EXPECT_EQ(file.GetSize(), 17u);
    EXPECT_FALSE(file.WriteAt(nullptr, 1, 0));
    EXPECT_FALSE(file.WriteAt("x", 0, 0));
    ASSERT_TRUE(file.SetLength(4));
    EXPECT_EQ(Content(Root() + "/ten.bin"), "0123");
    ASSERT_TRUE(file.Seek(2, -1));
    // -1 cuts the file at the current position: after seeking 2 from the start, "0123" becomes
    // "01".
    ASSERT_TRUE(file.SetLength(-1));  // at the position
    EXPECT_EQ(Content(Root() + "/ten.bin"), "01");

    // Opening for writing creates a missing file.
    ASSERT_TRUE(file.Open("new.bin", TRUE));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_TRUE(stdfs::exists(Root() + "/new.bin"));
}

// Exists and Open accept only regular files, so a folder of the same name counts as missing.
TEST_F(CyFileTest, NamesResolveInTheBaseFolder) {
    EXPECT_TRUE(file.Exists("ten.bin"));
    EXPECT_TRUE(file.Exists("TEN.BIN"));  // case is ignored as on Windows
    EXPECT_FALSE(file.Exists("missing.bin"));
    EXPECT_FALSE(file.Exists(nullptr));
    stdfs::create_directory(Root() + "/folder");
    EXPECT_FALSE(file.Exists("folder"));
    EXPECT_FALSE(file.Open("folder"));
    EXPECT_FALSE(file.IsOpen());
    // IsDirectory takes a backslash path and is not resolved against the base folder.
    EXPECT_TRUE(file.IsDirectory((Root() + "\\folder").c_str()));
    EXPECT_FALSE(file.Open(nullptr));

    // A name with a separator stands as it is; a Windows-form path works.
    CCyFile other("C:\\nowhere");
    const std::string windowsForm = plat::ToWindowsPath(Root() + "/ten.bin");
    ASSERT_TRUE(other.Open(windowsForm.c_str()));
    EXPECT_EQ(other.GetPath(), windowsForm);
    EXPECT_FALSE(other.Open("ten.bin"));
}

// The pid in the name keeps parallel runs apart. The module path is in backslash form, so its
// folder is cut at the last backslash and converted with Native before the host write.
TEST(CyFile, DefaultBaseFolderIsTheExecutablesFolder) {
    const std::string exe = plat::GetModuleFileNameA();
    const std::string name = "mls-cy-file-" + std::to_string(getpid()) + ".tmp";
    const std::string native = plat::fs::Native(exe.substr(0, exe.rfind('\\')) + "\\" + name);
    Write(native, "here");
    CCyFile file;
    EXPECT_TRUE(file.Exists(name.c_str()));
    ASSERT_TRUE(file.Open(name.c_str()));
    EXPECT_STREQ(file.ReadToBuffer(0, 0), "here");
    file.Close();
    std::remove(native.c_str());
}

TEST(CyFile, NarrowNamesAreInTheAnsiCodePage) {
    // "中文.txt" in GBK bytes names the file stored in UTF-8 on disk.
    Write(Root() + "/\xE4\xB8\xAD\xE6\x96\x87.txt", "gbk");
    CCyFile file(Root().c_str());
    EXPECT_TRUE(file.Exists("\xD6\xD0\xCE\xC4.txt"));
    ASSERT_TRUE(file.Open("\xD6\xD0\xCE\xC4.txt"));
    EXPECT_STREQ(file.ReadToBuffer(0, 0), "gbk");
    ASSERT_TRUE(file.Move("\xD0\xC2.txt"));  // 新.txt
    EXPECT_EQ(Content(Root() + "/\xE6\x96\xB0.txt"), "gbk");
}

// ftruncate to 2^32 + 10 bytes makes a sparse file, and the 16 letters start at offset 96.
TEST(CyFile, ReadsFarIntoAFileOfMoreThanFourGiB) {
    const std::string path = Root() + "/big.bin";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "abcdefghijklmnop", 16, 96), 16);
    ASSERT_EQ(ftruncate(fd, (off_t{1} << 32) + 10), 0);  // sparse
    close(fd);

    CCyFile file(Root().c_str());
    ASSERT_TRUE(file.Open("big.bin"));
    // (2^32 + 10) mod 2^32 = 10.
    EXPECT_EQ(file.GetSize(), 10u);  // the low 32 bits, as before
    // Offset 100 is 4 bytes past the 'a' at 96, so 10 bytes from there are "efghijklmn".
    const char* buffer = file.ReadToBuffer(10, 100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer, file.GetBufferLength()), "efghijklmn");
    char part[4];
    EXPECT_EQ(file.ReadAt(part, 4, 96), 4u);
    EXPECT_EQ(std::string(part, 4), "abcd");
    // The whole rest does not fit a 32-bit buffer length.
    EXPECT_EQ(file.ReadToBuffer(0, 0), nullptr);
    EXPECT_EQ(file.GetBufferLength(), 10u);
}

// Move with two names refuses an existing target and leaves both files as they were; with one name
// it renames the open file.
TEST(CyFile, MoveNeverReplaces) {
    Write(Root() + "/a.txt", "a");
    Write(Root() + "/b.txt", "b");
    CCyFile file(Root().c_str());
    EXPECT_FALSE(file.Move("b.txt", "a.txt"));
    EXPECT_EQ(Content(Root() + "/b.txt"), "b");
    EXPECT_FALSE(file.Move(nullptr, "a.txt"));
    EXPECT_FALSE(file.Move("c.txt"));  // no open file
    ASSERT_TRUE(file.Open("a.txt"));
    ASSERT_TRUE(file.Move("c.txt"));  // the open file, closed first
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Content(Root() + "/c.txt"), "a");
    EXPECT_FALSE(stdfs::exists(Root() + "/a.txt"));
}

TEST(CyFile, DeleteByNameOpenFileAndPattern) {
    const std::string base = Root() + "/base";
    stdfs::create_directories(base + "/sub");
    for (const char* name : {"one.tmp", "two.TMP", "keep.txt", "sub/three.tmp", "sub/x.txt"}) {
        Write(base + "/" + name, name);
    }
    CCyFile file(base.c_str());
    // The pattern matches with case ignored (two.TMP goes) and only in the base folder itself, not
    // in sub, and the call answers FALSE even though files were deleted.
    EXPECT_FALSE(file.Delete("*.tmp"));  // a pattern always answers FALSE
    EXPECT_FALSE(stdfs::exists(base + "/one.tmp"));
    EXPECT_FALSE(stdfs::exists(base + "/two.TMP"));
    EXPECT_TRUE(stdfs::exists(base + "/keep.txt"));
    EXPECT_TRUE(stdfs::exists(base + "/sub/three.tmp"));
    // A pattern may carry a relative folder, although Open with such a name fails below.
    EXPECT_FALSE(file.Delete("sub\\*.tmp"));
    EXPECT_FALSE(stdfs::exists(base + "/sub/three.tmp"));
    EXPECT_TRUE(stdfs::exists(base + "/sub/x.txt"));

    EXPECT_TRUE(file.Delete("keep.txt"));
    EXPECT_FALSE(file.Delete("keep.txt"));
    EXPECT_FALSE(file.Delete("sub"));       // a folder is not a file
    EXPECT_FALSE(file.Open("sub\\x.txt"));  // a name with a folder is not in the base folder
    ASSERT_TRUE(file.Open((base + "\\sub\\x.txt").c_str()));
    // Delete with no name deletes the open file and closes it, so a second call has nothing to
    // delete.
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(stdfs::exists(base + "/sub/x.txt"));
    EXPECT_FALSE(file.Delete());  // nothing open
}

TEST(CyFile, FolderTrees) {
    CCyFile file(Root().c_str());
    const std::string deep = Root() + "\\one\\two\\three\\";
    // A trailing backslash is accepted, and every missing level is created.
    EXPECT_TRUE(file.CreateFolderTree(deep.c_str()));
    EXPECT_TRUE(stdfs::is_directory(Root() + "/one/two/three"));
    EXPECT_FALSE(file.CreateFolderTree(deep.c_str()));  // exists
    EXPECT_FALSE(file.CreateFolderTree(""));
    EXPECT_FALSE(file.CreateFolderTree(nullptr));
    Write(Root() + "/plain", "x");
    // A plain file in the path stops the tree from being made.
    EXPECT_FALSE(file.CreateFolderTree((Root() + "\\plain\\below").c_str()));

    // A link inside the tree goes; the folder it points to keeps its files.
    stdfs::create_directories(Root() + "/outside");
    Write(Root() + "/outside/precious", "keep");
    Write(Root() + "/one/two/file", "x");
    stdfs::create_directory_symlink(Root() + "/outside", Root() + "/one/two/link");
    stdfs::create_symlink(Root() + "/outside/precious", Root() + "/one/filelink");

    // A link to a folder is refused as a root, yet inside a tree the link entry itself is removed
    // without following it, which the check on precious confirms.
    EXPECT_FALSE(file.DeleteFolderTree((Root() + "\\one\\two\\link").c_str()));  // not a folder
    EXPECT_FALSE(file.DeleteFolderTree((Root() + "\\plain").c_str()));
    EXPECT_TRUE(file.DeleteFolderTree((Root() + "\\one").c_str()));
    EXPECT_FALSE(stdfs::exists(Root() + "/one"));
    EXPECT_EQ(Content(Root() + "/outside/precious"), "keep");
    EXPECT_FALSE(file.DeleteFolderTree((Root() + "\\one").c_str()));
}

}  // namespace

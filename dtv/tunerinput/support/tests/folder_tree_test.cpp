// CreateFolderTree: new nested folders, paths that exist, and a path that
// cannot be made.
#include "tunerinput/folder_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;

std::string NativeRoot() {
    // The tests treat the C: drive as the folder c under this root, as the expected native paths
    // below show.
    return std::getenv("VXT_ROOT");
}

size_t EntriesUnder(const std::string& folder) {
    size_t count = 0;
    // Counts every file and folder below, at any depth, so a single new folder changes the total.
    for ([[maybe_unused]] const auto& entry : stdfs::recursive_directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(CreateFolderTree, MakesEveryMissingFolder) {
    const std::string c = NativeRoot() + "/c";
    struct Case {
        plat::WString path;
        std::string made;  // native, checked afterwards
    } cases[] = {
        {u"C:\\outer\\inner", c + "/outer/inner"},
        {u"C:\\频道\\录像\\", c + "/频道/录像"},  // a trailing separator
        {u"C:/slashes/also", c + "/slashes/also"},
        {plat::Utf8ToUtf16(NativeRoot() + "/linux/path"), NativeRoot() + "/linux/path"},
    };
    for (const Case& k : cases) {
        EXPECT_TRUE(CreateFolderTree(k.path)) << k.made;
        EXPECT_TRUE(stdfs::is_directory(k.made)) << k.made;
    }
}

TEST(CreateFolderTree, APathThatExistsIsLeftAlone) {
    ASSERT_TRUE(CreateFolderTree(u"C:\\here\\there"));
    const size_t before = EntriesUnder(NativeRoot());
    EXPECT_TRUE(CreateFolderTree(u"C:\\here\\there"));
    // The upper-case spelling with a trailing separator must reach the folders already made, since
    // the entry count must not grow.
    EXPECT_TRUE(CreateFolderTree(u"C:\\HERE\\there\\"));
    EXPECT_TRUE(CreateFolderTree(u"C:\\"));
    EXPECT_EQ(EntriesUnder(NativeRoot()), before);
}

TEST(CreateFolderTree, StopsAtAFolderThatCannotBeMade) {
    stdfs::create_directories(NativeRoot() + "/c");
    std::ofstream(NativeRoot() + "/c/plain.txt") << "a file";
    // A plain file standing where a folder is needed makes the call fail, and nothing is created
    // beneath it.
    EXPECT_FALSE(CreateFolderTree(u"C:\\plain.txt\\below\\deeper"));
    EXPECT_FALSE(stdfs::exists(NativeRoot() + "/c/plain.txt/below"));
    // Folders made before the failure stay.
    EXPECT_FALSE(CreateFolderTree(u"C:\\made\\" + plat::Utf8ToUtf16(std::string(300, 'x'))));
    EXPECT_TRUE(stdfs::is_directory(NativeRoot() + "/c/made"));
}

}  // namespace

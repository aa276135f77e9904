// Windows-form paths over the Linux file system: drive table, separators,
// case folding and ANSI (CP936) names.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/folders.h"

namespace {

namespace stdfs = std::filesystem;

// VXT_ROOT must be set before these tests run, because the string is built straight from it.
std::string Root() {
    return std::getenv("VXT_ROOT");
}

TEST(Paths, MapsDrivesSeparatorsAndCase) {
    const std::string c = plat::NativeSystemRoot();
    // The names on disk carry mixed case, so the lookups below have to fold case to find them.
    stdfs::create_directories(c + "/Program Files/Vextora");
    std::ofstream(c + "/Program Files/Vextora/Update.XML") << "x";

    struct Case {
        const char* input;
        std::string expected;
    } cases[] = {
        {"C:\\Program Files\\Vextora\\Update.XML", c + "/Program Files/Vextora/Update.XML"},
        {"c:/program files/VEXTORA/update.xml", c + "/Program Files/Vextora/Update.XML"},
        {"C:\\Program Files\\\\Vextora\\.\\x\\..\\Update.XML",
         c + "/Program Files/Vextora/Update.XML"},
        {"C:\\..\\..\\Windows", c + "/Windows"},  // never above the drive root
        {"C:\\PROGRAM FILES\\new folder\\a.txt", c + "/Program Files/new folder/a.txt"},
        {"Z:\\etc\\hostname", "/etc/hostname"},
        {"/etc/hostname", "/etc/hostname"},
        {"relative\\dir\\f", "relative/dir/f"},
        {"C:", c},
    };
    // Parts that exist take their case from disk and a missing part keeps the case it was given.
    // Dot parts are dropped and doubled separators are merged.
    for (const Case& item : cases) {
        auto native = plat::ToNativePath(item.input);
        ASSERT_TRUE(native.has_value()) << item.input;
        EXPECT_EQ(*native, item.expected) << item.input;
    }
    // A drive letter without a table entry gives no native path, and neither does a server share
    // path.
    EXPECT_FALSE(plat::ToNativePath("Q:\\nowhere").has_value());
    EXPECT_FALSE(plat::ToNativePath("\\\\server\\share\\f").has_value());
}

TEST(Paths, WindowsFormOfNativePaths) {
    const std::string c = plat::NativeSystemRoot();
    EXPECT_EQ(plat::ToWindowsPathUtf8(c + "/Windows/system32"), "C:\\Windows\\system32");
    // The drive root keeps its trailing backslash, and native paths outside C are shown on drive
    // Z.
    EXPECT_EQ(plat::ToWindowsPathUtf8(c), "C:\\");
    EXPECT_EQ(plat::ToWindowsPathUtf8("/usr/bin"), "Z:\\usr\\bin");
    EXPECT_EQ(plat::GetSystemDirectoryA(), "C:\\Windows\\system32");
    const std::string temp = plat::GetTempPathA();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    // The temp path ends in a backslash, yet it maps back to the temp folder under VXT_ROOT.
    EXPECT_EQ(*plat::ToNativePath(temp), Root() + "/temp");
}

TEST(Paths, AnsiNamesReachUtf8FilesOnDisk) {
    // "中文" in CP936 is D6 D0 CE C4; the file on disk carries the UTF-8 name.
    const std::string ansiName = "\xD6\xD0\xCE\xC4.txt";
    const std::string dir = Root() + "/names";
    stdfs::create_directories(dir);
    const std::string ansiPath = dir + "/" + ansiName;
    // fs::Open takes the name as ANSI bytes and creates the file under the UTF-8 name that is
    // checked next.
    FILE* f = plat::fs::Open(ansiPath, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(stdfs::exists(dir + "/\xE4\xB8\xAD\xE6\x96\x87.txt"));
    // Mapping back gives the ANSI bytes again; substr skips the folder part and its separator.
    EXPECT_EQ(plat::ToWindowsPath(dir + "/\xE4\xB8\xAD\xE6\x96\x87.txt")
                  .substr(plat::ToWindowsPath(dir).size() + 1),
              ansiName);
    // A caller that already speaks UTF-8 still finds the file.
    EXPECT_TRUE(plat::fs::Exists(dir + "/\xE4\xB8\xAD\xE6\x96\x87.txt"));
    // Bytes that do not decode pass through unchanged.
    EXPECT_EQ(plat::AnsiToUtf8("a\xFF"
                               "b"),
              "a\xFF"
              "b");
}

TEST(Paths, NarrowPathsOfFoldersOutsideTheAnsiCodePageStillReachTheirFiles) {
    const struct {
        const char* folder;  // UTF-8
        bool ansi;           // the ANSI code page holds it
    } cases[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", true},   // 中文
        {"caf\xC3\xA9", true},                // é
        {"fran\xC3\xA7ois", false},           // ç
        {"\xE4\xB8\xAD\xED\x95\x9C", false},  // 中 and Hangul
        {"x\xF0\x9F\x98\x80", false},         // an emoji
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = Root() + "/narrow/" + c.folder;
        stdfs::create_directories(folder);
        std::ofstream(folder + "/file.txt") << "x";
        // If the code page holds every character, the narrow path is the ANSI form; otherwise it
        // stays UTF-8. fs::Exists accepts both forms.
        const std::string narrow = plat::ToWindowsPath(folder + "/file.txt");
        EXPECT_EQ(narrow == plat::Utf8ToAnsi(plat::ToWindowsPathUtf8(folder + "/file.txt")),
                  c.ansi);
        EXPECT_TRUE(plat::fs::Exists(narrow));
        // ToNarrowPath keeps native separators but follows the same rule.
        EXPECT_EQ(plat::ToNarrowPath(folder), c.ansi ? plat::Utf8ToAnsi(folder) : folder);
    }
}

TEST(Paths, Utf16RoundTrip) {
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    EXPECT_EQ(plat::Utf16ToUtf8(plat::Utf8ToUtf16(text)), text);
    EXPECT_EQ(plat::Utf8ToUtf16(text).size(), 5u);  // a, U+4E2D, surrogate pair, z
    // An unpaired high surrogate does not pass through; it comes out as the three bytes given.
    EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace

// The INI writer: where a name is written on each Windows version, what it
// changes in a file, and the vendor's folder it shares with the readers.
#include "mls/settings/profile_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/settings/profile_read.h"
#include "mls/settings/user_folder.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/os_version.h"
#include "platform/paths.h"
#include "settings_files.h"

namespace {

using mls_test::Utf16File;
using mls_test::VendorFolder;
using mls_test::WriteFile;

// Returns the file's bytes, or nullopt when the path has no native form; otherwise it returns
// whatever plat::fs::ReadFile gives. Comparing against an optional string makes a missing file
// fail the check.
std::optional<std::string> Bytes(const plat::WString& path) {
    const auto native = plat::ToNativePathW(path);
    return native ? plat::fs::ReadFile(*native) : std::nullopt;
}

// Removes the file if there is one. A failed removal is ignored, so each case can start from no
// file.
void Remove(const plat::WString& path) {
    if (const auto native = plat::ToNativePathW(path)) {
        std::remove(native->c_str());
    }
}

class ProfileWrite : public ::testing::Test {
protected:
    // The writer never makes folders, so the vendor's folder must exist before bare names are
    // written.
    void SetUp() override { ASSERT_TRUE(plat::fs::CreateDirectories(VendorFolder())); }
    void TearDown() override { plat::SetOsVersionOverride(std::nullopt); }
};

// Each case starts from the exact bytes of `before` and checks every byte afterwards. Reordered
// lines, changed spacing or a lost comment therefore all fail.
TEST_F(ProfileWrite, ChangesOnlyTheLinesItMust) {
    const struct {
        const char* name;
        std::string before;  // empty: no file
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
        std::string after;
    } cases[] = {
        {"new file", "", u"Common", u"PlayMode", u"21", "[Common]\r\nPlayMode=21\r\n"},
        {"new file, ANSI value", "", u"Common", u"OrvDownloadDir", u"D:\\下载",
         "[Common]\r\nOrvDownloadDir=D:\\\xCF\xC2\xD4\xD8\r\n"},
        {"new section", "; mine\r\n[Debug]\r\nEnableLog=1\r\n", u"Common", u"InternalVersion", u"1",
         "; mine\r\n[Debug]\r\nEnableLog=1\r\n[Common]\r\nInternalVersion=1\r\n"},
        {"replaced in place, comments kept",
         "[common]\r\n; play mode\r\n  PLAYMODE = 20 \r\nx=1\r\n\r\n[Debug]\r\n", u"Common",
         u"PlayMode", u"22", "[common]\r\n; play mode\r\nPLAYMODE=22\r\nx=1\r\n\r\n[Debug]\r\n"},
        {"added at the end of its section", "[Common]\r\nx=1\r\n\r\n[Debug]\r\ny=2\r\n", u"common",
         u"bAutoDownloadNext", u"0",
         "[Common]\r\nx=1\r\nbAutoDownloadNext=0\r\n\r\n[Debug]\r\ny=2\r\n"},
        {"UTF-16 stays UTF-16", Utf16File("[Common]\r\nPlayMode=20\r\n"), u"Common", u"PlayMode",
         u"默认", Utf16File("[Common]\r\nPlayMode=默认\r\n")},
    };
    const plat::WString path = VendorFolder() + u"\\Reelbox.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps the previous case's output from becoming this case's
        // input.
        Remove(path);
        if (!c.before.empty()) {
            WriteFile(path, c.before);
        }
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, u"Reelbox.ini"));
        EXPECT_EQ(Bytes(path), c.after);
    }
}

TEST_F(ProfileWrite, ABareNameIsPlacedAsTheReadersPlaceIt) {
    const struct {
        std::optional<plat::OsVersion> version;  // nullopt: the query fails
        const char16_t* name;
        plat::WString file;
    } cases[] = {
        {plat::OsVersion{5, 1, 0}, u"Reelbox.ini", plat::GetWindowsDirectoryW() + u"\\Reelbox.ini"},
        {plat::OsVersion{6, 0, 0}, u"Reelbox.ini", VendorFolder() + u"\\Reelbox.ini"},
        {std::nullopt, u"Reelbox.ini", VendorFolder() + u"\\Reelbox.ini"},
        {plat::OsVersion{5, 1, 0}, u"C:\\x\\a.ini", u"C:\\x\\a.ini"},
        {plat::OsVersion{6, 1, 0}, u"C:\\x\\a.ini", u"C:\\x\\a.ini"},
    };
    // Both folders are made up front because the writer fails rather than creating them.
    ASSERT_TRUE(plat::fs::CreateDirectories(plat::GetWindowsDirectoryW()));
    ASSERT_TRUE(plat::fs::CreateDirectories(u"C:\\x"));
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.file));
        if (c.version) {
            plat::SetOsVersionOverride(*c.version);
        } else {
            // This value of VXT_OS_VERSION makes the version query fail, as in the reader's tests.
            // Both reader and writer then place the name as on version 6.
            setenv("VXT_OS_VERSION", "none", 1);
        }
        Remove(c.file);
        EXPECT_TRUE(WriteProfileString(u"S", u"k", u"v", c.name));
        EXPECT_EQ(Bytes(c.file), "[S]\r\nk=v\r\n");
        char16_t out[8] = {};
        // Reading back through the same bare name checks that reader and writer agree on the file.
        ReadProfileString(u"S", u"k", u"", out, 8, c.name);
        EXPECT_EQ(plat::WString(out), u"v");
        // Both the variable and the override are cleared for each case, so the next case's version
        // is its own.
        unsetenv("VXT_OS_VERSION");
        plat::SetOsVersionOverride(std::nullopt);
    }
}

TEST_F(ProfileWrite, AMissingFolderIsNeverMade) {
    plat::SetOsVersionOverride(plat::OsVersion{6, 1, 0});
    // A name with a backslash is used as given, so this one points into a folder that does not
    // exist. Neither call creates a folder.
    EXPECT_FALSE(WriteProfileString(u"S", u"k", u"v", u"sub\\a.ini"));
    EXPECT_FALSE(WriteProfileString(u"S", u"k", u"v", u"C:\\nowhere\\a.ini"));
    EXPECT_FALSE(plat::fs::Stat(plat::WString(u"C:\\nowhere")));
}

TEST_F(ProfileWrite, APlacedPathThatDoesNotFitIsAMissingFile) {
    plat::SetOsVersionOverride(plat::OsVersion{6, 1, 0});
    // A 604-character name can never fit kPathCapacity of 520 once placed, so placement gives
    // null: the write fails and the read returns its default.
    const plat::WString longName = plat::WString(600, u'n') + u".ini";
    EXPECT_FALSE(WriteProfileString(u"S", u"k", u"v", longName.c_str()));
    char16_t out[8] = {};
    ReadProfileString(u"S", u"k", u"dflt", out, 8, longName.c_str());
    EXPECT_EQ(plat::WString(out), u"dflt");
}

TEST(UserDataFolder, CopiesIntoBuffersOf260AndMore) {
    const plat::WString folder = VendorFolder();
    // A buffer shorter than 260 is left untouched, and a null buffer is ignored.
    std::u16string small(259, u'#');
    GetUserDataFolder(small.data(), 259);
    EXPECT_EQ(small, std::u16string(259, u'#'));
    GetUserDataFolder(nullptr, 260);

    std::u16string buffer(300, u'#');
    // The folder fills the front of the buffer, and every remaining character is zero.
    GetUserDataFolder(buffer.data(), 300);
    EXPECT_EQ(buffer.substr(0, folder.size()), folder);
    EXPECT_EQ(buffer.substr(folder.size()), std::u16string(300 - folder.size(), u'\0'));
}

}  // namespace

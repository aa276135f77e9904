// The INI readers: which file a name means on each Windows version, and the
// reading rules the control's settings rely on.
#include "mls/settings/profile_read.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "platform/os_version.h"
#include "settings_files.h"

namespace {

using mls_test::VendorFolder;
using mls_test::WriteFile;

// Covers spaced names and values, an empty value, a number with trailing text, a value longer than
// a small buffer, and non-ASCII bytes. Bare names read from the vendor's folder find this file.
constexpr char kSettings[] =
    "[Font]\r\n"
    "FontName = \"  Tahoma  \" \r\n"
    "fontsize=  11\r\n"
    "Empty=\r\n"
    "Negative=-12px\r\n"
    "Long=abcdefghijklmnopqrstuvwxyz\r\n"
    "Chinese=\xD6\xD0\xCE\xC4\r\n";

plat::WString Read(const char16_t* section, const char16_t* key, const char16_t* fileName,
                   uint32_t size = 64) {
    // Four spare characters of 0x7F show whether the reader writes past `size`. The result is cut
    // at the first terminator.
    plat::WString out(size + 4, u'\x7F');
    ReadProfileString(section, key, u"dflt", out.data(), size, fileName);
    return out.substr(0, out.find(u'\0'));
}

class ProfileRead : public ::testing::Test {
protected:
    void SetUp() override {
        // Both files hold fontsize, 11 here and 5 in the Windows folder, so the value that comes
        // back shows which file a bare name meant.
        WriteFile(VendorFolder() + u"\\Reelbox.ini", kSettings);
        // What a bare name meant before Vista: a file of the Windows folder.
        WriteFile(plat::GetWindowsDirectoryW() + u"\\Reelbox.ini", "[font]\r\nfontsize=5\r\n");
    }
    // Clearing the override lets later tests see the real version.
    void TearDown() override { plat::SetOsVersionOverride(std::nullopt); }
};

TEST_F(ProfileRead, ValuesOfTheControlsIniFile) {
    const struct {
        const char16_t* section;
        const char16_t* key;
        uint32_t size;
        plat::WString expected;
    } cases[] = {
        {u"font", u"FONTNAME", 64, u"  Tahoma  "},  // names ignore case; quotes keep inner blanks
        {u"Font", u"fontsize", 64, u"11"},         {u"Font", u"Empty", 64, u""},
        {u"Font", u"Missing", 64, u"dflt"},        {u"Other", u"fontsize", 64, u"dflt"},
        {u"Font", u"Long", 6, u"abcde"},  // cut to the buffer, terminator included
        {u"Font", u"Chinese", 64, u"中文"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.section, c.key, u"Reelbox.ini", c.size), c.expected)
            << plat::Utf16ToUtf8(c.key);
    }
    // Integers follow the same rules: "-12px" reads as -12, while an empty or missing value gives
    // the default.
    EXPECT_EQ(ReadProfileInt(u"font", u"FontSize", 9, u"Reelbox.ini"), 11);
    EXPECT_EQ(ReadProfileInt(u"Font", u"Negative", 9, u"Reelbox.ini"), -12);
    EXPECT_EQ(ReadProfileInt(u"Font", u"Empty", 9, u"Reelbox.ini"), 9);
    EXPECT_EQ(ReadProfileInt(u"Font", u"Missing", 9, u"Reelbox.ini"), 9);
}

// A UTF-16LE file with its byte-order mark gives the same strings and integers as an ANSI one.
TEST_F(ProfileRead, AUtf16FileReadsTheSame) {
    WriteFile(VendorFolder() + u"\\wide.ini",
              mls_test::Utf16File("[Font]\r\nFontName=微软雅黑\r\nfontsize=10\r\n"));
    EXPECT_EQ(Read(u"Font", u"FontName", u"wide.ini"), u"微软雅黑");
    EXPECT_EQ(ReadProfileInt(u"Font", u"fontsize", 9, u"wide.ini"), 10);
}

TEST_F(ProfileRead, WhereABareNameIsLookedFor) {
    const struct {
        const char* what;
        std::optional<plat::OsVersion> version;
        const char* environment;  // VXT_OS_VERSION, when set
        int32_t expected;
    } cases[] = {
        {"version 6: the vendor's per-user folder", plat::OsVersion{6, 1, 7601}, nullptr, 11},
        {"version 10", plat::OsVersion{10, 0, 0}, nullptr, 11},
        {"version 5: the Windows folder", plat::OsVersion{5, 1, 2600}, nullptr, 5},
        {"a failed version query counts as 6", std::nullopt, "not a version", 11},
    };
    for (const auto& c : cases) {
        // The override and VXT_OS_VERSION are set for each case, and the variable is cleared
        // afterwards, so one case's version never leaks into the next. The nullopt case relies on
        // the variable making the query fail.
        plat::SetOsVersionOverride(c.version);
        if (c.environment != nullptr) {
            setenv("VXT_OS_VERSION", c.environment, 1);
        }
        EXPECT_EQ(ReadProfileInt(u"Font", u"fontsize", 9, u"Reelbox.ini"), c.expected) << c.what;
        unsetenv("VXT_OS_VERSION");
    }
}

TEST_F(ProfileRead, ANameWithABackslashIsUsedAsGiven) {
    const plat::WString elsewhere = plat::GetTempPathW() + u"own.ini";
    WriteFile(elsewhere, "[Font]\r\nfontsize=21\r\n");
    // Either version gives 21, because a name with a backslash skips the placement entirely.
    for (const auto& version : {plat::OsVersion{6, 1, 0}, plat::OsVersion{5, 1, 0}}) {
        plat::SetOsVersionOverride(version);
        EXPECT_EQ(ReadProfileInt(u"Font", u"fontsize", 9, elsewhere.c_str()), 21);
    }
    // A forward slash does not count: the name stays in the vendor's folder.
    plat::SetOsVersionOverride(plat::OsVersion{6, 1, 0});
    EXPECT_EQ(ReadProfileInt(u"Font", u"fontsize", 9, u"sub/Reelbox.ini"), 9);
}

}  // namespace

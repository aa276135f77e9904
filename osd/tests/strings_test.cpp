// The dialog string table (font face 70047) and the skin folder rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialog_strings.h"
#include "platform/paths.h"

namespace {

// The string table is a process-wide singleton, so SetUp resets it and each test starts from an
// empty table and the default folder.
class DialogStringsTest : public ::testing::Test {
protected:
    void SetUp() override { osd::CDialogStrings::GetInstance().ResetForTesting(); }

    // Writes `content` to a file under the test's root; returns its Windows-form path.
    std::string WriteFile(const std::string& name, const std::string& content) {
        // Files go under the directory named by the VXT_ROOT environment variable.
        const std::filesystem::path path = std::filesystem::path(std::getenv("VXT_ROOT")) / name;
        std::ofstream(path) << content;
        // Converted to Windows form because Load and the folder rules work on Windows-style paths.
        return plat::ToWindowsPathUtf8(path.string());
    }
};

TEST_F(DialogStringsTest, FontFaceComesFromTheFirstDefinitionOf70047) {
    auto& table = osd::CDialogStrings::GetInstance();
    // This file covers the skip rules: the first 70047 wins over the duplicate, other element
    // names are ignored, and a string with no id or with empty content gives no entry.
    const std::string path = WriteFile("strings.xml",
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<!-- language file -->\n"
                                       "<strings>\n"
                                       "  <string id=\"70047\">Tahoma</string>\n"
                                       "  <string id=\"70047\">Arial</string>\n"
                                       "  <other id=\"1\">x</other>\n"
                                       "  <string>no id</string>\n"
                                       "  <string id=\"70048\"></string>\n"
                                       "  <string id=\"70049\">更新</string>\n"
                                       "</strings>\n");
    ASSERT_EQ(table.Load(path), 0);
    EXPECT_EQ(table.GetFontFace(), "Tahoma");
    EXPECT_EQ(table.GetString(70049), "更新");
    EXPECT_EQ(table.GetString(70048), "");  // no content: skipped
}

TEST_F(DialogStringsTest, RejectedFilesLeaveTheTableEmpty) {
    struct Case {
        const char* name;
        const char* content;
    };
    // Each file is rejected: the root must be exactly "strings", case included; it must have
    // children; the XML must be well formed; and the file must not be empty.
    const Case cases[] = {
        {"wrong root name", "<Strings><string id=\"70047\">Tahoma</string></Strings>"},
        {"root without children", "<strings/>"},
        {"not XML", "<strings><string id=\"70047\">Tahoma</strings>"},
        {"empty file", ""},
    };
    auto& table = osd::CDialogStrings::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.Load(WriteFile("bad.xml", c.content)), -1);
        // A rejected file gives no font face, whatever an earlier case loaded.
        EXPECT_EQ(table.GetFontFace(), "");
    }
    // A path to a missing file also fails with -1.
    EXPECT_EQ(table.Load("C:\\no\\such\\strings.xml"), -1);
    // A file without 70047 loads but gives no face.
    EXPECT_EQ(table.Load(WriteFile("other.xml", "<strings><string id=\"5\">x</string></strings>")),
              0);
    EXPECT_EQ(table.GetFontFace(), "");
}

TEST_F(DialogStringsTest, ResourceFolderEndsWithOneBackslash) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // The folder always gets exactly one trailing backslash added unless it already ends in one;
    // so an empty folder becomes a lone backslash.
    const Case cases[] = {
        {"D:\\skins", "D:\\skins\\"},
        {"D:\\skins\\", "D:\\skins\\"},
        {"", "\\"},
    };
    auto& table = osd::CDialogStrings::GetInstance();
    for (const Case& c : cases) {
        table.SetResourceFolder(c.given);
        EXPECT_EQ(table.GetResourceFolder(), c.stored) << c.given;
    }
    table.SetResourceFolder("D:\\skins");
    // ResourcePath appends the relative path directly to the stored folder, whose trailing
    // backslash is the separator.
    EXPECT_EQ(table.ResourcePath("autoupdate\\messagebox\\ground.png"),
              "D:\\skins\\autoupdate\\messagebox\\ground.png");
}

TEST_F(DialogStringsTest, DefaultFolderIsMediaBesideTheProgram) {
    const std::string folder = osd::CDialogStrings::GetInstance().GetResourceFolder();
    // The running program's canonical path in Windows form, so it is comparable with the stored
    // folder.
    const std::string program =
        plat::ToWindowsPathUtf8(std::filesystem::canonical("/proc/self/exe").string());
    // rfind + 1 keeps the trailing backslash; with no backslash in the path, npos + 1 wraps to 0
    // and gives an empty folder.
    const std::string programFolder = program.substr(0, program.rfind('\\') + 1);
    EXPECT_EQ(folder, programFolder + "media\\");
}

}  // namespace

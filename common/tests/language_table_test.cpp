/*
 * Tests the CLanguageTable singleton, which loads numbered texts from an XML file with a strings
 * root and returns them by number through GetString. Every load goes into the one shared table,
 * which persists across cases, so each case uses numbers the others do not. WriteFile puts each
 * file under VXT_ROOT or the working folder. The cases cover how id attributes are read, which
 * files Load refuses with -1, and that a later file only adds numbers not already present.
 */
#include "common/language_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Writes a language file under this test's root and returns its UTF-8 path.
std::string WriteFile(const std::string& name, const std::string& content) {
    // Falls back to the current folder when VXT_ROOT is unset.
    const char* root = std::getenv("VXT_ROOT");
    const std::filesystem::path path = std::filesystem::path(root != nullptr ? root : ".") / name;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the bytes exactly, including the byte-order mark and the multi-byte text.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

TEST(LanguageTable, ReadsTextsByNumber) {
    const std::string path = WriteFile("strings.xml",
                                       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                       "<!-- texts of the updater -->\n"
                                       "<strings>\n"
                                       "  <string id=\"70080\">\xE4\xB8\xAD\xE6\x96\x87</string>\n"
                                       "  <string id=\"12\">first</string>\n"
                                       "  <string id=\"12\">second</string>\n"
                                       "  <string>no id</string>\n"
                                       "  <string id=\"13\"></string>\n"
                                       "  <string id=\"14\"/>\n"
                                       "  <other id=\"15\">ignored</other>\n"
                                       "  <string id=\"0x10\">hex</string>\n"
                                       "  <string id=\" 42abc\">forty-two</string>\n"
                                       "  <string id=\"-7\">minus</string>\n"
                                       "  <string id=\"99999999999999999999\">huge</string>\n"
                                       "  <string id=\"70048\">A &amp; B &lt;C&gt;</string>\n"
                                       "</strings>\n");
    CLanguageTable& table = CLanguageTable::GetInstance();
    ASSERT_EQ(table.Load(path), 0);
    struct Case {
        int32_t id;
        const char* text;
    };
    // Duplicates keep the first text. Empty and self-closed elements give empty text, while other
    // elements and string elements without an id add nothing. Ids are read as decimal from the
    // start, so 0x10 becomes 0 and " 42abc" becomes 42. An id too large for int32_t becomes
    // INT32_MAX, and entities are resolved.
    const Case cases[] = {
        {70080, "\xE4\xB8\xAD\xE6\x96\x87"},
        {12, "first"},
        {13, ""},
        {14, ""},
        {15, ""},
        {0, "hex"},
        {42, "forty-two"},
        {-7, "minus"},
        {INT32_MAX, "huge"},
        {70048, "A & B <C>"},
        {99, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.GetString(c.id), c.text) << c.id;
    }
    // Every unknown number returns a reference to one and the same empty string.
    EXPECT_EQ(&table.GetString(99), &table.GetString(100));
}

TEST(LanguageTable, MalformedFilesAreRefused) {
    struct Case {
        const char* name;
        const char* content;
    };
    // The root must be named exactly strings, in lower case, and must hold at least one child;
    // empty files, files holding only a comment and badly formed files are refused.
    const Case cases[] = {
        {"capital.xml", "<Strings><string id=\"901\">x</string></Strings>"},
        {"empty-root.xml", "<strings></strings>"},
        {"self-closed.xml", "<strings/>"},
        {"not-well-formed.xml", "<strings><string id=\"901\">x</strings>"},
        {"no-element.xml", "<!-- nothing -->"},
        {"empty.xml", ""},
        {"other-root.xml", "<texts><string id=\"901\">x</string></texts>"},
    };
    CLanguageTable& table = CLanguageTable::GetInstance();
    for (const Case& c : cases) {
        EXPECT_EQ(table.Load(WriteFile(c.name, c.content)), -1) << c.name;
    }
    const std::string gone =
        WriteFile("gone.xml", "<strings><string id=\"901\">x</string></strings>");
    std::filesystem::remove(gone);
    // A missing file fails with -1 as well.
    EXPECT_EQ(table.Load(gone), -1);
    EXPECT_EQ(table.GetString(901), "");  // a number no other case loads
}

TEST(LanguageTable, SecondFileOnlyAddsNumbers) {
    CLanguageTable& table = CLanguageTable::GetInstance();
    ASSERT_EQ(table.Load(WriteFile("a.xml",
                                   "<strings><string id=\"1\">A1</string>"
                                   "<string id=\"2\">A2</string></strings>")),
              0);
    ASSERT_EQ(table.Load(WriteFile("b.xml",
                                   "<strings><string id=\"2\">B2</string>"
                                   "<string id=\"3\">B3</string></strings>")),
              0);
    // A number already loaded keeps its first text, so 2 stays A2, and only 3 is new.
    EXPECT_EQ(table.GetString(1), "A1");
    EXPECT_EQ(table.GetString(2), "A2");
    EXPECT_EQ(table.GetString(3), "B3");
}

TEST(LanguageTable, PathWithChineseFolderName) {
    // The UTF-8 path goes through the local charset on its way to the disk.
    const std::string path = WriteFile("\xE8\xAF\xAD\xE8\xA8\x80/strings.xml",
                                       "<strings><string id=\"5\">ok</string></strings>");
    // The folder name is multi-byte UTF-8, and WriteFile creates it before writing.
    ASSERT_EQ(CLanguageTable::GetInstance().Load(path), 0);
    EXPECT_EQ(CLanguageTable::GetInstance().GetString(5), "ok");
}

}  // namespace

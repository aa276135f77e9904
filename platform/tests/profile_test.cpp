/*
 * Checks the INI profile calls. It covers lookups that ignore case, the value trimming and quote
 * rules, answers cut to the caller's buffer, integers read from leading digits, files in ANSI,
 * UTF-16LE and UTF-8, and both wide and narrow calls. It also checks that text the ANSI file
 * cannot hold is refused, and that writes from several threads keep every key. The fixture
 * rewrites path.ini under VXT_ROOT from kSettings before every test. plat::ini::Document, the line
 * model a writer works on, is tested last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/ini_document.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/profile_write.h"

namespace fs = std::filesystem;

namespace {

// An ANSI (CP936) file with the cases the readers of the suite meet.
constexpr const char* kSettings =
    "; settings of the monitor\r\n"
    "[PathInfo]\r\n"
    "HotKey = ctrl+shift+K \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Unpaired=\"x'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Number= -42abc\r\n"
    "Plus=+7\r\n"
    "Letters=abc\r\n"
    "Huge=4294967297\r\n"
    "Chinese=\xD6\xD0\xCE\xC4\r\n"
    "hotkey=second spelling loses\r\n"
    "  [ Other ]  trailing words\n"
    "Key=other\r"
    "[pathinfo]\r\n"
    "Late=not read\r\n";

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = fs::path(std::getenv("VXT_ROOT")) / "path.ini";
        Write(file_, kSettings);
    }
    static void Write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Fills the buffer with 0x7F first, so a missing terminator at the returned length shows up as
    // a failure. The answer is the n characters before that terminator.
    std::string Get(const char* section, const char* key, const char* def, uint32_t size = 256) {
        std::string out(size, '\x7F');
        const uint32_t n =
            plat::GetPrivateProfileStringA(section, key, def, out.data(), size, file_.c_str());
        EXPECT_EQ(out[n], '\0');
        return out.substr(0, n);
    }
    fs::path file_;
};

TEST_F(Profile, ValuesByNameIgnoringCaseWithTheValueRules) {
    const struct {
        const char* section;
        const char* key;
        const char* def;
        std::string expected;
    } cases[] = {
        {"PathInfo", "HotKey", "ctrl+alt+R", "ctrl+shift+K"},
        {"PATHINFO", "hotkey", "", "ctrl+shift+K"},  // first key of the name wins
        {"PathInfo", "Quoted", "", "  spaced  "},
        {"PathInfo", "Single", "", "x"},
        {"PathInfo", "Unpaired", "", "\"x'"},
        {"PathInfo", "Empty", "d", ""},
        {"PathInfo", "NoEquals", "d", "d"},
        {"PathInfo", "Chinese", "", "\xD6\xD0\xCE\xC4"},
        {"PathInfo", "Late", "d", "d"},  // only the first section of a name counts
        {"Other", "Key", "", "other"},
        {"PathInfo", "Missing", "ctrl+alt+R", "ctrl+alt+R"},
        {"Missing", "HotKey", "fallback  ", "fallback"},
        {"PathInfo", "Missing", nullptr, ""},
    };
    // Trailing blanks are trimmed from values and from the default. A matching pair of quotes is
    // stripped, but a mismatched pair is kept. A key without an equals sign does not exist, and a
    // null default gives an empty answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Other is found although its header is indented, has blanks inside the brackets and words
        // after them. Its one key ends at a lone carriage return.
        EXPECT_EQ(Get(c.section, c.key, c.def), c.expected);
    }
}

TEST_F(Profile, AnswersAreCutToTheBuffer) {
    // A buffer of 5 holds four characters and the terminator, so ctrl+shift+K comes back as ctrl.
    // A buffer of 1 holds only the terminator.
    EXPECT_EQ(Get("PathInfo", "HotKey", "", 5), "ctrl");
    EXPECT_EQ(Get("PathInfo", "HotKey", "", 1), "");
    char untouched = 'u';
    // With size 0 nothing is written, not even a terminator.
    EXPECT_EQ(
        plat::GetPrivateProfileStringA("PathInfo", "HotKey", "", &untouched, 0, file_.c_str()), 0u);
    EXPECT_EQ(untouched, 'u');

    // Lists of names: each ended by a zero, the list by another.
    char list[64];
    // A null section lists the section names, and the second [pathinfo] is not listed again. The
    // count leaves out the final zero, so PathInfo and Other give 15.
    uint32_t n =
        plat::GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, file_.c_str());
    EXPECT_EQ(std::string(list, n + 1), std::string("PathInfo\0Other\0", 16));
    n = plat::GetPrivateProfileStringA("Other", nullptr, "", list, sizeof list, file_.c_str());
    EXPECT_EQ(std::string(list, n + 1), std::string("Key\0", 5));
    // In an 8-byte buffer the list is cut to leave room for both zeros: six name bytes, then two
    // zeros, and the count is 6.
    n = plat::GetPrivateProfileStringA(nullptr, nullptr, "", list, 8, file_.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(std::string(list, 8), std::string("PathIn\0\0", 8));
}

TEST_F(Profile, IntegersByLeadingDigitsWithASign) {
    const struct {
        const char* key;
        int32_t def;
        uint32_t expected;
    } cases[] = {
        {"Number", 5, static_cast<uint32_t>(-42)},
        {"Plus", 5, 7},
        {"Letters", 5, 0},
        {"Empty", 5, 5},
        {"Missing", -3, static_cast<uint32_t>(-3)},
        {"Huge", 0, 1},
        {"Quoted", 9, 0},
    };
    // The signed value comes back as uint32_t. -42abc gives -42, and 4294967297 wraps to 1.
    // Letters or quoted text give 0, not the default; only an empty or missing value gives the
    // default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(plat::GetPrivateProfileIntA("PathInfo", c.key, c.def, file_.c_str()), c.expected);
    }
}

TEST_F(Profile, UnicodeFilesAndWideCalls) {
    // UTF-16LE with its mark: "[S]\r\nK=值\r\n".
    const std::u16string text = u"\uFEFF[S]\r\nK=\u503C\r\nN=12\r\n";
    std::string bytes;
    // Writes each UTF-16 unit low byte first, starting with the byte-order mark, to build a
    // UTF-16LE file.
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const fs::path wide = file_.parent_path() / "wide.ini";
    Write(wide, bytes);
    const std::u16string widePath = plat::Utf8ToUtf16(wide.string());
    char16_t out[16];
    // The wide call also ignores case, and its count is in UTF-16 units.
    ASSERT_EQ(plat::GetPrivateProfileStringW(u"s", u"k", u"", out, 16, widePath.c_str()), 1u);
    EXPECT_EQ(out[0], u'\u503C');
    EXPECT_EQ(plat::GetPrivateProfileIntW(u"S", u"N", 0, widePath.c_str()), 12u);
    // The narrow call answers in the ANSI code page (GBK for U+503C).
    char narrow[16];
    // On the UTF-16 file the narrow call converts the value to the ANSI code page, two bytes here.
    ASSERT_EQ(plat::GetPrivateProfileStringA("S", "K", "", narrow, 16, wide.c_str()), 2u);
    EXPECT_EQ(std::string(narrow), "\xD6\xB5");

    // UTF-8 with its mark; and the wide call on an ANSI file.
    Write(wide, "\xEF\xBB\xBF[S]\nK=\xE5\x80\xBC\n");
    ASSERT_EQ(plat::GetPrivateProfileStringW(u"S", u"K", u"", out, 16, widePath.c_str()), 1u);
    EXPECT_EQ(out[0], u'\u503C');
    const std::u16string ansiPath = plat::Utf8ToUtf16(file_.string());
    // Reading an ANSI file through the wide call turns its four CP936 bytes into two UTF-16 units.
    ASSERT_EQ(
        plat::GetPrivateProfileStringW(u"PathInfo", u"Chinese", u"", out, 16, ansiPath.c_str()),
        2u);
    EXPECT_EQ(std::u16string(out, 2), u"\u4E2D\u6587");
}

TEST_F(Profile, AWideTextTheAnsiFileCannotHoldLeavesTheFileAsItWas) {
    const std::u16string path = plat::Utf8ToUtf16(file_.string());
    const struct {
        const char16_t* value;
        bool written;
    } cases[] = {
        {u"C:\\\u7A0B\u5E8F", true},  // GB2312
        {u"C:\\\u5586", true},        // GBK only
        {u"C:\\caf\u00E9", true},     // in 936
        {u"C:\\\uD55C\\x", false},    // Hangul
        {u"C:\\\U0001F600", false},   // emoji
    };
    for (const auto& c : cases) {
        // The file is rewritten each time so every case starts from the same file.
        Write(file_, kSettings);
        EXPECT_EQ(plat::WritePrivateProfileStringW(u"PathInfo", u"Folder", c.value, path.c_str()),
                  c.written);
        char16_t out[32];
        plat::GetPrivateProfileStringW(u"PathInfo", u"Folder", u"-", out, 32, path.c_str());
        EXPECT_EQ(std::u16string(out), c.written ? c.value : u"-");
        // The file's other lines stay as they were.
        EXPECT_EQ(Get("PathInfo", "Chinese", ""), "\xD6\xD0\xCE\xC4");
    }
}

TEST_F(Profile, ABareNameIsReadFromTheWindowsFolderAndAMissingFileGivesTheDefault) {
    const fs::path windows = *plat::ToNativePath(plat::GetWindowsDirectoryA());
    Write(windows / "suite.ini", "[Main]\nLanguage=Chinese (Simple)\n");
    char out[64];
    // A bare file name is looked up in the Windows folder.
    plat::GetPrivateProfileStringA("Main", "Language", "", out, 64, "suite.ini");
    EXPECT_STREQ(out, "Chinese (Simple)");
    plat::GetPrivateProfileStringA("Main", "Language", "none", out, 64, "absent.ini");
    EXPECT_STREQ(out, "none");
    // A missing file, or a null file name, gives the default.
    plat::GetPrivateProfileStringA("Main", "Language", "none", out, 64, nullptr);
    EXPECT_STREQ(out, "none");
}

// Each write reads the file, changes it and writes it back: threads writing
// keys of one file at once keep every key.
TEST_F(Profile, WritesFromSeveralThreadsLoseNoKey) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "K" + std::to_string(t) + "_" + std::to_string(k);
                plat::WritePrivateProfileStringA("Threads", key.c_str(), "1", file_.c_str());
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    int kept = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            kept += Get("Threads", ("K" + std::to_string(t) + "_" + std::to_string(k)).c_str(),
                        "") == "1";
        }
    }
    // Four threads times 25 keys: all 100 must read back as 1.
    EXPECT_EQ(kept, kThreads * kKeys);
}

TEST(IniDocument, KeepsEveryLineForAWriter) {
    // With mostly \n line ends and one \r\n, lineEnd is \n, and the last line's text keeps no
    // carriage return.
    const plat::ini::Document document = plat::ini::Parse("a=1\n\n;c\n[S]\nb = 2\r\n");
    ASSERT_EQ(document.lines.size(), 5u);
    EXPECT_EQ(document.lineEnd, "\n");
    EXPECT_EQ(document.lines[0].kind, plat::ini::LineKind::Entry);  // before any section
    EXPECT_EQ(document.lines[1].kind, plat::ini::LineKind::Blank);
    EXPECT_EQ(document.lines[2].kind, plat::ini::LineKind::Comment);
    EXPECT_EQ(document.lines[4].text, "b = 2");
    // Section and key lookups ignore case and return line indexes. A key written before any
    // section is not a section.
    EXPECT_EQ(document.FindEntry(document.FindSection("s"), "B"), 4u);
    EXPECT_EQ(document.FindSection("a"), plat::ini::kNoLine);
}

}  // namespace

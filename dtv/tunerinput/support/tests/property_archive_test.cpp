// The property archive: the ten kinds through bytes and files, the byte
// form itself, getters of missing keys, nesting, and damaged input.
#include "tunerinput/property_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/automation.h"
#include "platform/ui/message_box.h"

namespace {

namespace ui = plat::ui;
using Bytes = CPropertyArchive::ByteArray;

// One value of every kind, at the edges where they matter.
CPropertyArchive Filled() {
    // Fills one entry of each of the ten kinds at edge values: a text with a character outside the
    // 16-bit range, the largest uint32_t, a uint8_t above 127 and an int16_t of -1. The extra
    // "big" entry makes the byte-array kind hold two entries.
    CPropertyArchive archive;
    archive.SetValue(u"bytes", Bytes{0, 1, 2, 255});
    archive.SetValue(u"text", u"频道 ① \U0001F4FA");
    archive.SetValue(u"integer", int32_t{-123456});
    archive.SetValue(u"rect", CPropertyArchive::Rect{-1, 2, 300, 400});
    archive.SetValue(u"point", CPropertyArchive::Point{-5, 6});
    archive.SetValue(u"flag", true);
    archive.SetValue(u"word", uint32_t{0xFFFFFFFF});
    archive.SetValue(u"char", 'q');
    archive.SetValue(u"byte", uint8_t{200});
    archive.SetValue(u"short", int16_t{-1});
    // Larger than the file buffer, so reading crosses its refills.
    archive.SetValue(u"big", Bytes(10'000, 0x5A));
    return archive;
}

// Reuses one vector for "bytes" and then "big", so the second read must replace the first result
// rather than append to it.
void ExpectFilled(const CPropertyArchive& archive) {
    Bytes bytes;
    EXPECT_TRUE(archive.GetValue(u"bytes", bytes));
    EXPECT_EQ(bytes, (Bytes{0, 1, 2, 255}));
    EXPECT_TRUE(archive.GetValue(u"big", bytes));
    EXPECT_EQ(bytes, Bytes(10'000, 0x5A));
    plat::WString text;
    EXPECT_TRUE(archive.GetValue(u"text", text));
    EXPECT_EQ(text, u"频道 ① \U0001F4FA");
    int32_t integer = 0;
    EXPECT_TRUE(archive.GetValue(u"integer", integer));
    EXPECT_EQ(integer, -123456);
    CPropertyArchive::Rect rect;
    EXPECT_TRUE(archive.GetValue(u"rect", rect));
    EXPECT_EQ(rect, (CPropertyArchive::Rect{-1, 2, 300, 400}));
    CPropertyArchive::Point point;
    EXPECT_TRUE(archive.GetValue(u"point", point));
    EXPECT_EQ(point, (CPropertyArchive::Point{-5, 6}));
    bool flag = false;
    EXPECT_TRUE(archive.GetValue(u"flag", flag));
    EXPECT_TRUE(flag);
    uint32_t word = 0;
    EXPECT_TRUE(archive.GetValue(u"word", word));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    char character = 0;
    EXPECT_TRUE(archive.GetValue(u"char", character));
    EXPECT_EQ(character, 'q');
    uint8_t byte = 0;
    EXPECT_TRUE(archive.GetValue(u"byte", byte));
    EXPECT_EQ(byte, 200);
    int16_t shortValue = 0;
    EXPECT_TRUE(archive.GetValue(u"short", shortValue));
    EXPECT_EQ(shortValue, -1);
}

std::string NativeRoot() {
    // The test writes under this root and expects a path such as C:\cut.dat to be read from
    // <root>/c/cut.dat.
    return std::getenv("VXT_ROOT");
}

void WriteNative(const std::string& path, const Bytes& bytes) {
    // Creates the parent directory first, because the ofstream cannot open a file in a directory
    // that does not exist yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode writes the bytes exactly as given, with no newline translation.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(PropertyArchive, EveryKindSurvivesBytesAndFiles) {
    const CPropertyArchive original = Filled();
    Bytes bytes;
    ASSERT_TRUE(original.SaveToBytes(bytes));
    CPropertyArchive fromBytes;
    ASSERT_TRUE(fromBytes.LoadFromBytes(bytes));
    ExpectFilled(fromBytes);

    ASSERT_TRUE(original.SaveFile(u"C:\\props.dat"));
    CPropertyArchive fromFile;
    // A key that is not in the saved file is set here, so the test fails if LoadFile merges into
    // existing entries instead of replacing them.
    fromFile.SetValue(u"stale", int32_t{1});  // loading a file clears first
    ASSERT_TRUE(fromFile.LoadFile(u"C:\\props.dat"));
    ExpectFilled(fromFile);
    int32_t stale = 0;
    EXPECT_FALSE(fromFile.GetValue(u"stale", stale));
    // Saving the reloaded archive must give the same bytes as the first save, so the byte form
    // depends only on the contents and not on how they were built.
    Bytes again;
    fromFile.SaveToBytes(again);
    EXPECT_EQ(again, bytes);
}

TEST(PropertyArchive, TheByteFormIsCountsKeysAndValuesLittleEndian) {
    CPropertyArchive empty;
    Bytes bytes;
    ASSERT_TRUE(empty.SaveToBytes(bytes));
    // An empty archive is ten 4-byte zero counts, one per kind, which makes 40 bytes.
    EXPECT_EQ(bytes, Bytes(40, 0));
    CPropertyArchive loaded;
    EXPECT_TRUE(loaded.LoadFromBytes(bytes));

    CPropertyArchive two;
    two.SetValue(u"n", int32_t{0x01020304});
    two.SetValue(u"é", u"ab");
    two.SaveToBytes(bytes);
    // Sections follow a fixed kind order. Each section has a 4-byte entry count, then for each
    // entry a key given as a count of UTF-16 units and the units, then the value. "é" is the
    // single unit 0xE9, and 0x01020304 is stored low byte first as 04 03 02 01.
    const Bytes expected = {
        0, 0, 0, 0,                                              // bytes: none
        1, 0, 0, 0,                                              // text: one entry
        1, 0, 0, 0, 0xE9, 0x00,                                  //   key "é", one UTF-16 unit
        2, 0, 0, 0, 'a',  0,    'b', 0,                          //   value "ab"
        1, 0, 0, 0,                                              // integer: one entry
        1, 0, 0, 0, 'n',  0,                                     //   key "n"
        4, 3, 2, 1,                                              //   0x01020304
        0, 0, 0, 0, 0,    0,    0,   0, 0, 0, 0, 0,              // rectangle, point, flag
        0, 0, 0, 0, 0,    0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  // word, character, byte, short
    };
    EXPECT_EQ(bytes, expected);
}

TEST(PropertyArchive, GettersOfMissingKeys) {
    const CPropertyArchive archive = Filled();
    // On a miss, the text and byte-array getters empty their output, while the integer getter
    // leaves it untouched. Callers must not rely on one behaviour for every kind.
    plat::WString text = u"left over";
    EXPECT_FALSE(archive.GetValue(u"missing", text));
    EXPECT_TRUE(text.empty());
    Bytes bytes = {9};
    EXPECT_FALSE(archive.GetValue(u"missing", bytes));
    EXPECT_TRUE(bytes.empty());
    int32_t integer = 77;
    EXPECT_FALSE(archive.GetValue(u"missing", integer));
    EXPECT_EQ(integer, 77);
    // A key of another kind is missing too.
    EXPECT_FALSE(archive.GetValue(u"text", integer));
    EXPECT_EQ(integer, 77);
}

TEST(PropertyArchive, ANestedArchiveComesBackWhole) {
    CPropertyArchive outer;
    outer.SetValue(u"name", u"outer");
    // The whole filled archive is stored under one key of the outer archive and must survive the
    // outer archive's save and load.
    ASSERT_TRUE(outer.SetArchive(u"inner", Filled()));
    Bytes saved;
    ASSERT_TRUE(outer.SaveToBytes(saved));

    CPropertyArchive reloaded;
    ASSERT_TRUE(reloaded.LoadFromBytes(saved));
    CPropertyArchive inner;
    ASSERT_TRUE(reloaded.GetArchive(u"inner", inner));
    ExpectFilled(inner);
    EXPECT_FALSE(reloaded.GetArchive(u"absent", inner));
}

// The counts near 2^32, such as 0x7FFFFFFF units, 0xFFFFFFF0 bytes and 0xFFFFFFFF entries, would
// ask for gigabytes if trusted. Each one must instead be rejected because the data left is
// shorter.
TEST(PropertyArchive, DamagedBytesFailWithoutHugeAllocations) {
    Bytes valid;
    Filled().SaveToBytes(valid);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside a count", {0, 0}},
        {"a key longer than the data", {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"a byte count longer than the data",
         {1, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"an entry count far beyond the data", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"the valid form cut short", Bytes(valid.begin(), valid.end() - 1)},
    };
    for (const Case& c : cases) {
        CPropertyArchive archive;
        EXPECT_FALSE(archive.LoadFromBytes(c.bytes)) << c.what;
    }
}

TEST(PropertyArchive, ADamagedFileIsReportedAndKeepsWhatWasRead) {
    // The byte array and one of two texts, then the file ends.
    const Bytes cut = {
        1, 0, 0, 0, 1,   0, 0, 0, 'b', 0, 2,   0, 0, 0, 7, 8,  // bytes: "b" = {7, 8}
        2, 0, 0, 0,                                            // text: two entries
        1, 0, 0, 0, 't', 0, 1, 0, 0,   0, 'x', 0,              //   "t" = "x"
        1, 0, 0, 0, 'u',                                       //   cut inside a key
    };
    WriteNative(NativeRoot() + "/c/cut.dat", cut);

    std::vector<ui::PromptInfo> shown;
    // Polls the platform's prompts about every millisecond for up to 10000 tries, then answers the
    // first one with OK so a waiting message box is closed.
    std::thread answerer([&] {
        auto automation = ui::LocalAutomation();
        for (int i = 0; i < 10000 && shown.empty(); ++i) {
            shown = automation->ListPrompts();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!shown.empty()) {
            automation->AnswerPrompt(shown[0].window, ui::IDOK);
        }
    });
    CPropertyArchive archive;
    // The damaged file makes LoadFile return false and show one message naming the file.
    EXPECT_FALSE(archive.LoadFile(u"C:\\cut.dat"));
    // The thread is joined before shown is read, so the two threads never touch it at the same
    // time.
    answerer.join();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Tunerfeed");
    EXPECT_EQ(shown[0].text,
              "The property file C:\\cut.dat ends before its data: it is damaged or was not "
              "written by this program.");
    // Entries read before the damage stay in the archive: the byte array "b" and the text "t".
    Bytes bytes;
    EXPECT_TRUE(archive.GetValue(u"b", bytes));
    EXPECT_EQ(bytes, (Bytes{7, 8}));
    plat::WString text;
    EXPECT_TRUE(archive.GetValue(u"t", text));
    EXPECT_EQ(text, u"x");

    // A file that is not there is no damage: false, and no message.
    EXPECT_FALSE(archive.LoadFile(u"C:\\absent.dat"));
}

}  // namespace

#include "mls/text/pinyin.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

#include "platform/multibyte.h"

namespace {

using plat::WString;

std::string Ansi(const WString& wide) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, wide).value();
}

std::string Narrow(const WString& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

struct KeyCase {
    WString text;
    WString pinyin;
    WString firstLetters;
};

// The same inputs through all four conversions; the narrow forms take the
// text's ANSI bytes and give the same key as bytes.
const KeyCase kKeyCases[] = {
    {u"", u"", u""},
    {u" \t\r\n ", u"", u""},
    {u"Hello, World! 0-9 (x)", u"Hello, World! 0-9 (x)", u"Hello, World! 0-9 (x)"},
    {u"  \tAbC d \n", u"AbC d", u"AbC d"},
    {u"中国", u"zhongguo", u"zg"},
    {u"MTV中国2008", u"MTVzhongguo2008", u"MTVzg2008"},
    {u"啊阿埃", u"aaai", u"aaa"},  // B0A1, B0A2 and B0A3: a row starts at B0A3
    {u"驴女", u"lvnv", u"ln"},
    {u"座", u"zuo", u"z"},              // D7F9, the last level-1 code
    {u"中亍国", u"zhongguo", u"z g"},   // a level-2 character (D8A1)
    {u"中，国", u"zhongguo", u"z g"},   // a full-width comma (A3AC)
    {u"盄", u"bao", u"b"},              // B140: wider code page, inside the rows
    {u"x\U0001F600y", u"x?y", u"x?y"},  // not in the code page: "?" stays
    {u"上海", u"shaohai", u"sh"},       // the rows put 上 (C9CF) under "shao"
};

TEST(PinYin, KeysOfTextsInAllFourForms) {
    for (const KeyCase& c : kKeyCases) {
        const std::string label = Ansi(c.text);
        EXPECT_EQ(ToPinYin(c.text), c.pinyin) << label;
        EXPECT_EQ(GetFirstLetters(c.text), c.firstLetters) << label;
        EXPECT_EQ(ToPinYinA(Ansi(c.text)), Narrow(c.pinyin)) << label;
        EXPECT_EQ(GetFirstLettersA(Ansi(c.text)), Narrow(c.firstLetters)) << label;
    }
}

TEST(PinYin, NarrowBytesThatDoNotDecodeAreKeptAsQuestionMarks) {
    EXPECT_EQ(ToPinYinA("a\xD6\xD0\x81"), "azhong?");
    EXPECT_EQ(GetFirstLettersA("\xD6\xD0\x81"), "z?");
}

TEST(PinYin, LookupSyllableByCode) {
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"\xB0\xA1", "a"},
        {"\xB0\xA2", "a"},
        {"\xB0\xA3", "ai"},
        {"\xD6\xD0", "zhong"},
        {"\xD7\xF9", "zuo"},
        {"\xC2\xBF", "lv"},
        {"\xC5\xAE", "nv"},
        {"\xB1\x40", "bao"},  // second byte below A1: the range it falls in
        {std::string("\xB1\0", 2), "bao"},
        {"\xB0\xA0", ""},
        {"\xD7\xFA", ""},
        {"\xD8\xA1", ""},
        {"\xA3\xAC", ""},
        {std::string("\0\x01", 2), std::string("\0\x01", 2)},  // codes 1-159 come back
        {std::string("\0\x9F", 2), std::string("\0\x9F", 2)},
        {std::string("\0\xA0", 2), ""},
        {std::string("\0\0", 2), ""},
        {"a", ""},
        {"\xB0\xA1\xB0", ""},
    };
    for (const Case& c : cases) {
        char label[16];
        std::snprintf(label, sizeof(label), "%02X%02X", c.bytes.empty() ? 0 : c.bytes[0] & 0xFF,
                      c.bytes.size() < 2 ? 0 : c.bytes[1] & 0xFF);
        EXPECT_EQ(LookupSyllable(c.bytes), c.expected) << label << " size " << c.bytes.size();
    }
}

TEST(PinYin, FirstLetterRangesAndTheirGaps) {
    struct Case {
        WString pair;
        char expected;
    };
    const Case cases[] = {
        {{0xB0, 0xA1}, 'a'}, {{0xB0, 0xC4}, 'a'},       {{0xB0, 0xC5}, 'b'}, {{0xB6, 0xEA}, 'e'},
        {{0xCB, 0xF0}, 's'}, {{0xCB, 0xF1}, ' '},       {{0xCB, 0xF5}, ' '}, {{0xCB, 0xF9}, ' '},
        {{0xCB, 0xFA}, 't'}, {{0xD1, 0x88}, 'x'},       {{0xD1, 0x89}, ' '}, {{0xD1, 0xA0}, ' '},
        {{0xD1, 0xB8}, ' '}, {{0xD1, 0xB9}, 'y'},       {{0xD7, 0xF9}, 'z'}, {{0xD7, 0xFA}, ' '},
        {{0xB0, 0xA0}, ' '}, {{0x12B0, 0x34A1}, 'a'},  // only the low bytes count
        {{0xB0}, ' '},       {{0xB0, 0xA1, 0xA1}, ' '}, {{}, ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPinYinFirstLetter(c.pair), c.expected)
            << std::hex << (c.pair.size() > 0 ? int(c.pair[0]) : -1) << " "
            << (c.pair.size() > 1 ? int(c.pair[1]) : -1) << " size " << c.pair.size();
    }
}

// The table's rows, read back from the filled table as "syllable FIRSTCODE"
// lines, are exactly the rows every stored key was made with.
TEST(PinYin, FilledTableHoldsTheSyllableRows) {
    if (!thePinYinTable.IsFilled()) {  // the first lookup fills it
        EXPECT_EQ(thePinYinTable[0xD6D0], "");
    }
    EXPECT_EQ(LookupSyllable("\xD6\xD0"), "zhong");
    ASSERT_TRUE(thePinYinTable.IsFilled());

    std::string rows;
    int rowCount = 0;
    for (unsigned code = 0xB0A1; code <= 0xD7F9; ++code) {
        const std::string& syllable = thePinYinTable[code];
        ASSERT_FALSE(syllable.empty()) << std::hex << code;
        if (code == 0xB0A1 || syllable != thePinYinTable[code - 1]) {
            char line[16];
            std::snprintf(line, sizeof(line), "%s %04X\n", syllable.c_str(), code);
            rows += line;
            ++rowCount;
        }
    }
    EXPECT_EQ(rowCount, 396);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    ASSERT_EQ(EVP_Digest(rows.data(), rows.size(), digest, &digestLength, EVP_sha256(), nullptr),
              1);
    std::string hex;
    for (unsigned int i = 0; i < digestLength; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    EXPECT_EQ(hex, "b6dfca24324118487dccfe8c2f548dfe1c14aad794bc8d88d89cc6e3d7cd636e");

    for (size_t code : {size_t{0}, size_t{0x41}, size_t{0xB0A0}, size_t{0xD7FA}, size_t{0xFFFE},
                        size_t{0xFFFF}}) {
        EXPECT_EQ(thePinYinTable[code], "") << std::hex << code;
    }
}

// Sixteen threads meet the unfilled table at once: one fill, and every
// thread reads complete syllables (ThreadSanitizer watches the rest).
TEST(PinYin, ThreadsConvertingAtFirstUseAllSeeTheFilledTable) {
    if (thePinYinTable.IsFilled()) {
        GTEST_SKIP() << "needs a process of its own, as ctest runs every case";
    }
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 200; ++round) {
                failures[t] += ToPinYin(u"中国驴女座") != u"zhongguolvnvzuo";
                failures[t] += ToPinYinA("\xB0\xA1\xB0\xA3") != "aai";
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    EXPECT_TRUE(thePinYinTable.IsFilled());
}

}  // namespace

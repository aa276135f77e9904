// Classification of new records: category, display title and pinyin key.
#include <gtest/gtest.h>

#include "fake_finder_owner.h"
#include "mlsv/media/disk_media_scanner.h"
#include "platform/codepage.h"

namespace {

using plat::WString;

// One table row. The inputs are the path, author, title and the categories registered with the
// fake owner. The out fields and the name and genera fields hold the values expected after
// ClassifyMedia.
struct Case {
    const char16_t* path;
    const char16_t* author;
    const char16_t* title;
    std::vector<WString> categories;
    // Expected.
    const char16_t* outAuthor;
    const char16_t* outTitle;
    const char16_t* name;
    const char16_t* genera;
};

TEST(Classification, Table) {
    // In the first two rows, a known "Singer" category splits "Singer - Song" into author and
    // title. Without that category, the title keeps the whole stem and the name repeats the author
    // in front of it. A short prefix such as "ab" or a non-music file falls back to the default
    // category.
    const Case cases[] = {
        {u"D:\\m\\Singer - Song.mp3",
         u"",
         u"",
         {u"Singer"},
         u"Singer",
         u"Song",
         u"Singer - Song",
         u"Singer"},
        {u"D:\\m\\Singer - Song.mp3",
         u"",
         u"",
         {},
         u"Singer",
         u"Singer - Song",
         u"Singer - Singer - Song",
         u"Singer"},
        {u"D:\\m\\ab - Song.mp3",
         u"",
         u"",
         {},
         u"综合杂集",
         u"ab - Song",
         u"ab - Song",
         u"综合杂集"},
        {u"D:\\m\\myband-live.mp3",
         u"",
         u"",
         {u"My Band"},
         u"My Band",
         u"live",
         u"My Band - live",
         u"My Band"},
        // A category whose key is empty matches nothing.
        {u"D:\\m\\Singer - Song.mp3",
         u"",
         u"",
         {u" "},
         u"Singer",
         u"Singer - Song",
         u"Singer - Singer - Song",
         u"Singer"},
        // Not music: no guess from the name.
        {u"D:\\v\\Holiday - 2009.avi",
         u"",
         u"",
         {},
         u"综合杂集",
         u"",
         u"Holiday - 2009",
         u"综合杂集"},
        {u"D:\\v\\Holiday.avi", u"", u"", {}, u"综合杂集", u"", u"Holiday", u"综合杂集"},
        {u"D:\\m\\x.wma", u"VA 群星 DJ mix", u"T", {}, u"DJ音乐", u"T", u"DJ音乐 - T", u"DJ音乐"},
        {u"D:\\m\\x.wma", u"Mix 群星", u"T", {}, u"群星", u"T", u"群星 - T", u"群星"},
        // Noise in the author empties it, and the title too when the name has a dash.
        {u"D:\\m\\Lin Fei - Rain.mp3",
         u"好歌下载站",
         u"Rain",
         {},
         u"Lin Fei",
         u"Lin Fei - Rain",
         u"Lin Fei - Lin Fei - Rain",
         u"Lin Fei"},
        {u"D:\\m\\x.wma", u"東華", u"歌", {}, u"东华", u"歌", u"東華 - 歌", u"东华"},
        {u"D:\\m\\x.wma", u"A.B.C", u"T", {}, u"ABC", u"T", u"A.B.C - T", u"ABC"},
        {u"D:\\m\\x.wma", u"?!.", u"T", {}, u"综合杂集", u"T", u"?!. - T", u"综合杂集"},
        // A blank author: the display trims to the title, the category is the default.
        {u"D:\\m\\x.wma", u"   ", u"T", {}, u"   ", u"T", u"T", u"综合杂集"},
        // Title equal to the author with a dash in the name.
        {u"D:\\m\\Ann - Ann.mp3",
         u"Ann",
         u"Ann",
         {},
         u"Ann",
         u"Ann - Ann",
         u"Ann - Ann - Ann",
         u"Ann"},
    };
    // Each row builds a fresh owner and scanner, so categories registered for one row never affect
    // another.
    for (const Case& c : cases) {
        // Several rows share a path, so the trace adds the author to tell failures apart.
        SCOPED_TRACE(plat::Utf16ToUtf8(c.path) + " / " + plat::Utf16ToUtf8(c.author));
        FakeFinderOwner owner;
        for (const WString& category : c.categories) {
            owner.AddCategory(category);
        }
        // The finder is null because only classification is used here. The constructor still
        // builds its exclusion lists from the fake owner.
        CDiskMediaScanner scanner(&owner, nullptr);
        tagLocalMedia record;
        record.path = c.path;
        // The record starts with its file name, extension included, as its name. The expected
        // names show what ClassifyMedia replaces it with.
        record.name = record.path.substr(record.path.rfind(u'\\') + 1);
        record.author = c.author;
        record.title = c.title;
        scanner.ClassifyMedia(&record);
        // Values are compared as UTF-8 so that gtest prints readable failure messages.
        EXPECT_EQ(plat::Utf16ToUtf8(record.author), plat::Utf16ToUtf8(c.outAuthor));
        EXPECT_EQ(plat::Utf16ToUtf8(record.title), plat::Utf16ToUtf8(c.outTitle));
        EXPECT_EQ(plat::Utf16ToUtf8(record.name), plat::Utf16ToUtf8(c.name));
        EXPECT_EQ(plat::Utf16ToUtf8(record.genera), plat::Utf16ToUtf8(c.genera));
    }
}

// An empty pinyin key is filled from the display title, as in "罗明" and "夜车" giving "luoming -
// yeche". The second record shows that a key already present is kept.
TEST(Classification, PinYinKeyOfTheDisplayTitleUnlessOneIsThere) {
    FakeFinderOwner owner;
    CDiskMediaScanner scanner(&owner, nullptr);
    tagLocalMedia record;
    record.path = u"D:\\m\\x.wma";
    record.author = u"罗明";
    record.title = u"夜车";
    scanner.ClassifyMedia(&record);
    EXPECT_EQ(record.namePinYin, u"luoming - yeche");
    tagLocalMedia keeps;
    keeps.path = u"D:\\m\\x.wma";
    keeps.namePinYin = u"given";
    scanner.ClassifyMedia(&keeps);
    EXPECT_EQ(keeps.namePinYin, u"given");
}

// Both helpers are static, so they are tested without a scanner.
TEST(Classification, NoiseWordsAndSimplification) {
    for (const char16_t* noise : {u"QQ音乐", u"WWW.x", u"Epie Records", u"The Author", u"铃声"}) {
        EXPECT_TRUE(CDiskMediaScanner::IsNoiseTag(noise)) << plat::Utf16ToUtf8(noise);
    }
    for (const char16_t* fine : {u"Epie", u"罗明", u"Orchestra"}) {
        EXPECT_FALSE(CDiskMediaScanner::IsNoiseTag(fine)) << plat::Utf16ToUtf8(fine);
    }
    // The expected result shows every listed ASCII punctuation mark removed, the inner space kept,
    // and traditional forms turned into simplified ones.
    WString text = u"`~!@#$%^&*()-=_+[]\\{}|;':\",./<>?張學友 輪";
    CDiskMediaScanner::SimplifyText(text);
    EXPECT_EQ(text, u"张学友 伦");
}

}  // namespace

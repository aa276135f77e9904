// The tags reader: fixtures read through our runtime agree with TagLib's
// own reading; the runtime's absence and faults leave empty fields; the
// cleaning and duration rules.
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdlib>
#include <memory>

#include "media_fixtures.h"
#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_files.h"
#include "mlsv/media/media_info.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "tag_text.h"

namespace {

using media_fixtures::Tags;
using plat::WString;

// Each test gets drive M mapped to a fresh folder and the normal runtime installed; TearDown lets
// go of the runtime and clears the fault variable, so a fault or removal made by one test does not
// carry into the next.
class TagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = media_fixtures::MapDrive('M');
        media_fixtures::InstallRuntime("WMVCORE.DLL");
    }
    void TearDown() override {
        // The runtime is freed before anything else, as in UseFaultRuntime, so whatever runtime
        // this test loaded is let go before the next one is installed.
        FreeWmvCore();
        unsetenv("WMVCORE_FAULT");
    }
    // Writes a fixture and returns its Windows-form path.
    WString Put(const std::string& name, const std::vector<uint8_t>& bytes, uint64_t size = 0) {
        media_fixtures::WriteFile(folder_ + "/" + name, bytes, size);
        // The file is written through the native folder but returned as the M: path, so the reader
        // goes through the mapped drive while TagLib reads the same bytes through Native().
        return plat::Utf8ToUtf16("M:\\" + name);
    }
    std::string Native(const std::string& name) { return folder_ + "/" + name; }
    // Order matters: free the loaded runtime, set the fault the fault build is to play, then
    // install that build under the system name.
    void UseFaultRuntime(const char* fault) {
        FreeWmvCore();
        setenv("WMVCORE_FAULT", fault, 1);
        media_fixtures::InstallRuntime("FaultWmvcore.dll");
    }

    std::string folder_;
};

// 3725 seconds is 1 h 2 min 5 s, which gives "1:02:05" in the Windows Media style and "1:2:05" in
// the RealMedia style.
const Tags kSong{u"Night Train", u"Luo Ming", u"Roads", 3725};

// The expected values come from TagLib reading the same file rather than from fixed strings, so
// the ASF file and the UTF-16 ID3v2 MP3 are held to one reference.
TEST_F(TagsTest, AsfAndMp3AgreeWithTagLibsOwnReading) {
    for (const auto& [name, bytes] :
         {std::pair{std::string("song.wma"), media_fixtures::MakeAsf(kSong)},
          std::pair{std::string("song.mp3"),
                    media_fixtures::MakeMp3({u"夜车", u"罗明", u"路", 125})}}) {
        SCOPED_TRACE(name);
        const WString path = Put(name, bytes);
        const CGetMediaInfo info(path);
        TagLib::FileRef reference(Native(name).c_str());
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(info.m_strAuthor, plat::Utf8ToUtf16(reference.tag()->artist().to8Bit(true)));
        EXPECT_EQ(info.m_strTitle, plat::Utf8ToUtf16(reference.tag()->title().to8Bit(true)));
        EXPECT_EQ(info.m_strAlbum, plat::Utf8ToUtf16(reference.tag()->album().to8Bit(true)));
        EXPECT_EQ(info.m_nSeconds, reference.audioProperties()->lengthInSeconds());
        // Guards against both sides agreeing only because both read nothing.
        EXPECT_FALSE(info.m_strAuthor.empty());
    }
    // Only the ASF file's duration text is checked here: 3725 seconds becomes "1:02:05".
    const CGetMediaInfo asf(Put("song.wma", media_fixtures::MakeAsf(kSong)));
    EXPECT_EQ(asf.m_strDuration, u"1:02:05");
}

// 8-bit tag text is read in the ANSI code page (936 here), as the files'
// own systems wrote it; UTF-8 from other taggers is recognised.
TEST_F(TagsTest, EightBitTagTextIsReadInTheAnsiCodePage) {
    // Each row pairs raw tag bytes with the text expected. Between them, the two UTF-8 rows show
    // that UTF-8 which also reads as 936 is not always taken as UTF-8. Bytes that fit neither
    // encoding give U+FFFD.
    const struct {
        const char* row;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"GB2312 in 936", "\xCD\xF5\xB7\xC6", u"王菲"},
        {"GBK-only in 936", "\xD6\xEC\xE9\x46\xBB\xF9", u"朱镕基"},
        {"CJK in UTF-8, also valid 936", "\xE7\x8E\x8B\xE8\x8F\xB2", u"王菲"},
        {"Hangul in UTF-8", "\xEC\x95\x88\xEB\x85\x95", u"안녕"},
        {"emoji in UTF-8", "Hi \xF0\x9F\x8E\xB5", u"Hi 🎵"},
        {"two-byte UTF-8 that reads as 936", "caf\xC3\xA9", u"caf茅"},
        {"neither", "Beyonc\xE9", u"Beyonc\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // ID3v2 (title, author) and ID3v1 (album) in one file.
        const WString path =
            Put("t.mp3", media_fixtures::MakeMp3EightBit({c.bytes, c.bytes, "", "", c.bytes}));
        const CGetMediaInfo info(path);
        EXPECT_EQ(info.m_strAuthor, c.text);
        EXPECT_EQ(info.m_strAlbum, c.text);
        const CGetMediaInfo v1(
            Put("v1.mp3", media_fixtures::MakeMp3EightBit({"", "", c.bytes, c.bytes, ""})));
        EXPECT_EQ(v1.m_strAuthor, c.text);
    }
    // The artist names the category.
    Put("wf.mp3",
        media_fixtures::MakeMp3EightBit({"\xC8\xDD\xD2\xD7", "\xCD\xF5\xB7\xC6", "", "", ""}));
    // The scanner is built with two nulls, and only ClassifyMedia is used on it.
    std::unique_ptr<tagLocalMedia> record(CreateLocalMediaItem(u"M:\\wf.mp3", u"C:\\data"));
    ASSERT_NE(record, nullptr);
    CDiskMediaScanner(nullptr, nullptr).ClassifyMedia(record.get());
    EXPECT_EQ(record->author, u"王菲");
    EXPECT_EQ(record->title, u"容易");
    // The category (genera) is taken from the artist, not from the title.
    EXPECT_EQ(record->genera, u"王菲");
}

TEST_F(TagsTest, FilesTheRuntimeCannotOpenLeaveEveryFieldEmpty) {
    // By content, not by name: zeros named .mp3, an ASF named .txt.
    const CGetMediaInfo zeros(Put("zeros.mp3", {}, 50000));
    EXPECT_TRUE(zeros.m_strAuthor.empty());
    EXPECT_EQ(zeros.m_nSeconds, -1);
    EXPECT_TRUE(zeros.m_strDuration.empty());
    // An ASF body under a .txt name is still read, so the reader goes by content.
    const CGetMediaInfo renamed(Put("tags.txt", media_fixtures::MakeAsf(kSong)));
    EXPECT_EQ(renamed.m_strAuthor, u"Luo Ming");
    // A path that was never written also leaves seconds at -1.
    const CGetMediaInfo missing(u"M:\\nothing.wma");
    EXPECT_EQ(missing.m_nSeconds, -1);
}

TEST_F(TagsTest, WithoutTheRuntimeInTheSystemFolderNothingIsRead) {
    FreeWmvCore();
    // An empty name removes the system copy; a null m_hModule shows that nothing was loaded from
    // anywhere else.
    media_fixtures::InstallRuntime("");
    // A copy beside the program is never taken.
    const CGetMediaInfo info(Put("song.wma", media_fixtures::MakeAsf(kSong)));
    EXPECT_TRUE(info.m_strAuthor.empty());
    EXPECT_EQ(info.m_nSeconds, -1);
    EXPECT_EQ(info.m_hModule, nullptr);
}

TEST_F(TagsTest, RuntimeFaults) {
    const WString path = Put("song.wma", media_fixtures::MakeAsf(kSong));
    {
        UseFaultRuntime("openex");  // the plain Open still reads
        const CGetMediaInfo info(path);
        EXPECT_EQ(info.m_strAuthor, u"Luo Ming");
        EXPECT_EQ(info.m_nSeconds, 3725);
    }
    {
        UseFaultRuntime("no-info3");  // the editor is closed before the reads
        const CGetMediaInfo info(path);
        EXPECT_TRUE(info.m_strAuthor.empty());
        EXPECT_TRUE(info.m_strTitle.empty());
        EXPECT_EQ(info.m_nSeconds, -1);
    }
    {
        // The fifth byte has no partner, and it is kept as a character of its own value rather
        // than dropped.
        UseFaultRuntime("odd-author");  // five bytes, no terminator
        const CGetMediaInfo info(path);
        EXPECT_EQ(info.m_strAuthor, WString(u"AB") + static_cast<char16_t>('C'));
    }
}

TEST_F(TagsTest, RealMediaIsMeasuredByItsHeaderAndOtherwiseTriedAsWindowsMedia) {
    // The header gives 3725000 ms, which is 3725 seconds. The RealMedia style does not pad the
    // minutes, and the header carries no author.
    const CGetMediaInfo real(Put("film.rm", media_fixtures::MakeRealMedia(3725000), 50000));
    EXPECT_EQ(real.m_nSeconds, 3725);
    EXPECT_EQ(real.m_strDuration, u"1:2:05");
    EXPECT_TRUE(real.m_strAuthor.empty());
    // A .RMVB name whose bytes are not RealMedia falls back to the ASF reading.
    const CGetMediaInfo asf(Put("x.RMVB", media_fixtures::MakeAsf(kSong)));
    EXPECT_EQ(asf.m_strAuthor, u"Luo Ming");
}

// Worked case: in "A(B)CD" the bracketed span and the one character after it go, leaving "AD". A
// dash pair is removed the same way, and underscores and the trailing dot are dropped.
TEST(TagText, Cleaning) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Song [tag]x", u"Song"},
        {u"A（B）C", u"AC"},
        {u"A(B)CD", u"AD"},
        {u"Song-abc-Live", u"Songive"},
        {u"_My_Song_.", u"MySong"},
        {u"Tail [x]", u"Tail"},  // the character after "]" is past the end
        {u"Tail-a-", u"Tail"},   // so is the one after the second dash
        {u"Open [ only", u"Open [ only"},
        {u"Hit www.example.com mix", u"Hit  mix"},
        {u"?Song-?", u"Song"},
    };
    for (const auto& [in, out] : cases) {
        std::u16string text = in;
        mlsv::media::CleanTagText(text);
        EXPECT_EQ(text, out) << plat::Utf16ToUtf8(in);
    }
    // Addresses are looked for in the first 259 characters only.
    std::u16string longText(300, u'a');
    longText += u"www.site.com";
    std::u16string cleaned = longText;
    mlsv::media::CleanTagText(cleaned);
    EXPECT_EQ(cleaned, longText);
}

TEST(TagText, Durations) {
    using mlsv::media::DurationStyle;
    const std::tuple<uint32_t, DurationStyle, std::u16string> cases[] = {
        {3725, DurationStyle::WindowsMedia, u"1:02:05"},
        {125, DurationStyle::WindowsMedia, u"2:05"},
        {86400, DurationStyle::WindowsMedia, u"0:00"},  // hours count within the day
        {3725, DurationStyle::RealMedia, u"1:2:05"},
        {59, DurationStyle::RealMedia, u"0:59"},
    };
    for (const auto& [seconds, style, text] : cases) {
        EXPECT_EQ(mlsv::media::FormatDuration(seconds, style), text) << seconds;
    }
}

}  // namespace

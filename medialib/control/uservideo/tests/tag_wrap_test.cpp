// Joining and wrapping the tags of the property dialogs, against a fake
// measurer: every character is 10 pixels wide and 12 high, "W" is 25 wide.
#include <gtest/gtest.h>

#include "mlc/uservideo/tag_wrap.h"
#include "platform/codepage.h"

namespace {

TextExtent Measure(std::u16string_view text) {
    int width = 0;
    for (char16_t c : text) {
        width += c == u'W' ? 25 : 10;
    }
    return {width, 12};
}

std::vector<std::string> Texts(const std::vector<WrappedLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        texts.push_back(plat::Utf16ToUtf8(line.text));
        EXPECT_EQ(line.height, 12);
    }
    return texts;
}

TEST(TagWrap, JoinTrimsAndDropsEmptyPieces) {
    EXPECT_EQ(JoinUploadTags(u"  news ; ;sport;"), u"news sport");
    EXPECT_EQ(JoinUploadTags(u""), u"");
    EXPECT_EQ(JoinUploadTags(u";;  ;"), u"");
    EXPECT_EQ(JoinUploadTags(u"a b;c"), u"a b c");
}

TEST(TagWrap, LinesByWidth) {
    const struct {
        const char16_t* text;
        int width;
        bool ok;
        std::vector<std::string> lines;
    } cases[] = {
        {u"news sport", 100, true, {"news sport"}},
        {u"news sport", 60, true, {"news s", "port"}},  // a word is split
        {u"abc", 10, true, {"a", "b", "c"}},
        {u"aWb", 20, false, {}},  // one character wider than the label
        {u"abc", 0, false, {}},
        {u"abc", -5, false, {}},
        // A surrogate pair (two units, 20 pixels) stays whole on one line.
        {u"ab\U0001F3B5c", 30, true, {"ab", "\U0001F3B5c"}},
        {u"\U0001F3B5", 10, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.text) + " at " + std::to_string(c.width));
        std::vector<WrappedLine> lines;
        EXPECT_EQ(WrapTextToWidth(c.text, c.width, Measure, &lines), c.ok);
        EXPECT_EQ(Texts(lines), c.lines);
    }
}

TEST(TagWrap, MeasurementsWithoutHeightFail) {
    std::vector<WrappedLine> lines;
    EXPECT_FALSE(WrapTextToWidth(
        u"abc", 100,
        [](std::u16string_view) {
            return TextExtent{5, 0};
        },
        &lines));
    EXPECT_TRUE(lines.empty());
}

TEST(TagWrap, TheCapsOnDropsAndLines) {
    // Every character 10 pixels wide, measured by length alone.
    const auto bySize = [](std::u16string_view text) {
        return TextExtent{static_cast<int>(text.size()) * 10, 12};
    };
    std::vector<WrappedLine> lines;
    // 1,001 lines are allowed, a 1,002nd is not.
    EXPECT_TRUE(WrapTextToWidth(std::u16string(1001, u'a'), 10, bySize, &lines));
    EXPECT_EQ(lines.size(), 1001u);
    EXPECT_FALSE(WrapTextToWidth(std::u16string(1002, u'a'), 10, bySize, &lines));
    EXPECT_TRUE(lines.empty());
    // 10,010 characters in a 100-pixel label: the first line drops 10,000
    // characters (allowed) and 1,001 lines follow; one character more needs
    // a 10,001st drop.
    EXPECT_TRUE(WrapTextToWidth(std::u16string(10010, u'a'), 100, bySize, &lines));
    EXPECT_EQ(lines.size(), 1001u);
    EXPECT_FALSE(WrapTextToWidth(std::u16string(10011, u'a'), 100, bySize, &lines));
}

}  // namespace

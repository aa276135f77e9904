// Cuts to a room in storage units keep every character whole.
#include "platform/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCut, Utf16NeverSplitsASurrogatePair) {
    // "名" + U+20BB7 (a pair) + "x" + U+1F3B5 (a pair): units 0, 1-2, 3, 4-5.
    const plat::WString text = u"名\U00020BB7x\U0001F3B5";
    const size_t expected[] = {0, 1, 1, 3, 4, 4, 6, 6};
    for (size_t room = 0; room < std::size(expected); ++room) {
        EXPECT_EQ(plat::Utf16CutLength(text, room), expected[room]) << room;
    }
    // A lone high surrogate at the cut is no pair: cut where asked.
    const plat::WString lone = plat::WString(u"ab") + char16_t(0xD800) + u"c";
    EXPECT_EQ(plat::Utf16CutLength(lone, 3), 3u);
}

TEST(TextCut, Utf8NeverSplitsASequence) {
    // "a" + "é" (2 bytes) + "名" (3) + U+1F3B5 (4): starts at 0, 1, 3, 6; 10 bytes.
    const std::string text = "a\xC3\xA9\xE5\x90\x8D\xF0\x9F\x8E\xB5";
    const size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (size_t room = 0; room < std::size(expected); ++room) {
        EXPECT_EQ(plat::Utf8CutLength(text, room), expected[room]) << room;
    }
    // Bytes that are not UTF-8 are cut where they stand.
    const struct {
        std::string bytes;
        size_t room;
        size_t cut;
    } invalid[] = {
        {"\x80\x80\x80\x80\x80", 4, 4},  // stray continuation bytes
        {"\xC3\xA9\x80x", 2, 2},         // a continuation after a whole sequence
        {"ab\xFFx", 2, 2},
    };
    for (const auto& c : invalid) {
        EXPECT_EQ(plat::Utf8CutLength(c.bytes, c.room), c.cut) << c.room;
    }
}

}  // namespace

// Long label texts are cut to 1020 characters, never inside a UTF-8 character.
#include <gtest/gtest.h>

#include <string>

#include "utf8_text.h"

namespace {

std::string Repeat(const std::string& piece, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

TEST(LabelTextTest, CutsAtCharacterBoundaries) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string han = "\xE6\xB1\x89";        // 3 bytes
    const std::string smile = "\xF0\x9F\x98\x80";  // 4 bytes
    const Case cases[] = {
        {"ascii", Repeat("a", 1500), Repeat("a", 1020)},
        {"three-byte characters", Repeat(han, 1500), Repeat(han, 1020)},
        // Byte 1020 falls inside the third character after the ASCII run.
        {"mixed", Repeat("a", 1018) + Repeat(smile, 3), Repeat("a", 1018) + Repeat(smile, 2)},
        // Stray continuation bytes and a cut-off lead byte count one each.
        {"invalid bytes", Repeat("\x80", 1019) + "\xE6\xB1", Repeat("\x80", 1019) + "\xE6"},
        {"short", "OK", "OK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(osd::Utf8Prefix(c.text, 1020), c.expected) << c.name;
    }
}

}  // namespace

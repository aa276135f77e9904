// Base32: the alphabet and lengths, skipped characters, the decoder staying
// inside the length it reports, and round trips.
#include "mls/hash/base32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes) {
    std::vector<char> out(Base32EncodedLength(static_cast<uint32_t>(bytes.size())), '#');
    Base32Encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<uint32_t>(bytes.size()), out.data());
    EXPECT_EQ(out.back(), '\0');  // the terminator is the last character of the length
    return out.data();
}

// Decodes into a buffer of Base32DecodedLength bytes followed by a guard.
std::string Decode(const std::string& text) {
    const uint32_t size = Base32DecodedLength(static_cast<uint32_t>(text.size()));
    std::vector<uint8_t> out(size + 1, 0xEE);
    Base32Decode(text.data(), static_cast<uint32_t>(text.size()), out.data());
    EXPECT_EQ(out[size], 0xEE) << "wrote past the reported length for " << text;
    return std::string(out.begin(), out.begin() + size);
}

TEST(Base32, EncodesRfc4648WithoutFill) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "MY"},
        {"fo", "MZXQ"},
        {"foo", "MZXW6"},
        {"foob", "MZXW6YQ"},
        {"fooba", "MZXW6YTB"},
        {"foobar", "MZXW6YTBOI"},
        {std::string(20, '\0'), std::string(32, 'A')},
        {std::string(16, '\xFF'), std::string(25, '7') + "4"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Encode(bytes), text) << text;
    }
    EXPECT_EQ(Encode("\x01\x02\x03").size(), 5u);  // three bytes, five characters
}

TEST(Base32, Lengths) {
    const std::pair<uint32_t, uint32_t> encoded[] = {{0, 1}, {1, 3},   {3, 6},
                                                     {5, 9}, {16, 27}, {20, 33}};
    for (const auto& [bytes, characters] : encoded) {
        EXPECT_EQ(Base32EncodedLength(bytes), characters) << bytes;
    }
    // 26 characters carry 130 bits: 16 whole bytes and 2 leftover bits.
    const std::pair<uint32_t, uint32_t> decoded[] = {{0, 0}, {1, 1}, {8, 5}, {26, 17}, {32, 20}};
    for (const auto& [characters, bytes] : decoded) {
        EXPECT_EQ(Base32DecodedLength(characters), bytes) << characters;
    }
}

TEST(Base32, DecodeSkipsOtherCharactersAnywhere) {
    const std::string plain = Decode("MZXW6YTBOI");
    EXPECT_EQ(plain.substr(0, 6), "foobar");
    for (const char* text : {"mzxw6ytboi", "0MZ1XW8 6Y9T=BOI", "MZXW6YTBOI======", "=MzXw6YtBoI"}) {
        EXPECT_EQ(Decode(text).substr(0, 6), "foobar") << text;
    }
    // The leftover bits land in the last byte, high bits first.
    EXPECT_EQ(Decode("MY"), std::string("f\0", 2));
    EXPECT_EQ(Decode("7"), std::string("\xF8", 1));
}

TEST(Base32, RoundTripsRandomBytes) {
    std::mt19937 random(4648);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        const std::string decoded = Decode(Encode(bytes));
        ASSERT_GE(decoded.size(), bytes.size());
        EXPECT_EQ(decoded.substr(0, bytes.size()), bytes);
        // Anything after the bytes is the zero fill of the last character.
        EXPECT_EQ(decoded.find_first_not_of('\0', bytes.size()), std::string::npos);
    }
}

}  // namespace

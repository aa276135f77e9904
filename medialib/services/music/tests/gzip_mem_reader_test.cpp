// The in-memory gzip reader against zlib's own gunzip, its header rules,
// damaged and cut input, several members, trailing bytes, plain input and
// the output bound.
#include "mlsv/music/gzip_mem_reader.h"

#include <gtest/gtest.h>

#include <random>

#include "gzip_bytes.h"

namespace {

// Holds everything one read reports, so each case checks the bytes and the flags together.
struct Unpacked {
    std::string bytes;
    bool error = false;
    bool transparent = false;
    bool overLimit = false;
};

// The default cap is far above any input here, so only the bound test reaches the limit.
Unpacked Unpack(const std::string& input, size_t maxOutput = SIZE_MAX / 2) {
    CGzipMemReader reader(input.data(), input.size(), maxOutput);
    reader.Read();
    // Each read is checked to end with a zero byte at GetLength, so its output can also be read as
    // a C string.
    EXPECT_EQ(reader.GetData()[reader.GetLength()], '\0') << "the output ends with a zero byte";
    return {std::string(reader.GetData(), reader.GetLength()), reader.HasError(),
            reader.IsTransparent(), reader.IsOverLimit()};
}

}  // namespace

TEST(GzipMemReader, MatchesZlibOnRandomData) {
    std::mt19937 random(38);
    // Sizes fall on both sides of 1024 and 4096, plus empty and large inputs, each as text-like
    // and as random bytes.
    for (const size_t size : {0, 1, 1023, 1024, 1025, 4095, 4096, 4097, 65536, 300000}) {
        for (const bool textLike : {true, false}) {
            const std::string data = RandomData(random, size, textLike);
            const std::string gz = GzipMember(data);
            SCOPED_TRACE(std::to_string(size) + (textLike ? " text" : " bytes"));
            const Unpacked out = Unpack(gz);
            EXPECT_EQ(out.bytes, ZlibGunzip(gz));
            EXPECT_EQ(out.bytes, data);
            EXPECT_FALSE(out.error);
        }
    }
}

TEST(GzipMemReader, HeaderFields) {
    const std::string data = "<Channels/>";
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
        bool error;
    };
    std::string reservedFlag = GzipMember(data);
    // Byte 3 is the flag byte and 0x20 a bit the gzip format reserves; byte 2 is the method, where
    // only 8 (deflate) is defined.
    reservedFlag[3] = '\x20';
    std::string otherMethod = GzipMember(data);
    otherMethod[2] = '\x07';
    const Case cases[] = {
        {"extra field", GzipMember(data, {0x04, "abc"}), data, false},
        {"name and comment", GzipMember(data, {0x18, "", "music.xml", "note"}), data, false},
        {"header check", GzipMember(data, {0x02}), data, false},
        {"all of them", GzipMember(data, {0x1E, std::string(300, 'e'), "n", "c"}), data, false},
        {"reserved flag", reservedFlag, "", true},
        {"method 7", otherMethod, "", true},
        {"cut in the fixed part", GzipMember(data).substr(0, 6), "", true},
        {"cut in the name", GzipMember(data, {0x08, "", "long-name"}).substr(0, 14), "", true},
        {"cut in the extra field", GzipMember(data, {0x04, "abcdef"}).substr(0, 14), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked out = Unpack(c.input);
        EXPECT_EQ(out.bytes, c.expected);
        EXPECT_EQ(out.error, c.error);
    }
}

TEST(GzipMemReader, MembersDamageAndTrailingBytes) {
    std::mt19937 random(7);
    const std::string a = RandomData(random, 20000, true);
    const std::string b = RandomData(random, 5000, false);
    std::string badCrc = GzipMember(a);
    // The CRC is the 4 bytes that start 8 from the end, before the length, so flipping this bit
    // damages only the check value.
    badCrc[badCrc.size() - 8] ^= 1;
    const std::string whole = GzipMember(a);
    struct Case {
        const char* what;
        std::string input;
        std::string expected;  // empty: only checked to be a prefix of `a`
        bool error;
    };
    const Case cases[] = {
        {"two members", GzipMember(a) + GzipMember(b, {0x08, "", "b"}), a + b, false},
        {"trailing garbage", GzipMember(a) + "garbage!", a + "garbage!", false},
        {"trailing zeros", GzipMember(a) + std::string(5, '\0'), a + std::string(5, '\0'), false},
        {"magic then a bad header", GzipMember(a) + "\x1f\x8b\x09", a, true},
        {"bad check value keeps the bytes", badCrc, a, true},
        {"cut in the trailer", whole.substr(0, whole.size() - 3), a, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Unpacked out = Unpack(c.input);
        EXPECT_EQ(out.bytes, c.expected);
        EXPECT_EQ(out.error, c.error);
    }
    // Cut inside the deflate stream: whatever came out is a prefix of the data.
    for (const size_t keep : {size_t{11}, size_t{100}, whole.size() / 2, whole.size() - 9}) {
        const Unpacked out = Unpack(whole.substr(0, keep));
        EXPECT_TRUE(out.error) << keep;
        // A zero from compare(0, n, out.bytes) means the output is a prefix of a.
        EXPECT_EQ(a.compare(0, out.bytes.size(), out.bytes), 0) << keep;
    }
}

TEST(GzipMemReader, PlainInputAndBound) {
    // Input without gzip magic is passed through and flagged transparent; a lone 0x1f is too short
    // for the magic and is passed through as well.
    const Unpacked plain = Unpack("<?xml version=\"1.0\"?><Channels/>");
    EXPECT_TRUE(plain.transparent);
    EXPECT_EQ(plain.bytes, "<?xml version=\"1.0\"?><Channels/>");
    EXPECT_EQ(Unpack("x").bytes, "x");
    EXPECT_EQ(Unpack("\x1f").bytes, "\x1f");
    EXPECT_EQ(Unpack("").bytes, "");
    // A null buffer with a non-zero length still reads as empty.
    CGzipMemReader none(nullptr, 10);
    none.Read();
    EXPECT_EQ(none.GetLength(), 0u);

    const std::string data(100000, 'z');
    // 100000 bytes under a 50000 cap: flagged over the limit, with no more than the cap kept.
    const Unpacked over = Unpack(GzipMember(data), 50000);
    EXPECT_TRUE(over.overLimit);
    EXPECT_LE(over.bytes.size(), 50000u);
    const Unpacked fits = Unpack(GzipMember(data), 100000 + 4096);
    EXPECT_FALSE(fits.overLimit);
    EXPECT_EQ(fits.bytes, data);
    // 70 plain bytes under a cap of 64 are also over the limit, so the bound covers transparent
    // input too.
    EXPECT_TRUE(Unpack(std::string(70, 'p'), 64).overLimit);
}

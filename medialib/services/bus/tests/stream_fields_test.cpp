// CDataStream's payload fields: reads that stop for good after a failure,
// texts found by their terminator, windows, and writes all or nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mls/io/data_stream.h"

namespace {

struct FieldRead {
    const char* name;
    int width;
    std::function<bool(CDataStream&)> yieldsNothing;  // 0 or empty
};

const std::vector<FieldRead>& FieldReads() {
    static const std::vector<FieldRead> reads = {
        {"ReadInt32", 4, [](CDataStream& s) { return s.ReadInt32() == 0; }},
        {"ReadInt64", 8, [](CDataStream& s) { return s.ReadInt64() == 0; }},
        {"ReadFloat", 4, [](CDataStream& s) { return s.ReadFloat() == 0.0f; }},
        {"ReadUInt16", 2, [](CDataStream& s) { return s.ReadUInt16() == 0; }},
        {"ReadUInt8", 1, [](CDataStream& s) { return s.ReadUInt8() == 0; }},
        {"ReadText", 2, [](CDataStream& s) { return s.ReadText().empty(); }},
        {"ReadAsciiText", 1, [](CDataStream& s) { return s.ReadAsciiText().empty(); }},
        {"ReadBytesInto", 3,
         [](CDataStream& s) {
             uint8_t out[3] = {7, 7, 7};
             return !s.ReadBytesInto(out, 3) && out[0] == 7;
         }},
        {"Skip", 3, [](CDataStream& s) { return !s.Skip(3); }},
    };
    return reads;
}

TEST(StreamFields, AfterAFailureEveryFieldReadYieldsNothingAndStays) {
    for (const FieldRead& read : FieldReads()) {
        // Plenty of bytes (zero units and zero bytes included) after a
        // read that fails.
        std::vector<uint8_t> buffer(32, 0x41);
        buffer[10] = buffer[11] = 0;
        CDataStream stream(buffer.data(), static_cast<int>(buffer.size()));
        stream.ReadInt32();
        CDataStream window = stream.TakeWindow(100);  // does not fit
        EXPECT_FALSE(stream.IsOk());
        EXPECT_FALSE(window.IsOk());
        EXPECT_EQ(window.GetRemaining(), 0);
        EXPECT_TRUE(read.yieldsNothing(stream)) << read.name;
        EXPECT_EQ(stream.GetRemaining(), 28) << read.name;
        // The media readers' reads still try.
        EXPECT_EQ(stream.ReadByte(), 0x41) << read.name;
    }
}

TEST(StreamFields, ReadsOneShortOfTheEndFail) {
    for (const FieldRead& read : FieldReads()) {
        std::vector<uint8_t> buffer(read.width - 1, 0x41);
        CDataStream stream(buffer.data(), static_cast<int>(buffer.size()));
        EXPECT_TRUE(read.yieldsNothing(stream)) << read.name;
        EXPECT_FALSE(stream.IsOk()) << read.name;
        EXPECT_EQ(stream.GetRemaining(), read.width - 1) << read.name;
    }
}

TEST(StreamFields, TextsEndAtTheirFirstZeroUnit) {
    const struct {
        std::vector<uint8_t> bytes;
        std::u16string text;  // what the read gives
        int remaining;        // after it
        bool ok;
    } cases[] = {
        {{0, 0}, u"", 0, true},
        {{'a', 0, 0x2d, 0x4e, 0, 0, 'z'}, u"a\u4e2d", 1, true},
        {{'a', 0, 'b', 0}, u"", 4, false},     // no zero unit
        {{'a', 0, 0}, u"", 3, false},          // half a unit is no terminator
        {{0, 'a', 0, 0}, u"\u6100", 0, true},  // a zero byte inside a unit
        {{}, u"", 0, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(stream.ReadText(), c.text);
        EXPECT_EQ(stream.GetRemaining(), c.remaining);
        EXPECT_EQ(stream.IsOk(), c.ok);
        // Read into a string that holds an earlier, longer text: nothing of
        // it is left, whether the read succeeds or fails.
        CDataStream again(bytes.data(), static_cast<int>(bytes.size()));
        std::u16string into = u"an earlier text, longer than any case";
        again.ReadText(&into);
        EXPECT_EQ(into, c.text);
        EXPECT_EQ(again.GetRemaining(), c.remaining);
        EXPECT_EQ(again.IsOk(), c.ok);
    }
    std::vector<uint8_t> ascii = {'h', 'i', 0, 'x'};
    CDataStream stream(ascii.data(), 4);
    EXPECT_EQ(stream.ReadAsciiText(), "hi");
    EXPECT_EQ(stream.ReadAsciiText(), "");
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetRemaining(), 1);
}

TEST(StreamFields, AWindowIsTakenWholeAndPassedAtOnce) {
    std::vector<uint8_t> buffer = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    CDataStream stream(buffer.data(), static_cast<int>(buffer.size()));
    CDataStream window = stream.TakeWindow(4);
    EXPECT_EQ(stream.GetRemaining(), 8);
    EXPECT_EQ(window.ReadInt32(), 1);
    EXPECT_EQ(window.ReadInt32(), 0);  // the window ends before the outer bytes
    EXPECT_FALSE(window.IsOk());
    EXPECT_TRUE(stream.IsOk());
    EXPECT_EQ(stream.ReadInt32(), 2);
    CDataStream negative = stream.TakeWindow(-1);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_FALSE(negative.IsOk());
    EXPECT_EQ(stream.GetRemaining(), 4);
}

TEST(StreamFields, WritesAreLittleEndianAndAllOrNothing) {
    std::vector<uint8_t> buffer(31, 0xEE);
    CDataStream stream(buffer.data(), 30);
    stream.WriteInt64(0x0102030405060708LL);
    stream.WriteFloat(1.0f);
    stream.WriteUInt16(0xA1B2);
    stream.WriteUInt8(0xC3);
    stream.WriteText(u"\u4e2d");
    stream.WriteAsciiText("ok");
    EXPECT_TRUE(stream.IsOk());
    const std::vector<uint8_t> expected = {8,    7,    6,    5,    4,    3,    2, 1, 0,   0,   0x80,
                                           0x3F, 0xB2, 0xA1, 0xC3, 0x2d, 0x4e, 0, 0, 'o', 'k', 0};
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 22), expected);
    stream.WriteText(u"abcd");  // 10 bytes into 8: nothing written
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetRemaining(), 8);
    EXPECT_EQ(buffer[22], 0xEE);
    stream.WriteInt32(5);  // writes do not look at the flag
    EXPECT_EQ(buffer[22], 5);
    EXPECT_EQ(buffer[30], 0xEE);
}

}  // namespace

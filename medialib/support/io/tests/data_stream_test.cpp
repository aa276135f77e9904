// CDataStream: every access stops at the end of the buffer, leaves the cursor
// and clears the ok flag for good; the byte-order helpers.
#include "mls/io/data_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One access of `width` bytes and the value it gives when it fails.
struct Access {
    const char* name;
    int width;
    std::function<bool(CDataStream&)>
        failsCleanly;  // true when the failed result is its fail value
};

const std::vector<Access>& Reads() {
    static const std::vector<Access> reads = {
        {"ReadByte", 1, [](CDataStream& s) { return s.ReadByte() == 0xFF; }},
        {"ReadWord", 2, [](CDataStream& s) { return s.ReadWord() == 0xFFFF; }},
        {"ReadDword", 4, [](CDataStream& s) { return s.ReadDword() == 0; }},
        {"ReadBytes(7)", 7, [](CDataStream& s) { return s.ReadBytes(7) == nullptr; }},
    };
    return reads;
}

const std::vector<Access>& Writes() {
    static const uint8_t kSource[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    static const std::vector<Access> writes = {
        {"WriteByte", 1, [](CDataStream& s) { return s.WriteByte(9), true; }},
        {"WriteWord", 2, [](CDataStream& s) { return s.WriteWord(0x0909), true; }},
        {"WriteDword", 4, [](CDataStream& s) { return s.WriteDword(0x09090909), true; }},
        {"WriteBytes(7)", 7, [](CDataStream& s) { return s.WriteBytes(kSource, 7), true; }},
    };
    return writes;
}

TEST(DataStream, ReadsStopOneShortOfTheEnd) {
    for (const Access& read : Reads()) {
        // Two bytes skipped, then one byte fewer than the read needs.
        std::vector<uint8_t> buffer(2 + read.width - 1, 0x42);
        CDataStream stream(buffer.data(), static_cast<int>(buffer.size()));
        stream.ReadWord();
        EXPECT_TRUE(read.failsCleanly(stream)) << read.name;
        EXPECT_FALSE(stream.IsOk()) << read.name;
        EXPECT_EQ(stream.GetRemaining(), read.width - 1) << read.name;  // cursor stayed
        if (read.width > 1) {
            EXPECT_EQ(stream.ReadByte(), 0x42) << read.name;  // a smaller read still works
            EXPECT_FALSE(stream.IsOk()) << read.name;         // and the flag stays cleared
        }
    }
}

TEST(DataStream, WritesFitExactlyThenFail) {
    for (const Access& write : Writes()) {
        std::vector<uint8_t> buffer(write.width + 1, 0);
        buffer.back() = 0xEE;  // guard
        CDataStream stream(buffer.data(), write.width);
        write.failsCleanly(stream);
        EXPECT_TRUE(stream.IsOk()) << write.name;
        EXPECT_EQ(stream.GetRemaining(), 0) << write.name;
        EXPECT_EQ(buffer[write.width - 1], 9) << write.name;
        stream.WriteByte(1);
        EXPECT_FALSE(stream.IsOk()) << write.name;
        EXPECT_EQ(buffer.back(), 0xEE) << write.name;
    }
}

TEST(DataStream, ValuesAreLittleEndianAndBytesPointIntoTheBuffer) {
    uint8_t buffer[11] = {};
    CDataStream writer(buffer, sizeof(buffer));
    writer.WriteByte(0x01);
    writer.WriteWord(0x0302);
    writer.WriteDword(0x07060504);
    writer.WriteBytes("abcd", 4);
    EXPECT_TRUE(writer.IsOk());
    const uint8_t expected[11] = {1, 2, 3, 4, 5, 6, 7, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof(buffer)), 0);

    CDataStream reader(buffer, sizeof(buffer));
    EXPECT_EQ(reader.ReadByte(), 0x01);
    EXPECT_EQ(reader.ReadWord(), 0x0302);
    EXPECT_EQ(reader.ReadDword(), 0x07060504u);
    EXPECT_EQ(reader.ReadBytes(4), buffer + 7);
    EXPECT_EQ(reader.ReadBytes(0), buffer + 11);  // nothing left, nothing asked
    EXPECT_TRUE(reader.IsOk());
}

TEST(DataStream, NegativeCountsEmptyStreamsAndRewind) {
    uint8_t buffer[4] = {5, 6, 7, 8};
    CDataStream stream(buffer, sizeof(buffer));
    EXPECT_EQ(stream.ReadBytes(-1), nullptr);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetRemaining(), 4);
    CDataStream writer(buffer, sizeof(buffer));
    writer.WriteBytes("x", -2);
    EXPECT_FALSE(writer.IsOk());
    EXPECT_EQ(buffer[0], 5);

    stream.ReadWord();
    stream.Rewind();
    EXPECT_EQ(stream.GetRemaining(), 4);
    EXPECT_EQ(buffer[0], 0);  // rewind writes a zero into the first byte
    EXPECT_FALSE(stream.IsOk());

    uint8_t guard = 0xEE;
    CDataStream empty(&guard, 0);
    empty.Rewind();
    EXPECT_EQ(guard, 0xEE);  // nothing belongs to an empty stream
    EXPECT_EQ(empty.ReadByte(), 0xFF);
    CDataStream negative(buffer, -5);
    EXPECT_EQ(negative.GetRemaining(), 0);
    CDataStream null(nullptr, 10);
    EXPECT_EQ(null.ReadDword(), 0u);
    EXPECT_FALSE(null.IsOk());
}

TEST(DataStream, ByteOrder) {
    EXPECT_EQ(SwapBytes32(0x11223344), 0x44332211u);
    EXPECT_EQ(SwapBytes16(0x11223344), 0x11224433u);  // upper half kept
    EXPECT_EQ(SwapBytes16(0xFFFF), 0xFFFFu);
}

}  // namespace

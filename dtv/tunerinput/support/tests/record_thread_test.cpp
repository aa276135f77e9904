// The recorder: blocks and their pool, the queue a producer fills, the file
// the writer leaves behind, and the bound on the queue while nothing writes.
#include "tunerinput/record_thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "thread_test_support.h"

namespace {

constexpr uint32_t kPacket = 188;
constexpr uint32_t kPacketsPerBlock = kRecordBlockBytes / kPacket;  // 2,500

using Bytes = std::vector<uint8_t>;

// Packet `number`: a sync byte, then its number over and over.
Bytes Packet(uint32_t number) {
    Bytes packet(kPacket, static_cast<uint8_t>(number * 13));
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(number >> 16);
    packet[2] = static_cast<uint8_t>(number >> 8);
    packet[3] = static_cast<uint8_t>(number);
    return packet;
}

std::string NativeRoot() {
    return std::getenv("VXT_ROOT");
}

Bytes ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(RecordBlockPool, AllocatesAStepOfBlocksAtATime) {
    CRecordBlockPool pool;
    EXPECT_EQ(pool.GetArrayCount(), 0u);
    std::vector<RecordBlock*> taken;
    for (int i = 0; i < 100; ++i) {
        taken.push_back(pool.Acquire());
    }
    EXPECT_EQ(pool.GetArrayCount(), 1u);
    taken.push_back(pool.Acquire());  // the 101st without a release
    EXPECT_EQ(pool.GetArrayCount(), 2u);

    // A block given back is the next one handed out.
    pool.Release(taken[5]);
    EXPECT_EQ(pool.Acquire(), taken[5]);
    EXPECT_EQ(pool.GetArrayCount(), 2u);
}

TEST(RecordThread, AFullBlockWaitsInTheQueue) {
    CRecordThread recorder;
    for (uint32_t i = 0; i < kPacketsPerBlock; ++i) {
        ASSERT_EQ(recorder.Write(Packet(i).data(), kPacket), kPacket);
    }
    EXPECT_EQ(recorder.GetQueueLength(), 0u);
    EXPECT_EQ(recorder.Write(Packet(0).data(), kPacket), kPacket);
    EXPECT_EQ(recorder.GetQueueLength(), 1u);

    const Bytes tooLong(kRecordBlockBytes + 1, 0x47);
    EXPECT_EQ(recorder.Write(tooLong.data(), static_cast<uint32_t>(tooLong.size())), 0u);
    const Bytes wholeBlock(kRecordBlockBytes, 0x47);
    EXPECT_EQ(recorder.Write(wholeBlock.data(), kRecordBlockBytes), kRecordBlockBytes);
}

TEST(RecordThread, TheFileHoldsEveryChunkInOrderAfterTheStop) {
    CRecordThread recorder;
    const std::string native = NativeRoot() + "/c/record.ts";
    recorder.SetPath(u"C:\\record.ts");
    // Two blocks queued before the writer starts, more while it runs, and a
    // last block only partly filled.
    Bytes expected;
    uint32_t number = 0;
    auto produce = [&](uint32_t packets) {
        for (uint32_t i = 0; i < packets; ++i, ++number) {
            const Bytes packet = Packet(number);
            ASSERT_EQ(recorder.Write(packet.data(), kPacket), kPacket);
            expected.insert(expected.end(), packet.begin(), packet.end());
        }
    };
    produce(2 * kPacketsPerBlock + 1);
    ASSERT_TRUE(recorder.StartRecord());
    EXPECT_TRUE(recorder.IsRecording());
    produce(3 * kPacketsPerBlock + 700);
    // The writer takes queued blocks while the producer goes on.
    ASSERT_TRUE(vxt_test::Eventually([&] { return recorder.GetQueueLength() == 0; }));
    EXPECT_EQ(recorder.GetRecordLength(), kRecordBlockBytes);  // its last write
    EXPECT_TRUE(recorder.StopRecord(10000));
    EXPECT_FALSE(recorder.IsRecording());

    EXPECT_EQ(ReadNative(native), expected);
    EXPECT_EQ(recorder.GetRecordLength(), expected.size());

    // Every block went back to the pool: another session needs no new ones.
    const size_t arrays = recorder.GetPool().GetArrayCount();
    ASSERT_TRUE(recorder.StartRecord());
    produce(20 * kPacketsPerBlock);
    EXPECT_TRUE(recorder.StopRecord(10000));
    EXPECT_EQ(recorder.GetPool().GetArrayCount(), arrays);
}

TEST(RecordThread, BlocksQueuedBeforeAStopAreWrittenAndReturned) {
    CRecordThread recorder;
    recorder.SetPath(u"C:\\queued.ts");
    const Bytes packet = Packet(1);
    // 99 queued blocks and the block being filled: the whole first step.
    for (uint32_t i = 0; i < 100 * kPacketsPerBlock; ++i) {
        ASSERT_EQ(recorder.Write(packet.data(), kPacket), kPacket);
    }
    ASSERT_EQ(recorder.GetQueueLength(), 99u);
    ASSERT_TRUE(recorder.StartRecord());
    EXPECT_TRUE(recorder.StopRecord(10000));
    EXPECT_EQ(recorder.GetRecordLength(), 100 * kRecordBlockBytes);

    // Had the stop kept them, the next block would need a second step.
    for (uint32_t i = 0; i < 100 * kPacketsPerBlock; ++i) {
        ASSERT_EQ(recorder.Write(packet.data(), kPacket), kPacket);
    }
    EXPECT_EQ(recorder.GetPool().GetArrayCount(), 1u);
}

TEST(RecordThread, WithoutAWriterTheQueueStopsAtOneStep) {
    CRecordThread recorder;
    recorder.SetPath(u"C:\\no such folder\\record.ts");
    ASSERT_TRUE(recorder.StartRecord());
    // The file cannot be made: the writer ends at once.
    ASSERT_TRUE(vxt_test::Eventually([&] { return !recorder.IsRecording(); }));

    const Bytes packet = Packet(2);
    // 100 queued blocks and a full block being filled.
    for (uint32_t i = 0; i < 101 * kPacketsPerBlock; ++i) {
        ASSERT_EQ(recorder.Write(packet.data(), kPacket), kPacket) << i;
    }
    EXPECT_EQ(recorder.Write(packet.data(), kPacket), 0u);
    EXPECT_EQ(recorder.GetQueueLength(), 100u);
    EXPECT_EQ(recorder.GetRecordLength(), 0u);
}

}  // namespace

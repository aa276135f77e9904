// PID filters: the ring's limits, the PID table, a read overtaken by a
// switch, a randomized run against a simple model, and a reconfiguration
// racing the device-read thread.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "dvb_filter.h"

namespace {

std::vector<uint8_t> Packet(uint16_t pid, uint8_t fill = 0) {
    std::vector<uint8_t> packet(188, fill);
    packet[0] = 0x47;
    packet[1] = static_cast<uint8_t>(pid >> 8);
    packet[2] = static_cast<uint8_t>(pid & 0xFF);
    return packet;
}

std::vector<uint8_t> Bytes(size_t count, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return bytes;
}

// A filter as the host makes one: configured, open and enabled.
struct ReadyFilter {
    explicit ReadyFilter(int type, int mode = 0) {
        filter.Configure(type, mode, 0, nullptr);
        filter.Open();
        filter.Enable();
    }
    CDVBFilterNormal filter;
};

TEST(Filter, RingsHoldOneByteLessThanTheirCapacity) {
    const struct {
        int type;
        int capacity;
    } cases[] = {{0, 376000}, {1, 376000}, {2, 7520000}, {3, 7520000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ReadyFilter ready(c.type);
        CDVBFilterNormal& filter = ready.filter;
        const std::vector<uint8_t> bytes = Bytes(static_cast<size_t>(c.capacity));
        EXPECT_EQ(filter.Write(bytes.data(), c.capacity), -1);  // does not fit: ring emptied
        EXPECT_EQ(filter.Stored(), 0);
        EXPECT_EQ(filter.Write(bytes.data(), c.capacity - 1), c.capacity - 1);
        EXPECT_EQ(filter.Write(bytes.data(), 1), -1);  // one more empties it again
        std::vector<uint8_t> out(16);
        EXPECT_EQ(filter.Read(out.data(), 16), 0);  // until new data arrives
        EXPECT_EQ(filter.Overflows(), 2u);
    }
}

TEST(Filter, ASmallRingTakes1999PacketsAndThe2000thEmptiesIt) {
    ReadyFilter ready(0);
    const std::vector<uint8_t> packet = Packet(0x100);
    for (int i = 0; i < 1999; ++i) {
        ASSERT_EQ(ready.filter.Write(packet.data(), 188), 188) << i;
    }
    EXPECT_EQ(ready.filter.Write(packet.data(), 188), -1);
    EXPECT_EQ(ready.filter.Stored(), 0);
}

TEST(Filter, ReadsReturnWhatIsStoredInOrderAcrossTheEnd) {
    ReadyFilter ready(0);
    CDVBFilterNormal& filter = ready.filter;
    const std::vector<uint8_t> first = Bytes(300000, 3);
    ASSERT_EQ(filter.Write(first.data(), 300000), 300000);
    std::vector<uint8_t> out(400000);
    ASSERT_EQ(filter.Read(out.data(), 300000), 300000);
    // This one wraps past the end of the storage.
    const std::vector<uint8_t> second = Bytes(200000, 9);
    ASSERT_EQ(filter.Write(second.data(), 200000), 200000);
    EXPECT_EQ(filter.Read(out.data(), 400000), 200000);  // only what is stored
    out.resize(200000);
    EXPECT_EQ(out, second);
}

TEST(Filter, DisabledModesAndNullBuffers) {
    CDVBFilterNormal filter;
    filter.Configure(0, 0, 0, nullptr);
    const std::vector<uint8_t> packet = Packet(0x100);
    uint8_t out[188];
    EXPECT_EQ(filter.Write(packet.data(), 188), -1);  // not enabled: nothing stored
    EXPECT_EQ(filter.Read(out, 188), -1);
    filter.Enable();
    EXPECT_EQ(filter.Read(out, 188), 0);
    EXPECT_EQ(filter.Write(packet.data(), 188), 188);
    EXPECT_EQ(filter.Read(nullptr, 188), 0);
    filter.Disable();
    EXPECT_EQ(filter.Flush(), 0);  // does nothing while disabled
    filter.Enable();
    EXPECT_EQ(filter.Read(out, 188), 188);

    // Mode 1 without an output and other modes drop what they get; only
    // mode 0 is read.
    for (int mode : {1, 5}) {
        filter.Configure(0, mode, 0, nullptr);
        EXPECT_EQ(filter.Write(packet.data(), 188), 0);
        EXPECT_EQ(filter.Read(out, 188), -1);
    }
}

TEST(Filter, PidTableRules) {
    CDVBFilterNormal filter;
    const uint16_t pid100 = 0x100;
    filter.Configure(0, 0, 1, &pid100);
    const std::vector<uint8_t> matching = Packet(0x100);
    EXPECT_EQ(matching[1], 0x01);
    EXPECT_TRUE(filter.MatchPacket(matching.data()));
    std::vector<uint8_t> noSync = matching;
    noSync[0] = 0x46;
    EXPECT_FALSE(filter.MatchPacket(noSync.data()));
    EXPECT_FALSE(filter.MatchPacket(nullptr));
    // The high three bits of byte 1 are not part of the PID.
    std::vector<uint8_t> flagged = matching;
    flagged[1] |= 0xE0;
    EXPECT_TRUE(filter.MatchPacket(flagged.data()));

    // A null list and PIDs of 8191 and above change nothing.
    filter.AddPids(3, nullptr);
    const uint16_t outside[] = {9000, 8191, 0x1FFF};
    filter.AddPids(3, outside);
    for (uint16_t pid : {uint16_t(0x1FFF), uint16_t(8191), uint16_t(0x101)}) {
        EXPECT_FALSE(filter.TestPid(pid)) << pid;
    }

    // Type 3 ignores the list and takes every PID below 8191; the null
    // packet stays out even then.
    const uint16_t only = 0x200;
    filter.Configure(3, 0, 1, &only);
    EXPECT_TRUE(filter.TestPid(0));
    EXPECT_TRUE(filter.TestPid(8190));
    EXPECT_FALSE(filter.MatchPacket(Packet(0x1FFF).data()));
    filter.PassAll();
    EXPECT_FALSE(filter.MatchPacket(Packet(0x1FFF).data()));
    filter.ClearPids();
    EXPECT_FALSE(filter.TestPid(0x200));
}

// The device-read thread takes the raw filter's switch count before it
// reads; a switch that comes before the store makes those bytes stale, and
// they are not stored after the emptied ring.
TEST(Filter, AReadThatASwitchOvertakesIsNotStored) {
    ReadyFilter raw(3);
    ReadyFilter pipe(2, 1);
    const uint16_t pid = 0x100;
    std::vector<uint8_t> packet = Packet(pid, 0x11);
    const uint64_t beforeSwitch = raw.filter.Switches();
    pipe.filter.SwitchPids(raw.filter, 1, &pid);
    EXPECT_EQ(raw.filter.WriteAccepted(packet.data(), 188, pipe.filter, beforeSwitch), 0);
    EXPECT_EQ(raw.filter.Stored(), 0);
    EXPECT_EQ(raw.filter.WriteAccepted(packet.data(), 188, pipe.filter, raw.filter.Switches()),
              188);
}

TEST(Filter, RandomWritesReadsAndFlushesMatchASimpleModel) {
    ReadyFilter ready(1);
    CDVBFilterNormal& filter = ready.filter;
    constexpr size_t kCapacity = 376000;
    std::deque<uint8_t> model;
    std::mt19937 random(20240611);
    uint8_t next = 0;
    std::vector<uint8_t> buffer(kCapacity + 10);
    for (int step = 0; step < 20000; ++step) {
        const uint32_t what = random() % 100;
        if (what < 50) {
            // Mostly small writes, sometimes one near the whole ring.
            const size_t length = random() % 10 == 0 ? random() % (kCapacity + 5) : random() % 5000;
            for (size_t i = 0; i < length; ++i) {
                buffer[i] = next++;
            }
            const int written = filter.Write(buffer.data(), static_cast<int>(length));
            if (model.size() + length <= kCapacity - 1) {
                ASSERT_EQ(written, static_cast<int>(length)) << step;
                model.insert(model.end(), buffer.begin(),
                             buffer.begin() + static_cast<long>(length));
            } else {
                ASSERT_EQ(written, -1) << step;
                model.clear();
            }
        } else if (what < 95) {
            const size_t length = random() % 8000;
            const int read = filter.Read(buffer.data(), static_cast<int>(length));
            const size_t expected = std::min(length, model.size());
            ASSERT_EQ(read, static_cast<int>(expected)) << step;
            for (size_t i = 0; i < expected; ++i) {
                ASSERT_EQ(buffer[i], model.front()) << step;
                model.pop_front();
            }
        } else {
            filter.Flush();
            model.clear();
        }
        ASSERT_EQ(filter.Stored(), static_cast<int>(model.size())) << step;
    }
}

// Configure empties the ring under the filter's lock: a writer that races a
// reconfiguration to a smaller ring never writes beyond it (AddressSanitizer
// would see it), and the ring never holds more than its capacity.
TEST(Filter, ReconfiguringWhileTheDeviceThreadWritesStaysInsideTheRing) {
    ReadyFilter ready(2);
    CDVBFilterNormal& filter = ready.filter;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::vector<uint8_t> chunk = Bytes(3760);
        while (!stop) {
            filter.Write(chunk.data(), 3760);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        const int type = round % 2 == 0 ? 0 : 2;
        filter.Configure(type, 0, 0, nullptr);
        filter.Enable();
        ASSERT_LT(filter.Stored(), type == 0 ? 376000 : 7520000);
    }
    stop = true;
    writer.join();
}

}  // namespace

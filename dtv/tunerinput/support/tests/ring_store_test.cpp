// The three ring stores (CShareBuffer, CShareBuffer64, CShareFile64) on a
// small capacity: filling, overflow, wrapping, reads, seeks, and a random
// run against an overwrite-oldest model; then the full-size transport-stream
// buffer and what only the siblings do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug_output.h"
#include "tunerinput/share_buffer.h"
#include "tunerinput/share_buffer64.h"
#include "tunerinput/share_file64.h"

namespace {

constexpr uint32_t kPacket = 188;
// Four packets (752 bytes) is small enough that a few packet-sized writes fill, overflow and wrap
// every store.
constexpr uint32_t kCapacity = 4 * kPacket;  // 752

using Bytes = std::vector<uint8_t>;

// Bytes numbered from `first`, so every byte of a run says where it came from.
Bytes Numbered(uint32_t count, uint32_t first = 0) {
    Bytes bytes(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each byte depends on its absolute index first+i, so bytes read back from the wrong
        // offset differ from the expected run: index 0 gives 0, index 1 gives 7.
        bytes[i] = static_cast<uint8_t>((first + i) * 7 + (first + i) / 251);
    }
    return bytes;
}

// Each ring gets a critical section of its own; without one, a ring takes no writes.
std::unique_ptr<plat::CriticalSection> NewLock() {
    return std::make_unique<plat::CriticalSection>();
}

// A memory ring over a block of its own.
template <typename Ring, auto kMakeBlock>
struct BlockRingStore {
    // The block is made in the initializer list, so it exists before the ring is given its raw
    // pointer in the body.
    explicit BlockRingStore(uint32_t capacity) : block(kMakeBlock(capacity)) {
        ring.SetLock(NewLock());
        ring.SetBlock(block.get());
    }
    // Declared before ring, the block is built first and destroyed last, so the ring never
    // outlives the memory it points at.
    decltype(kMakeBlock(0)) block;
    Ring ring;
};
using MemoryRing = BlockRingStore<CShareBuffer, &MakeShareBlock>;
using Memory64Ring = BlockRingStore<CShareBuffer64, &MakeShareBlock64>;

struct FileRing {
    // Every FileRing opens the same file; the result is kept in opened rather than asserted, and
    // tests that depend on the file check it.
    explicit FileRing(uint32_t capacity) {
        ring.SetLock(NewLock());
        ShareFileSettings settings;
        settings.capacity = capacity;
        settings.fileName = u"C:\\ring.kqz";
        opened = ring.Open(settings);
    }
    CShareFile64 ring;
    bool opened = false;
};

template <typename Store>
class RingStoreTest : public ::testing::Test {
public:
    // Google Test builds a new fixture for each test, so every case starts on a fresh, empty store
    // of kCapacity.
    Store store{kCapacity};
    auto& Ring() { return store.ring; }

    uint32_t Write(const Bytes& bytes) {
        return Ring().Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    Bytes Read(uint32_t count) {
        Bytes out(count);
        // The vector shrinks to the count Read returns, so an empty result means nothing was read.
        out.resize(Ring().Read(out.data(), count));
        return out;
    }
    RingState State() { return Ring().GetState(); }
};

using Stores = ::testing::Types<MemoryRing, Memory64Ring, FileRing>;
TYPED_TEST_SUITE(RingStoreTest, Stores);

// Expected states always use kCapacity; the fields are capacity, read position, write position,
// full and runOnce.
RingState Ring(uint64_t read, uint64_t write, bool full, bool runOnce) {
    return RingState{kCapacity, read, write, full, runOnce};
}

TYPED_TEST(RingStoreTest, WritingTheFreeSpaceFillsItAndOneReadEmptiesIt) {
    // From offset 0: the write ends at the capacity.
    const Bytes whole = Numbered(kCapacity);
    EXPECT_EQ(this->Write(whole), kCapacity);
    // From offset 0 the write position stops at 752 rather than becoming 0, and runOnce stays
    // unset.
    EXPECT_EQ(this->State(), Ring(0, kCapacity, true, false));
    EXPECT_EQ(this->Read(kCapacity), whole);
    EXPECT_EQ(this->State(), Ring(kCapacity, kCapacity, false, false));
    EXPECT_TRUE(this->Read(kCapacity).empty());

    // From the middle: the write wraps, and still fills exactly.
    this->Ring().Reset();
    this->Write(Numbered(kPacket, 9000));
    this->Read(kPacket);
    const Bytes again = Numbered(kCapacity, 5000);
    EXPECT_EQ(this->Write(again), kCapacity);
    // After 188 bytes are written and read, a 752-byte write wraps and ends at 188, where reading
    // starts; this fitting wrap sets runOnce.
    EXPECT_EQ(this->State(), Ring(kPacket, kPacket, true, true));
    EXPECT_EQ(this->Read(kCapacity), again);
}

TYPED_TEST(RingStoreTest, OverflowKeepsTheNewestBytesOldestFirst) {
    const Bytes packets = Numbered(5 * kPacket);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(this->Ring().Write(packets.data() + i * kPacket, kPacket), kPacket);
    }
    // The fifth packet replaced the first; the oldest survivor is the second.
    EXPECT_EQ(this->State(), Ring(kPacket, kPacket, true, false));
    EXPECT_EQ(this->Read(kCapacity), Bytes(packets.begin() + kPacket, packets.end()));

    // Longer than the whole ring: only its last capacity bytes, from 0.
    const Bytes longer = Numbered(kCapacity + 100, 777);
    // Write reports the full 852 bytes it was given, though only the last 752 are kept, starting
    // at offset 0.
    EXPECT_EQ(this->Write(longer), kCapacity + 100);
    EXPECT_EQ(this->State(), Ring(0, 0, true, false));
    EXPECT_EQ(this->Read(kCapacity + 100), Bytes(longer.begin() + 100, longer.end()));
}

TYPED_TEST(RingStoreTest, APositionAtTheCapacityContinuesAtZero) {
    this->Write(Numbered(3 * kPacket));
    this->Read(3 * kPacket);
    const Bytes last = Numbered(kPacket, 300);
    this->Write(last);
    // Positions equal to the capacity are kept as they are; only the next write starts again at 0.
    EXPECT_EQ(this->State(), Ring(3 * kPacket, kCapacity, false, false));
    EXPECT_EQ(this->Read(kPacket), last);

    const Bytes next = Numbered(kPacket, 600);
    this->Write(next);
    // The read position stays at 752 until the next read, which returns the one wrapped packet
    // even though two were asked for.
    EXPECT_EQ(this->State(), Ring(kCapacity, kPacket, false, true));
    EXPECT_EQ(this->Read(2 * kPacket), next);
}

TYPED_TEST(RingStoreTest, ReadsTakeWhatIsThereAndWrapInOneCall) {
    // Reading an empty ring returns nothing and leaves both positions at 0.
    EXPECT_TRUE(this->Read(kPacket).empty());
    EXPECT_EQ(this->State(), Ring(0, 0, false, false));

    this->Write(Numbered(3 * kPacket));
    this->Read(3 * kPacket);
    const Bytes spanning = Numbered(2 * kPacket, 40);  // one packet at the end, one at 0
    this->Write(spanning);
    EXPECT_EQ(this->Read(10 * kPacket), spanning);

    // A read asking for nothing leaves a full ring full.
    this->Write(Numbered(kCapacity));
    // Read(0) returns nothing and keeps the full flag, so the next read still gets all 752 bytes.
    EXPECT_TRUE(this->Read(0).empty());
    EXPECT_EQ(this->Read(kCapacity).size(), kCapacity);
}

TYPED_TEST(RingStoreTest, SeekByPercentage) {
    using Self = RingStoreTest<TypeParam>;
    struct Case {
        const char* what;
        std::function<void(Self*)> setUp;
        uint32_t percent;
        RingState expected;
    };
    auto writes = [](uint32_t packets) {
        return [packets](Self* t) { t->Write(Numbered(packets * kPacket)); };
    };
    auto wrapped = [](Self* t) {  // runOnce set, one packet unread
        t->Write(Numbered(3 * kPacket));
        t->Read(3 * kPacket);
        t->Write(Numbered(2 * kPacket));
        t->Read(kPacket);
    };
    // The expected read positions land on whole packets: three unwrapped packets span 564 bytes,
    // 50% is 282, giving 188; a wrapped ring spans all 752 from the write position 188, and 50%
    // adds 376, giving 564.
    const Case cases[] = {
        {"never wrapped, unread bytes: back to 0",
         [](Self* t) {
             t->Write(Numbered(3 * kPacket));
             t->Read(kPacket);
         },
         0, Ring(0, 3 * kPacket, false, false)},
        {"wrapped: the whole area from the write position", wrapped, 1,
         Ring(kPacket, kPacket, true, true)},
        {"empty: read again as full", writes(0), 2, Ring(0, 0, true, false)},
        {"read above write, never wrapped: to the write position, full",
         [](Self* t) {
             for (int i = 0; i < 5; ++i) {
                 t->Write(Numbered(kPacket));  // the fifth overflows without wrapping a fit
             }
             t->Read(kPacket);
         },
         0, Ring(kPacket, kPacket, true, false)},
        {"half of a ring never wrapped", writes(3), 50, Ring(kPacket, 3 * kPacket, false, false)},
        {"half of a wrapped ring, counted from the oldest byte", wrapped, 50,
         Ring(3 * kPacket, kPacket, false, true)},
        {"beyond 100 acts as 100", writes(3), 250, Ring(3 * kPacket, 3 * kPacket, false, false)},
    };
    for (const Case& c : cases) {
        // Reset between cases, so each setUp starts from an empty ring.
        this->Ring().Reset();
        c.setUp(this);
        EXPECT_TRUE(this->Ring().SeekPercent(c.percent));
        EXPECT_EQ(this->State(), c.expected) << c.what;
    }
    // After a rewind of a wrapped ring the whole area reads, oldest first.
    this->Ring().Reset();
    wrapped(this);
    this->Ring().SeekPercent(0);
    // The rewind sets the full flag, so a read gets the whole capacity, not just the one unread
    // packet.
    EXPECT_EQ(this->Read(kCapacity).size(), kCapacity);
}

TYPED_TEST(RingStoreTest, RandomRunMatchesAnOverwriteOldestModel) {
    // A fixed seed makes every run take the same steps, so a failing step number can be
    // reproduced.
    std::mt19937 random(2201);
    std::deque<uint8_t> model;
    uint32_t next = 0;
    // The file store syncs every write to the disk: fewer steps.
    const int steps = std::is_same_v<TypeParam, FileRing> ? 300 : 3000;
    for (int step = 0; step < steps; ++step) {
        if (random() % 2 == 0) {
            const uint32_t count =
                random() % 3 == 0 ? random() % (kCapacity * 3 / 2) : random() % 300;
            const Bytes bytes = Numbered(count, next);
            next += count;
            ASSERT_EQ(this->Write(bytes), count);
            model.insert(model.end(), bytes.begin(), bytes.end());
            // The model drops its oldest bytes beyond the capacity, which is the behaviour each
            // ring must match.
            while (model.size() > kCapacity) {
                model.pop_front();
            }
        } else {
            const uint32_t count = random() % (kCapacity + 50);
            const Bytes got = this->Read(count);
            // A read returns the oldest bytes, no more than the model holds.
            const size_t expected = std::min<size_t>(count, model.size());
            ASSERT_EQ(got, Bytes(model.begin(), model.begin() + expected)) << "step " << step;
            model.erase(model.begin(), model.begin() + expected);
        }
        // if constexpr keeps the Buffered call out of the FileRing instantiation, so only the two
        // memory stores are checked for it.
        if constexpr (!std::is_same_v<TypeParam, FileRing>) {
            ASSERT_EQ(this->Ring().Buffered(), model.size()) << "step " << step;
        }
    }
}

TEST(TransportStreamBuffer, FullSizeKeepsTheNewestPackets) {
    // 14,981,532 is exactly 79,689 packets, so kPackets below is 79,690.
    ASSERT_EQ(kTsBufferCapacity, 14'981'532u);
    MemoryRing store(kTsBufferCapacity);
    constexpr uint32_t kPackets = kTsBufferCapacity / kPacket + 1;  // one more than fits
    uint8_t packet[kPacket] = {0x47};
    for (uint32_t i = 0; i < kPackets; ++i) {
        // The packet number goes in bytes 1 to 4 in host order, after the 0x47 sync byte.
        std::memcpy(packet + 1, &i, sizeof i);
        ASSERT_EQ(store.ring.Write(packet, kPacket), kPacket);
    }
    // Packet 0 was overwritten, and the oldest survivor starts at offset 188.
    EXPECT_EQ(store.ring.GetState(), (RingState{kTsBufferCapacity, kPacket, kPacket, true, false}));
    // Read as the tuning library does, 20 packets at a time.
    std::vector<uint8_t> chunk(20 * kPacket);
    // Packet 0 was lost, so reading begins with packet 1.
    uint32_t expected = 1;
    while (const uint32_t got =
               store.ring.Read(chunk.data(), static_cast<uint32_t>(chunk.size()))) {
        for (uint32_t at = 0; at < got; at += kPacket, ++expected) {
            uint32_t number = 0;
            std::memcpy(&number, chunk.data() + at + 1, sizeof number);
            ASSERT_EQ(chunk[at], 0x47);
            ASSERT_EQ(number, expected);
        }
    }
    // expected ends one past the last packet read, 79,689, so every survivor was read in order.
    EXPECT_EQ(expected, kPackets);
}

TEST(TransportStreamBuffer, AReaderOnAnotherThreadSeesWholePacketsInOrder) {
    MemoryRing store(64 * kPacket);  // small, so the writer overtakes the reader
    constexpr uint32_t kPackets = 200'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        uint8_t packet[kPacket];
        for (uint32_t i = 1; i <= kPackets; ++i) {
            std::memset(packet, static_cast<int>(i & 0xFF), kPacket);
            std::memcpy(packet, &i, sizeof i);
            store.ring.Write(packet, kPacket);
        }
        done = true;
    });
    std::vector<uint8_t> chunk(20 * kPacket);
    uint32_t last = 0;
    uint32_t seen = 0;
    for (;;) {
        // done is loaded before the read, so the loop exits only on an empty read that began after
        // the writer had finished, and every packet still held has been drained.
        const bool finished = done.load();
        const uint32_t got = store.ring.Read(chunk.data(), static_cast<uint32_t>(chunk.size()));
        // Reads never split a packet: the count is always a whole number of packets.
        ASSERT_EQ(got % kPacket, 0u);
        for (uint32_t at = 0; at < got; at += kPacket, ++seen) {
            uint32_t number = 0;
            std::memcpy(&number, chunk.data() + at, sizeof number);
            // Packets the writer overtook are lost, but the survivors still come in rising order.
            ASSERT_GT(number, last);
            // The last byte must match the number in the first four, so no packet mixes bytes from
            // two writes.
            ASSERT_EQ(chunk[at + kPacket - 1], static_cast<uint8_t>(number & 0xFF));
            last = number;
        }
        if (got == 0 && finished) {
            break;
        }
    }
    writer.join();
    EXPECT_EQ(last, kPackets);  // the newest packet always survives
    EXPECT_GT(seen, 0u);
}

TEST(TransportStreamBuffer, NothingHappensWithoutALockOrABlock) {
    CShareBuffer noLock;
    ShareBlockPtr block = MakeShareBlock(kCapacity);
    noLock.SetBlock(block.get());
    const Bytes bytes = Numbered(kPacket);
    // Without a lock, Write takes nothing and SeekPercent reports failure.
    EXPECT_EQ(noLock.Write(bytes.data(), kPacket), 0u);
    EXPECT_FALSE(noLock.SeekPercent(0));

    CShareBuffer noBlock;
    noBlock.SetLock(NewLock());
    // Without a block, writes and reads move nothing and Buffered stays 0.
    EXPECT_EQ(noBlock.Write(bytes.data(), kPacket), 0u);
    uint8_t out[kPacket];
    EXPECT_EQ(noBlock.Read(out, kPacket), 0u);
    EXPECT_EQ(noBlock.Buffered(), 0u);
}

// What the debug-output channel receives while a test runs.
class DebugCapture {
public:
    DebugCapture() {
        // The sink is set for the capture's lifetime and cleared in the destructor, so only lines
        // from the enclosing scope are kept.
        plat::SetDebugOutputSink([this](std::string_view text) { lines_.emplace_back(text); });
    }
    ~DebugCapture() { plat::SetDebugOutputSink({}); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

TEST(SiblingStores, SeekReportsTheNewPosition) {
    constexpr uint32_t kBig = 2'000'000;
    const Bytes written = Numbered(1'000'000);
    Memory64Ring memory(kBig);
    FileRing file(kBig);
    ASSERT_TRUE(file.opened);
    const std::vector<std::pair<const char*, std::function<bool()>>> seeks = {
        {"memory",
         [&] {
             memory.ring.Write(written.data(), 1'000'000);
             // 50% of the 1,000,000 bytes written is 500,000, which comes down to 2,659 whole
             // packets, or 499,892.
             return memory.ring.SeekPercent(50) && memory.ring.GetState().readPos == 499'892;
         }},
        {"file",
         [&] {
             file.ring.Write(written.data(), 1'000'000);
             return file.ring.SeekPercent(50) && file.ring.GetState().readPos == 499'892;
         }},
    };
    for (const auto& [what, seek] : seeks) {
        // A new capture for each store means each seek must print exactly its own line.
        DebugCapture capture;
        EXPECT_TRUE(seek()) << what;
        ASSERT_EQ(capture.Lines().size(), 1u) << what;
        EXPECT_EQ(capture.Lines()[0],
                  "m_bRunOnce = 0, pos = 50,总大小=2000000,写入位置=1000000,读取位置=499892\n")
            << what;
    }
}

TEST(SiblingStores, APacketSizedFileRingHoldsOnlyTheLastWrite) {
    FileRing file(kPacket);
    ASSERT_TRUE(file.opened);
    const Bytes packets = Numbered(3 * kPacket);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(file.ring.Write(packets.data() + i * kPacket, kPacket), kPacket);
    }
    const RingState state = file.ring.GetState();
    // In a one-packet file ring each write overflows the last, leaving read and write positions
    // together and the ring full.
    EXPECT_EQ(state.readPos, state.writePos);
    EXPECT_TRUE(state.full);
    Bytes out(kPacket);
    ASSERT_EQ(file.ring.Read(out.data(), kPacket), kPacket);
    EXPECT_EQ(out, Bytes(packets.begin() + 2 * kPacket, packets.end()));
}

TEST(SiblingStores, AFileRingWithoutItsFileTakesNothing) {
    DebugCapture capture;
    CShareFile64 ring;
    ring.SetLock(NewLock());
    ShareFileSettings settings;
    settings.fileName = u"C:\\no such folder\\time.kqz";
    EXPECT_FALSE(ring.Open(settings));
    // A failed Open prints exactly one line on the debug channel.
    ASSERT_EQ(capture.Lines(), std::vector<std::string>{"CShareFile64 CreateFile fail!\r\n"});

    const RingState before = ring.GetState();
    // With no capacity set, the default is 19,251,200 bytes, or 102,400 packets.
    EXPECT_EQ(before.capacity, 19'251'200u);
    const Bytes bytes = Numbered(kPacket);
    EXPECT_EQ(ring.Write(bytes.data(), kPacket), 0u);
    uint8_t out[kPacket];
    EXPECT_EQ(ring.Read(out, kPacket), 0u);
    // Neither Write nor Read touches the positions while the file is missing.
    EXPECT_EQ(ring.GetState(), before);
}

TEST(SiblingStores, TheDefaultFileRingLivesOnDriveC) {
    CShareFile64 ring;
    ring.SetLock(NewLock());
    // Default settings open time.kqz on drive C, which maps to the c folder under VXT_ROOT.
    ASSERT_TRUE(ring.Open(ShareFileSettings{}));
    const Bytes bytes = Numbered(kPacket);
    ring.Write(bytes.data(), kPacket);
    const std::string native = std::string(std::getenv("VXT_ROOT")) + "/c/time.kqz";
    FILE* file = std::fopen(native.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Bytes onDisk(kPacket);
    EXPECT_EQ(std::fread(onDisk.data(), 1, kPacket, file), kPacket);
    std::fclose(file);
    // The first write lands at offset 0 of the file.
    EXPECT_EQ(onDisk, bytes);
}

}  // namespace

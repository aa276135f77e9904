// The sink filter's re-cut of samples into whole packets.
#include <gtest/gtest.h>

#include "dtv_testing/ts_generator.h"
#include "ts_sink_filter.h"

namespace {

// `count` packets whose second byte is their index.
std::vector<uint8_t> Packets(int count) {
    // Every byte is 0x11 except the sync byte at each packet start and the index in byte 1. The
    // index fits one byte, so only the first 256 are distinct.
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 188, 0x11);
    for (int i = 0; i < count; ++i) {
        bytes[static_cast<size_t>(i) * 188] = 0x47;
        bytes[static_cast<size_t>(i) * 188 + 1] = static_cast<uint8_t>(i);
    }
    return bytes;
}

// The filter writes into a buffer over its own 100-packet block (18,800 bytes). block is declared
// before buffer, so it already exists when the constructor attaches it.
struct SinkRig {
    plat::CriticalSection lock;
    CTsSinkFilter filter{&lock};
    ShareBlockPtr block = MakeShareBlock(188 * 100);
    CShareBuffer buffer;
    SinkRig() {
        buffer.SetLock(std::make_unique<plat::CriticalSection>());
        buffer.SetBlock(block.get());
        filter.InputPin().SetBuffer(&buffer);
    }
    void Feed(std::vector<uint8_t> sample) {
        plat::bda::BufferSample s(sample.data(), static_cast<int32_t>(sample.size()));
        // Every sample must be accepted with S_OK, including garbage, damaged and empty ones.
        EXPECT_EQ(filter.InputPin().Receive(&s), plat::S_OK);
    }
    // The indices (second bytes) of the packets written.
    std::vector<int> Written() {
        std::vector<int> indices;
        uint8_t packet[188];
        // Reads 188 bytes at a time until a short read. Each packet must start with the sync byte,
        // and its index is recorded.
        while (buffer.Read(packet, 188) == 188) {
            EXPECT_EQ(packet[0], 0x47);
            indices.push_back(packet[1]);
        }
        return indices;
    }
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to)};
}

TEST(SinkFilter, SamplesAreCutIntoWholePackets) {
    const auto packets = Packets(4);
    auto garbage5 = std::vector<uint8_t>{1, 2, 3, 4, 5};
    auto garbageThenOne = garbage5;
    garbageThenOne.insert(garbageThenOne.end(), packets.begin(), packets.begin() + 188);
    auto damaged = Packets(3);
    damaged[188] = 0x48;

    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> samples;
        std::vector<int> written;
    } cases[] = {
        {"two packets in 376 bytes", {Slice(packets, 0, 376)}, {0, 1}},
        {"a packet and 12 bytes, then 176",
         {Slice(packets, 0, 200), Slice(packets, 200, 376)},
         {0, 1}},
        {"12 bytes only keep waiting", {Slice(packets, 0, 200)}, {0}},
        {"garbage before a packet", {garbageThenOne}, {0}},
        {"a damaged sync byte drops just that packet", {damaged}, {0, 2}},
        {"one byte at a time", {}, {0, 1, 2, 3}},
        {"an empty sample", {std::vector<uint8_t>{}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SinkRig rig;
        // Without StartReceiving the pin drops samples, as the next test shows.
        rig.filter.InputPin().StartReceiving();
        // This case has no samples in its table. It feeds the four packets one byte per sample.
        if (std::string(c.what) == "one byte at a time") {
            for (uint8_t byte : packets) {
                rig.Feed({byte});
            }
        }
        for (const auto& sample : c.samples) {
            rig.Feed(sample);
        }
        EXPECT_EQ(rig.Written(), c.written);
    }
}

TEST(SinkFilter, SamplesBeforeTheStartAreDroppedAndTheTypeIsOffered) {
    SinkRig rig;
    // Samples fed before StartReceiving are dropped, not kept for later.
    rig.Feed(Packets(2));
    EXPECT_TRUE(rig.Written().empty());
    rig.filter.InputPin().StartReceiving();
    rig.Feed(Packets(2));
    EXPECT_EQ(rig.Written(), (std::vector<int>{0, 1}));

    plat::bda::MediaType type;
    auto& pin = rig.filter.InputPin();
    // The pin offers exactly one media type: the transport subtype with 188-byte samples. Index 1
    // has no more items and a negative index is invalid. CheckMediaType accepts even an empty
    // type.
    EXPECT_EQ(pin.GetMediaType(0, &type), plat::S_OK);
    EXPECT_EQ(type.subType, plat::bda::MEDIASUBTYPE_BDA_MPEG2_TRANSPORT);
    EXPECT_EQ(type.sampleSize, 188u);
    EXPECT_EQ(pin.GetMediaType(1, &type), plat::bda::VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(pin.GetMediaType(-1, &type), plat::E_INVALIDARG);
    EXPECT_EQ(pin.CheckMediaType(plat::bda::MediaType{}), plat::S_OK);
    EXPECT_EQ(pin.Name(), "Input");
    EXPECT_EQ(rig.filter.GetPinCount(), 1);
    EXPECT_EQ(rig.filter.GetPin(1), nullptr);
}

TEST(SinkFilter, AnyCutOfAGeneratedStreamGivesItsPackets) {
    dtv_testing::TsStreamOptions options;
    options.packets = 600;
    options.garbagePerMille = 0;
    const auto stream = dtv_testing::GenerateTs(options);
    SinkRig rig;
    // The block is replaced with one that holds the whole stream plus one packet, so nothing is
    // lost before the single read at the end.
    rig.block = MakeShareBlock(static_cast<uint32_t>(stream.size() + 188));
    rig.buffer.SetBlock(rig.block.get());
    rig.filter.InputPin().StartReceiving();
    // Piece sizes run 1, 8, 57, 400, 801, 608, and so on, from step*7 % 1000 + 1. They stay
    // between 1 and 1000, so cuts land at many positions inside packets.
    for (size_t at = 0, step = 1; at < stream.size(); at += step, step = step * 7 % 1000 + 1) {
        rig.Feed(Slice(stream, at, std::min(stream.size(), at + step)));
    }
    std::vector<uint8_t> written(stream.size());
    written.resize(rig.buffer.Read(written.data(), static_cast<uint32_t>(written.size())));
    // With no garbage in the stream, the written bytes must equal the input byte for byte.
    EXPECT_EQ(written, stream);
}

}  // namespace

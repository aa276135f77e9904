// The generator and the reference selector the tuner chain's tests compare
// against: a receiver finds exactly the packets the generator made, PSI and
// continuity are sound, and the options travel as text.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dtv/ts_packet.h"
#include "dtv_testing/ts_generator.h"

namespace {

using dtv_testing::TsStreamOptions;

// Turns on every irregularity at once; the tests below rely on the 50 leading garbage bytes and
// the 120-byte cut tail.
TsStreamOptions Rough() {
    TsStreamOptions options;
    options.seed = 99;
    options.packets = 3000;
    options.leadingGarbage = 50;
    options.garbagePerMille = 20;
    options.scrambledPerMille = 100;
    options.nullPerMille = 50;
    options.partialTail = 120;
    return options;
}

TEST(TsGenerator, AReceiverFindsExactlyTheGeneratedPackets) {
    const TsStreamOptions options = Rough();
    const auto stream = dtv_testing::GenerateTs(options);
    EXPECT_EQ(dtv_testing::GenerateTs(options), stream);  // the same every time
    const auto packets = dtv_testing::FindPackets(stream);
    // The 120-byte tail is shorter than a packet, so FindPackets stops before it; garbage never
    // holds 0x47, so the first packet sits at offset 50.
    ASSERT_EQ(packets.size(), static_cast<size_t>(options.packets));  // not the cut one
    EXPECT_EQ(packets.front(), 50u);
    // Greater than 3000 * 188 + 50 + 120 only if at least one garbage burst went in between
    // packets.
    EXPECT_GT(stream.size(), packets.size() * 188 + 50 + 120);  // garbage in between

    // The last continuity counter seen for each PID; the next packet on that PID must carry that
    // value plus one, modulo 16.
    std::map<uint16_t, int> counters;
    int scrambled = 0;
    int nulls = 0;
    for (size_t offset : packets) {
        const uint8_t* packet = stream.data() + offset;
        const uint16_t pid = dtv::TsPid(packet);
        if (pid == dtv::kTsNullPid) {
            ++nulls;
            continue;
        }
        const int counter = packet[3] & 0x0F;
        if (counters.count(pid) != 0) {
            EXPECT_EQ(counter, (counters[pid] + 1) % 16) << "PID " << pid;
        }
        counters[pid] = counter;
        if (dtv::TsIsScrambled(packet)) {
            ++scrambled;
            // Scrambling happens only in payload packets, whose PIDs are PMT + 1..3, so their low
            // nibble is never 0.
            EXPECT_GE(pid, 0x100);  // never PAT or PMT
            EXPECT_NE(pid & 0x0F, 0);
        }
    }
    EXPECT_GT(scrambled, 0);
    EXPECT_GT(nulls, 0);
    // PID 0 must have appeared, and so must every service's video, audio, PMT and data PIDs.
    EXPECT_EQ(counters.count(0), 1u);
    for (int i = 0; i < options.services; ++i) {
        const auto service = dtv_testing::ServiceLayout(i);
        for (uint16_t pid : service.SwitchPids()) {
            EXPECT_EQ(counters.count(pid), 1u) << pid;
        }
    }
}

TEST(TsGenerator, ThePatListsEveryServiceWithASoundCrc) {
    const auto stream = dtv_testing::GenerateTs(Rough());
    const auto packets = dtv_testing::FindPackets(stream);
    // Index 0 of the cycle is the PAT, so the first packet found is it; its section starts after
    // the 4-byte header and the pointer field.
    const uint8_t* pat = stream.data() + packets.front();
    ASSERT_EQ(dtv::TsPid(pat), 0);
    const uint8_t* section = pat + 5;
    // Section length plus the 3 header bytes before it gives the size of the whole section.
    const size_t length = static_cast<size_t>((section[1] & 0x0F) << 8 | section[2]) + 3;
    // The CRC over a whole section, its own CRC included, is 0.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(section[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
        }
    }
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(section[3] << 8 | section[4], 2);  // transport stream id
    for (int i = 0; i < 4; ++i) {
        // Program entries start at section byte 8 and take 4 bytes each.
        const uint8_t* program = section + 8 + 4 * i;
        EXPECT_EQ(program[0] << 8 | program[1], dtv_testing::ServiceLayout(i).serviceId);
        EXPECT_EQ((program[2] & 0x1F) << 8 | program[3], dtv_testing::ServiceLayout(i).pmtPid);
    }
}

TEST(TsGenerator, TheSelectorTakesListedPidsAndForThePipeOnlyClearOnes) {
    const auto stream = dtv_testing::GenerateTs(Rough());
    const auto service = dtv_testing::ServiceLayout(2);
    // Only the video PID can match; the null PID and 9000 should select nothing.
    const std::vector<uint16_t> pids = {service.videoPid, 0x1FFF, 9000};
    const auto all = dtv_testing::SelectPackets(stream, pids, false);
    const auto clear = dtv_testing::SelectPackets(stream, pids, true);
    ASSERT_EQ(all.size() % 188, 0u);
    // Strictly greater only if at least one of service 2's video packets was scrambled.
    EXPECT_GT(all.size(), clear.size());
    for (size_t at = 0; at < clear.size(); at += 188) {
        EXPECT_EQ(dtv::TsPid(&clear[at]), service.videoPid);
        EXPECT_FALSE(dtv::TsIsScrambled(&clear[at]));
    }
}

TEST(TsGenerator, OptionsTravelAsText) {
    const TsStreamOptions options = Rough();
    // The round trip is compared through ToText, since the options struct has no equality
    // operator.
    const auto back = TsStreamOptions::FromText(options.ToText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToText(), options.ToText());
    // An unknown key, a negative number and a word without '=' are each rejected.
    EXPECT_FALSE(TsStreamOptions::FromText("seed=1 colour=2"));
    EXPECT_FALSE(TsStreamOptions::FromText("packets=-4"));
    EXPECT_FALSE(TsStreamOptions::FromText("seed"));
}

}  // namespace

// Test equipment: a transport-stream generator and the reference selector
// that says what a PID filter and the pipe must carry. Never installed.
//
// The generator makes a multiplex of services, each with a PMT, a video
// stream that carries the PCR, an audio and a data stream; PAT and PMTs
// come round regularly; payload packets carry continuity counters. On
// request it adds null packets, scrambled packets, garbage bytes (never
// 0x47) before the first packet and between packets, and a packet cut short
// at the very end. The same options always give the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dtv_testing {

// The PIDs of service `index` (0, 1, ...): service id 0x0101 + index, PMT
// 0x100 + 0x10 * index, video, audio and data right after it.
struct TsServiceLayout {
    uint16_t serviceId = 0;
    uint16_t pmtPid = 0;
    uint16_t videoPid = 0;
    uint16_t audioPid = 0;
    uint16_t dataPid = 0;
    // The four PIDs a switch to this service names.
    std::array<uint16_t, 4> SwitchPids() const { return {videoPid, audioPid, pmtPid, dataPid}; }
};
TsServiceLayout ServiceLayout(int index);

struct TsStreamOptions {
    uint32_t seed = 1;
    int services = 4;     // 1 to 40 (one PAT packet lists them all)
    int packets = 10000;  // whole packets, null packets included
    uint16_t transportStreamId = 2;
    int leadingGarbage = 0;     // garbage bytes before the first packet
    int garbagePerMille = 0;    // chance before each packet of 1-200 garbage bytes
    int scrambledPerMille = 0;  // chance for each audio, video or data packet
    int nullPerMille = 0;       // chance for each packet to be a null packet
    int partialTail = 0;        // bytes (1-187) of a packet cut short at the end

    // "seed=7 services=4 packets=6000 ..."; FromText takes the same words in
    // any order, and nothing for an unknown word or a bad number.
    std::string ToText() const;
    static std::optional<TsStreamOptions> FromText(std::string_view text);
};

std::vector<uint8_t> GenerateTs(const TsStreamOptions& options);

// Offsets of the packets a receiver finds that steps byte by byte to the
// next 0x47 and takes 188 bytes from there.
std::vector<size_t> FindPackets(std::span<const uint8_t> stream);

// The packets of FindPackets whose PID is listed (PIDs of 8191 and above
// are never taken, so the null packet never is), and with `clearOnly` only
// those not scrambled, back to back in stream order: what a client filter
// (clearOnly false) or the pipe (clearOnly true) must carry.
std::vector<uint8_t> SelectPackets(std::span<const uint8_t> stream, std::span<const uint16_t> pids,
                                   bool clearOnly);

}  // namespace dtv_testing

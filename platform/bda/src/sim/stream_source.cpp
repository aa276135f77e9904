/*
 * Loads a transport-stream file into memory and works out the rate it plays at.
 * RateFromClockReferences walks the bytes in 188-byte packets, resynchronising one byte at a time,
 * and divides the bytes between two clock references of one PID by the time between them.
 * LoadStreamSource falls back to 1,000,000 bytes per second when that gives nothing. WithRate
 * copies a source at another rate; the copy keeps the same shared file pointer.
 */
#include "stream_source.h"

#include <optional>

#include "platform/files.h"

namespace plat::bda::sim::detail {
namespace {

constexpr size_t kPacket = 188;
constexpr double kClockHz = 27'000'000.0;
constexpr double kFallbackRate = 1'000'000.0;

// The packet's PCR in 27 MHz ticks, when it carries one.
std::optional<uint64_t> PacketPcr(const uint8_t* p) {
    // By the MPEG-2 transport format, byte 3 flags an adaptation field and byte 4 is its length.
    // That length must reach 7 to hold the flags byte and the 6-byte PCR, and byte 5 flags the
    // PCR.
    const bool hasAdaptation = (p[3] & 0x20) != 0;
    if (!hasAdaptation || p[4] < 7 || (p[5] & 0x10) == 0) {
        return std::nullopt;
    }
    const uint64_t base = (uint64_t{p[6]} << 25) | (uint64_t{p[7]} << 17) | (uint64_t{p[8]} << 9) |
                          (uint64_t{p[9]} << 1) | (p[10] >> 7);
    const uint64_t extension = ((p[10] & 1u) << 8) | p[11];
    // The 33-bit base counts 90 kHz ticks and the 9-bit extension the 27 MHz remainder, hence base
    // * 300 + extension.
    return base * 300 + extension;
}

}  // namespace

double RateFromClockReferences(std::span<const uint8_t> stream) {
    int pcrPid = -1;
    size_t firstOffset = 0;
    uint64_t firstPcr = 0;
    size_t lastOffset = 0;
    uint64_t lastPcr = 0;
    for (size_t at = 0; at + kPacket <= stream.size();) {
        const uint8_t* p = stream.data() + at;
        // Not on a sync byte, so the scan slides one byte and looks again for a packet start.
        if (p[0] != 0x47) {
            ++at;
            continue;
        }
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        if (auto pcr = PacketPcr(p); pcr && (pcrPid < 0 || pid == pcrPid)) {
            if (pcrPid < 0) {
                pcrPid = pid;
                firstOffset = at;
                firstPcr = *pcr;
            } else if (*pcr > firstPcr) {
                lastOffset = at;
                lastPcr = *pcr;
            }
        }
        at += kPacket;
    }
    if (lastPcr <= firstPcr || lastOffset <= firstOffset) {
        return 0;
    }
    // Example: references 1,880,000 bytes and 27,000,000 ticks (one second) apart give 1,880,000
    // bytes per second.
    return static_cast<double>(lastOffset - firstOffset) * kClockHz /
           static_cast<double>(lastPcr - firstPcr);
}

std::shared_ptr<StreamSource> LoadStreamSource(const std::string& path, int64_t rate) {
    auto content = plat::fs::ReadFile(path);
    if (!content || content->empty()) {
        return nullptr;
    }
    auto source = std::make_shared<StreamSource>();
    source->file = std::make_shared<const std::vector<uint8_t>>(content->begin(), content->end());
    source->pcrRate = RateFromClockReferences(*source->file);
    if (source->pcrRate <= 0) {
        source->pcrRate = kFallbackRate;
    }
    return WithRate(source, rate);
}

std::shared_ptr<StreamSource> WithRate(const std::shared_ptr<StreamSource>& source, int64_t rate) {
    auto copy = std::make_shared<StreamSource>(*source);
    // A positive rate is used as given and 0 takes the clock-reference rate. A negative one gives
    // 0, which the tuner plays without pacing.
    copy->rate = rate > 0 ? static_cast<double>(rate) : rate == 0 ? source->pcrRate : 0;
    return copy;
}

}  // namespace plat::bda::sim::detail

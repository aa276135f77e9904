/*
 * Builds repeatable MPEG-2 transport streams for tests, plus the reference receiver and selector
 * their results are checked against. GenerateTs writes any leading garbage, then calls
 * Multiplex::Packet with indices 0, 1, 2 and so on, adding garbage bursts between packets; a
 * second Random with its own seed decides those bursts. Multiplex appends straight into the
 * caller's vector and keeps state across calls: continuity counters per PID, a count of packets
 * per video PID for PCR placement, and a running PCR. FindPackets models a receiver that syncs on
 * 0x47, and SelectPackets filters what it finds by PID and scrambling.
 */
#include "dtv_testing/ts_generator.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

#include "dtv/ts_packet.h"

namespace dtv_testing {
namespace {

using dtv::kTsPacketSize;

// xorshift32: small, fast and the same everywhere.
class Random {
public:
    // A zero xorshift state would stay zero forever, so a fixed nonzero state replaces seed 0.
    explicit Random(uint32_t seed) : m_state(seed == 0 ? 0x9E3779B9u : seed) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Next() % 1000 falls in 0..999, so chance 20 is true for 20 of the 1000 values; a chance of 0
    // or less draws no number at all, which shifts every later draw.
    bool PerMille(int chance) { return chance > 0 && static_cast<int>(Next() % 1000) < chance; }
    uint8_t Byte() { return static_cast<uint8_t>(Next() >> 24); }

private:
    uint32_t m_state;
};

// The MPEG-2 section CRC (polynomial 0x04C11DB7, no reflection).
uint32_t SectionCrc(const uint8_t* data, size_t size) {
    // There is no final inversion, so running it over a section that already carries its own CRC
    // yields 0, which is what the PAT test checks.
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
        }
    }
    return crc;
}

// Holds references to the options and the output vector, so both must outlive it.
class Multiplex {
public:
    Multiplex(const TsStreamOptions& options, std::vector<uint8_t>& out)
        : m_options(options), m_random(options.seed), m_out(out) {}

    void Garbage(int count) {
        for (int i = 0; i < count; ++i) {
            uint8_t byte = m_random.Byte();
            // Swapping the sync byte for 0x48 keeps garbage from ever being taken as a packet
            // start by FindPackets.
            m_out.push_back(byte == dtv::kTsSyncByte ? 0x48 : byte);
        }
    }

    // The packet at position `index` of the multiplex.
    void Packet(int index) {
        // Every 100 packets repeat a cycle: position 0 is the PAT, 1..services are the PMTs, and
        // the rest are null or payload packets; with 4 services, index 203 gives cycle 3, the PMT
        // of service 2. The 40 cap keeps the PAT inside one packet: 8 + 40 * 4 + 4 = 172 bytes,
        // which fits in the 183 after the pointer field.
        const int services = std::clamp(m_options.services, 1, 40);
        const int cycle = index % 100;
        if (cycle == 0) {
            Section(0, Pat());
        } else if (cycle <= services) {
            const TsServiceLayout service = ServiceLayout(cycle - 1);
            Section(service.pmtPid, Pmt(service));
        } else if (m_random.PerMille(m_options.nullPerMille)) {
            Null();
        } else {
            const TsServiceLayout service =
                ServiceLayout(static_cast<int>(m_random.Next() % services));
            // Kinds 0-6 pick video, 7-8 audio and 9 data, so about 70/20/10 percent.
            const uint32_t kind = m_random.Next() % 10;
            const uint16_t pid =
                kind < 7 ? service.videoPid : (kind < 9 ? service.audioPid : service.dataPid);
            // Only video packets advance m_videoCount, because && short-circuits; the PCR goes on
            // the 1st, 21st, 41st, and so on, video packet of each service.
            Payload(pid, pid == service.videoPid && m_videoCount[pid]++ % 20 == 0);
        }
    }

private:
    uint8_t* Start(uint16_t pid, bool unitStart, uint8_t scrambling, uint8_t adaptation) {
        const size_t at = m_out.size();
        // Unused bytes after a section stay 0xFF stuffing. The resize can reallocate, so a
        // returned pointer is only good until the next Start.
        m_out.resize(at + kTsPacketSize, 0xFF);
        uint8_t* p = m_out.data() + at;
        p[0] = dtv::kTsSyncByte;
        p[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
        p[2] = static_cast<uint8_t>(pid & 0xFF);
        // The map's byte wraps at 256, but only its low four bits are written, so the counter runs
        // 0..15 and back to 0 for each PID.
        const uint8_t counter = m_counters[pid]++ & 0x0F;
        p[3] = static_cast<uint8_t>(scrambling << 6 | adaptation << 4 | counter);
        return p;
    }

    void Section(uint16_t pid, const std::vector<uint8_t>& section) {
        // Adaptation field control 1 means payload only; the section starts right after a zero
        // pointer field at byte 4.
        uint8_t* p = Start(pid, true, 0, 1);
        p[4] = 0;  // pointer field
        std::memcpy(p + 5, section.data(), section.size());
    }

    static void Finish(std::vector<uint8_t>& section) {
        // With 4 services the PAT is 8 + 16 = 24 bytes before this step, so the length is 24 - 3 +
        // 4 = 25. The 0xB0 sets the top bits of byte 1, and the upper length bits fill its low
        // nibble.
        const size_t length = section.size() - 3 + 4;  // after the length field, with the CRC
        section[1] = static_cast<uint8_t>(0xB0 | (length >> 8));
        section[2] = static_cast<uint8_t>(length & 0xFF);
        // The CRC is computed after the length is written, so it covers the final header.
        const uint32_t crc = SectionCrc(section.data(), section.size());
        for (int shift = 24; shift >= 0; shift -= 8) {
            section.push_back(static_cast<uint8_t>(crc >> shift));
        }
    }

    std::vector<uint8_t> Pat() const {
        const uint16_t tsid = m_options.transportStreamId;
        std::vector<uint8_t> s = {
            0x00, 0, 0, static_cast<uint8_t>(tsid >> 8), static_cast<uint8_t>(tsid), 0xC1, 0, 0};
        for (int i = 0; i < std::clamp(m_options.services, 1, 40); ++i) {
            const TsServiceLayout service = ServiceLayout(i);
            s.insert(s.end(), {static_cast<uint8_t>(service.serviceId >> 8),
                               static_cast<uint8_t>(service.serviceId),
                               static_cast<uint8_t>(0xE0 | service.pmtPid >> 8),
                               static_cast<uint8_t>(service.pmtPid)});
        }
        Finish(s);
        return s;
    }

    static std::vector<uint8_t> Pmt(const TsServiceLayout& service) {
        std::vector<uint8_t> s = {0x02,
                                  0,
                                  0,
                                  static_cast<uint8_t>(service.serviceId >> 8),
                                  static_cast<uint8_t>(service.serviceId),
                                  0xC1,
                                  0,
                                  0,
                                  static_cast<uint8_t>(0xE0 | service.videoPid >> 8),
                                  static_cast<uint8_t>(service.videoPid),
                                  0xF0,
                                  0};
        const std::pair<uint8_t, uint16_t> streams[] = {
            {0x02, service.videoPid}, {0x04, service.audioPid}, {0x06, service.dataPid}};
        for (const auto& [type, pid] : streams) {
            s.insert(s.end(), {type, static_cast<uint8_t>(0xE0 | pid >> 8),
                               static_cast<uint8_t>(pid), 0xF0, 0});
        }
        Finish(s);
        return s;
    }

    void Null() {
        uint8_t* p = Start(dtv::kTsNullPid, false, 0, 1);
        std::memset(p + 4, 0xFF, kTsPacketSize - 4);
    }

    void Payload(uint16_t pid, bool pcr) {
        const uint8_t scrambling =
            m_random.PerMille(m_options.scrambledPerMille) ? (m_random.Next() % 2 ? 3 : 2) : 0;
        // About one packet in 16 sets payload_unit_start.
        uint8_t* p = Start(pid, m_random.Next() % 16 == 0, scrambling, pcr ? 3 : 1);
        size_t at = 4;
        if (pcr) {
            // The 33-bit PCR base goes into bytes 6-10: its top 32 bits fill bytes 6-9 and its
            // lowest bit is bit 7 of byte 10. The extension is 0, and the base grows by 3600 for
            // each PCR packet of any service.
            const uint64_t base = m_pcr;
            m_pcr += 3600;
            // The 7 bytes are the flags byte plus 6 PCR bytes, so the payload starts at byte 12.
            p[4] = 7;     // adaptation field length
            p[5] = 0x10;  // PCR flag
            p[6] = static_cast<uint8_t>(base >> 25);
            p[7] = static_cast<uint8_t>(base >> 17);
            p[8] = static_cast<uint8_t>(base >> 9);
            p[9] = static_cast<uint8_t>(base >> 1);
            p[10] = static_cast<uint8_t>((base & 1) << 7 | 0x7E);
            p[11] = 0;
            at = 12;
        }
        // Random payload may hold 0x47, but FindPackets jumps a whole packet after each sync and
        // never looks inside.
        for (; at < kTsPacketSize; ++at) {
            p[at] = m_random.Byte();
        }
    }

    const TsStreamOptions& m_options;
    Random m_random;
    std::vector<uint8_t>& m_out;
    std::map<uint16_t, uint8_t> m_counters;
    std::map<uint16_t, uint32_t> m_videoCount;
    uint64_t m_pcr = 0;
};

}  // namespace

// Index 2, for example, gives service 0x0103, PMT 0x120, video 0x121, audio 0x122 and data 0x123.
TsServiceLayout ServiceLayout(int index) {
    const auto pmt = static_cast<uint16_t>(0x100 + 0x10 * index);
    return {static_cast<uint16_t>(0x0101 + index), pmt, static_cast<uint16_t>(pmt + 1),
            static_cast<uint16_t>(pmt + 2), static_cast<uint16_t>(pmt + 3)};
}

std::string TsStreamOptions::ToText() const {
    std::ostringstream text;
    // The keys must match those FromText reads, so ToText output parses back to the same values.
    text << "seed=" << seed << " services=" << services << " packets=" << packets
         << " tsid=" << transportStreamId << " lead=" << leadingGarbage
         << " garbage=" << garbagePerMille << " scrambled=" << scrambledPerMille
         << " null=" << nullPerMille << " tail=" << partialTail;
    return text.str();
}

// Empty text gives the defaults. Each value must be a whole number from 0 to 0xFFFFFFFF, and is
// then clamped per key; tsid keeps only its low 16 bits, so tsid=65538 gives 2. Per-mille values
// are not clamped, and anything of 1000 or more always fires.
std::optional<TsStreamOptions> TsStreamOptions::FromText(std::string_view text) {
    TsStreamOptions options;
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos) {
            return std::nullopt;
        }
        const std::string key = word.substr(0, equals);
        long long value = 0;
        const char* first = word.data() + equals + 1;
        const char* last = word.data() + word.size();
        const auto [end, error] = std::from_chars(first, last, value);
        // A minus sign parses, so "packets=-4" is turned away here by value < 0; trailing
        // characters leave end before last.
        if (error != std::errc() || end != last || value < 0 || value > 0xFFFFFFFFll) {
            return std::nullopt;
        }
        if (key == "seed") {
            options.seed = static_cast<uint32_t>(value);
        } else if (key == "services") {
            options.services = static_cast<int>(std::clamp(value, 1ll, 40ll));
        } else if (key == "packets") {
            options.packets = static_cast<int>(std::min(value, 100000000ll));
        } else if (key == "tsid") {
            options.transportStreamId = static_cast<uint16_t>(value);
        } else if (key == "lead") {
            options.leadingGarbage = static_cast<int>(std::min(value, 1000000ll));
        } else if (key == "garbage") {
            options.garbagePerMille = static_cast<int>(value);
        } else if (key == "scrambled") {
            options.scrambledPerMille = static_cast<int>(value);
        } else if (key == "null") {
            options.nullPerMille = static_cast<int>(value);
        } else if (key == "tail") {
            options.partialTail = static_cast<int>(std::min(value, 187ll));
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::vector<uint8_t> GenerateTs(const TsStreamOptions& options) {
    std::vector<uint8_t> out;
    // This only reserves capacity: two spare bytes per packet, the leading garbage, and one packet
    // for the tail.
    out.reserve(static_cast<size_t>(options.packets) * (kTsPacketSize + 2) +
                static_cast<size_t>(options.leadingGarbage) + kTsPacketSize);
    Multiplex multiplex(options, out);
    // Bursts draw from their own sequence, so garbage choices use no numbers from the multiplex's
    // generator.
    Random bursts(options.seed ^ 0xA5A5A5A5u);
    multiplex.Garbage(options.leadingGarbage);
    for (int i = 0; i < options.packets; ++i) {
        if (bursts.PerMille(options.garbagePerMille)) {
            multiplex.Garbage(1 + static_cast<int>(bursts.Next() % 200));
        }
        multiplex.Packet(i);
    }
    if (options.partialTail > 0) {
        const size_t at = out.size();
        // A whole packet for the next index is built, then cut to partialTail bytes, so it never
        // counts as a packet.
        multiplex.Packet(options.packets);
        out.resize(at + static_cast<size_t>(options.partialTail));
    }
    return out;
}

std::vector<size_t> FindPackets(std::span<const uint8_t> stream) {
    std::vector<size_t> offsets;
    size_t pos = 0;
    // The loop stops once fewer than 188 bytes remain, so a cut tail is never reported.
    while (pos + kTsPacketSize <= stream.size()) {
        if (stream[pos] != dtv::kTsSyncByte) {
            ++pos;
            continue;
        }
        offsets.push_back(pos);
        pos += kTsPacketSize;
    }
    return offsets;
}

std::vector<uint8_t> SelectPackets(std::span<const uint8_t> stream, std::span<const uint16_t> pids,
                                   bool clearOnly) {
    std::vector<uint8_t> selected;
    for (const size_t offset : FindPackets(stream)) {
        const uint8_t* packet = stream.data() + offset;
        const uint16_t pid = dtv::TsPid(packet);
        bool listed = false;
        for (const uint16_t wanted : pids) {
            // A PID counts only if some listed entry equals it and is below kTsPidTableSize;
            // repeated entries change nothing.
            listed = listed || (wanted == pid && wanted < dtv::kTsPidTableSize);
        }
        if (listed && !(clearOnly && dtv::TsIsScrambled(packet))) {
            selected.insert(selected.end(), packet, packet + kTsPacketSize);
        }
    }
    return selected;
}

}  // namespace dtv_testing

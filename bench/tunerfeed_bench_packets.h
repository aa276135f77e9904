// What the tuner plug-in's benchmarks write: about 1 MiB of 188-byte
// packets, used over and over.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kBenchPacket = 188;
inline constexpr size_t kBenchTotal = size_t{kBenchPacket} * 557'000;  // about 100 MB

inline const std::vector<uint8_t>& BenchPackets() {
    static const std::vector<uint8_t> source = [] {
        std::vector<uint8_t> bytes(kBenchPacket * 5'577);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = i % kBenchPacket == 0 ? 0x47 : static_cast<uint8_t>(i * 31);
        }
        return bytes;
    }();
    return source;
}

// The offset after `at` in the source, back to 0 at its end.
inline size_t NextPacket(size_t at) {
    return at + kBenchPacket == BenchPackets().size() ? 0 : at + kBenchPacket;
}

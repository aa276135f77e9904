// A transport-stream file a simulated frequency plays: its bytes, held in
// memory, and the rate it plays at.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plat::bda::sim::detail {

struct StreamSource {
    // Shared by every frequency that plays the same file.
    std::shared_ptr<const std::vector<uint8_t>> file;
    // Bytes per second; 0 plays as fast as the reader takes it.
    double rate = 0;
    // The file's rate from its clock references (or the fallback).
    double pcrRate = 0;

    const std::vector<uint8_t>& Bytes() const { return *file; }
};

// The stream's rate from its clock references: the bytes between the first
// and the last reference of the first PID that carries them, over the time
// between them. 0 when the stream has fewer than two usable references.
double RateFromClockReferences(std::span<const uint8_t> stream);

// Loads a file; null when it cannot be read or is empty. `rate`: bytes per
// second, 0 from the clock references, -1 unthrottled. A file without usable
// references plays at 1 MB/s.
std::shared_ptr<StreamSource> LoadStreamSource(const std::string& path, int64_t rate);
// The same file at another rate (as LoadStreamSource takes it).
std::shared_ptr<StreamSource> WithRate(const std::shared_ptr<StreamSource>& source, int64_t rate);

}  // namespace plat::bda::sim::detail

// Host threads calling the tuning library's exports at random, as a host
// with many threads may: each thread picks an export and its arguments with
// a generator of its own (filter calls on any index, switches among the
// services of the generated multiplex and to a frequency that plays
// nothing, settuner, the pauses, the queries, init); threads 0 and 1 also
// reset. A watchdog ends the process with exit code 3, naming the call, when
// one runs longer than the bound.
#pragma once

#include <cstdint>
#include <string>

#include "host_exports.h"

namespace dtv_host {

struct StressOptions {
    int threads = 8;
    uint32_t durationMs = 3000;
    uint32_t boundMs = 30000;  // the longest a single call may take
    uint32_t seed = 1;
};

struct StressResult {
    uint64_t calls = 0;
    uint32_t slowestMs = 0;
    std::string slowestCall;  // the export that took longest
};

StressResult Stress(const Exports& exports, const StressOptions& options);

}  // namespace dtv_host

// Test equipment: a fake tuner input plug-in built from the plug-in contract.
// Its input module lists and opens made-up tuners, records every call but
// the data reads, and serves a transport stream (usually the generator's)
// through its data reader: in pieces of chosen sizes, at a chosen rate,
// once the test opens its gate, once or again and again.
//
// One configuration and one stream per process, as one tuner has one
// stream: a module made after a reset continues where the last one was.
// The plug-in libraries (fake_plugin.cpp) read the configuration from a
// file beside them; tests and measurements in one process set it here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dtv/kqz_contract.h"

namespace fake_tunerfeed {

struct FakeFeedConfig {
    // Tuner names as the module lists them (blanks kept).
    std::vector<std::u16string> names = {u"Fake DVB-C Tuner"};
    int32_t deviceType = 1;
    bool openSucceeds = true;
    bool caDelivered = true;
    // GetModuleList leaves the list empty.
    bool emptyModuleList = false;
    // What the data reader serves once a tuner is open.
    std::vector<uint8_t> stream;
    // The most each read returns, taken in turn (empty: what is asked).
    std::vector<int> readSizes;
    // Nothing is served before Start().
    bool gated = false;
    // Served again and again.
    bool loop = false;
    // 0: as fast as asked; else bytes per second from the first read on,
    // with a buffer of 14,981,532 bytes whose oldest bytes are lost when
    // the reader falls behind (counted in Overflows()) and which the
    // module's ClearSoftBuff empties.
    uint64_t bytesPerSecond = 0;
    // Receives one line per recorded call.
    std::function<void(const std::string&)> log;
    // Called inside SetDVBTuner, after it is recorded (a test may hold the
    // tune there).
    std::function<void()> onTune;
};

// Takes a configuration; the stream starts from its beginning.
void SetConfig(std::shared_ptr<FakeFeedConfig> config);

// The plug-in's export over the configuration set.
int32_t GetDllDescriptor(CKqzDllDecriptor** descriptor);

// Control of the stream.
void Start();
uint64_t Served();       // bytes served so far
int64_t StreamLength();  // -1 when looping
uint64_t Overflows();    // bytes lost in the paced buffer
// Changes the pace (bytes per second; 0: as fast as asked) from now on.
void SetRate(uint64_t bytesPerSecond);
// The tuner goes away (every module reports it removed and serves nothing)
// or comes back.
void SetUnplugged(bool unplugged);

}  // namespace fake_tunerfeed

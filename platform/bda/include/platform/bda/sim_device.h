// The simulated broadcast devices: tuners that play transport-stream files
// at their real bit rate, receiver components, a transport-information
// filter and a conditional-access device, with faults on request. Test
// equipment and demo equipment: it is the backend the layer installs when no
// other is, and it is configured by the file VXT_BDA_SIM names (read when a
// process first uses the layer) or by Configure.
//
// Configuration, one "key = value" a line, fields of a value split by "|",
// "#" starts a comment:
//   tuner = NAME | dvbc|dvbt|dvbs | RECEIVERS   a tuner needing 0..7 receiver
//                                               components before its stream
//   receiver_components = N      receiver-component devices present (6)
//   tif = yes|no                 a transport-information filter (yes)
//   ca = yes|no                  the CA device "Pelkren DVBC CA Device
//                                Control" (yes)
//   stream = KHZ | PATH [| RATE] the file a frequency plays, looped; RATE is
//                                bytes per second, "pcr" (from the file's
//                                clock references, the default) or
//                                "unthrottled"
//   samples = fixed N | random MIN MAX   sample sizes (fixed 18800)
//   statistics = KHZ | STRENGTH | QUALITY | LOCKED [| FAILS]
//                                what the frequency reads; FAILS lists
//                                "strength", "quality", "locked" reads
//                                that fail (comma-separated)
//   ca_reply = TAG | HEX         the reply to a CA command read
//   ca_status = TAG | HEX        the reply to a CA status read
//   ca_log = PATH                every CA property call, one line each
//   fault = STEP [| N]           the front's step fails (device_backend.h),
//                                after passing N times (0)
//   slow = STEP | MS             the step takes MS milliseconds longer
// Steps: create_graph, create_device_enum, create_tuning_spaces, enumerate,
// add_filter, connect, create_provider, create_demux, create_tee,
// create_locator, create_tune_request, put_locator, media_control,
// media_event, run, tune_request, commit, topology, device_control,
// statistics, ca_set, ca_get.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::bda::sim {

// Replaces the configuration; false (and the line at fault in `error`) for
// a line it cannot take, the configuration then unchanged.
bool Configure(std::string_view text, std::string* error = nullptr);
bool ConfigureFromFile(const std::string& path, std::string* error = nullptr);

struct Counters {
    uint64_t graphBuilds = 0;   // graphs made
    uint64_t tuneRequests = 0;  // tune requests that reached a tuner
    uint64_t rfCommits = 0;     // frequency changes committed on a tuner
    uint64_t bytesDelivered = 0;
    uint64_t caCommands = 0;  // CA property sets
};
Counters GetCounters();

// The locator of the last tune request a tuner took (Locator::ToText), and
// the last spectral inversion set on a demodulator.
std::string LastLocator();
int32_t LastSpectralInversion();

// Every tuner object made so far loses its device: streaming stops and
// its graph gets EC_DEVICE_LOST. Tuners bound later work again.
void LoseDevices();
// The CA calls since the last Configure, one line each
// ("set 0 tag=0x9FA012 len=10 01 02 ..."): like the step counts and the
// last locator, it belongs to one configuration.
std::vector<std::string> CaLog();

// The same for a process that drives the simulator from outside (a stand-in
// host's script): "counters", "lose", "calog", "configure PATH"; the answer
// is one line.
std::string Command(std::string_view command);

}  // namespace plat::bda::sim

// Exported by name for programs that find the simulator in their process
// with dlsym: the answer of sim::Command, cut to `size` bytes with its
// terminator; its full length.
extern "C" int vxt_bda_sim_command(const char* command, char* answer, int size);

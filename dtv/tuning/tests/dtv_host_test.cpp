// Airtuner.dll as the host drives it: the stand-in host dtv_host loads the
// built library from a temporary application folder whose PlugIns folder
// holds a fake Tunerfeed.dll, runs a script of export calls, and reads the
// pipe and the client filters into files that are compared with the
// reference selection of the generated stream.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "dtv_testing/ts_generator.h"
#include "host_scenario.h"

namespace {

using airtuner_test::HostScenario;
using airtuner_test::Plugin;
using dtv_testing::ServiceLayout;
using dtv_testing::TsStreamOptions;

// Kept as text because it is spliced straight into the script lines that SwitchTo builds.
constexpr const char* kFrequency = "474000000";

// Lower-case hex with a 0x prefix and no padding, e.g. 273 gives 0x111, the form the create and
// switch lines are written in.
std::string Hex(uint16_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// "switch" to service `index` of the generated multiplex, with its ids.
std::string SwitchTo(int index, const TsStreamOptions& options) {
    const auto service = ServiceLayout(index);
    // Fields in the order the switch command takes them: frequency, service id, CA words 0x0708
    // and 0x0506, the transport stream id in decimal, then each PID of SwitchPids in hex.
    std::string line = std::string("switch ") + kFrequency + " " + Hex(service.serviceId) +
                       " 0x0708 0x0506 " + std::to_string(options.transportStreamId);
    for (uint16_t pid : service.SwitchPids()) {
        line += " " + Hex(pid);
    }
    return line;
}

std::vector<uint8_t> PipeReference(const std::vector<uint8_t>& stream, int index) {
    // The pipe's reference is the generator's selection of the service's switch PIDs with the flag
    // set to true; the client filter references below pass false.
    const auto pids = ServiceLayout(index).SwitchPids();
    return dtv_testing::SelectPackets(stream, pids, true);
}

// The calls each case with a module begins with, in this order; the empty-list case stops after
// the second, and the cases without a usable library record no calls at all.
const std::vector<std::string> kBound = {"GetDllDescriptor", "GetModuleList", "CreateModule",
                                         "SetHost null", "GetInputDeviceList"};

// Takes `first` by value, so the caller's list is untouched; Join(once, once) below expects the
// same sequence twice.
std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(DtvHost, EachPluginVariantGivesItsOutcome) {
    const struct {
        const char* what;
        Plugin plugin;
        std::vector<std::string> config;
        const char* folder;
        std::vector<std::string> answers;  // init, removed, threads, tsid, sid, init, threads
        std::vector<std::string> calls;
    } cases[] = {
        {"no plug-in",
         Plugin::None,
         {},
         "app",
         {"0", "true", "read=0 feed=0 connect=1", "-1", "-1", "0", "read=0 feed=0 connect=1"},
         {}},
        {"good, in a folder with blanks and Chinese",
         Plugin::Good,
         {"names=  Fake Tuner A \t|Tuner B"},
         "\xe7\x94\xb5\xe8\xa7\x86 app folder",
         {"0", "false", "read=1 feed=1 connect=1", "-1", "-1", "0", "read=1 feed=1 connect=1"},
         Join(kBound, {"OpenDevice Fake Tuner A", "~CKqzModuleInput"})},
        {"no export",
         Plugin::NoExport,
         {},
         "app",
         {"0", "true", "read=0 feed=0 connect=1", "-1", "-1", "0", "read=0 feed=0 connect=1"},
         {}},
        {"empty module list",
         Plugin::EmptyList,
         {},
         "app",
         {"0", "true", "read=0 feed=0 connect=1", "-1", "-1", "0", "read=0 feed=0 connect=1"},
         {"GetDllDescriptor", "GetModuleList"}},
        {"no tuner",
         Plugin::NoTuner,
         {},
         "app",
         {"0", "true", "read=0 feed=0 connect=1", "-1", "-1", "0", "read=0 feed=0 connect=1"},
         Join(kBound, {"~CKqzModuleInput"})},
        {"not loadable",
         Plugin::NotLoadable,
         {},
         "app",
         {"0", "true", "read=0 feed=0 connect=1", "-1", "-1", "0", "read=0 feed=0 connect=1"},
         {}},
        {"tuner does not open",
         Plugin::Good,
         {"open=0"},
         "app",
         {"-1", "true", "read=0 feed=0 connect=1", "-1", "-1", "-1", "read=0 feed=0 connect=1"},
         Join(kBound,
              {"OpenDevice Fake DVB-C Tuner", "OpenDevice Fake DVB-C Tuner", "~CKqzModuleInput"})},
    };
    // Every case runs the same seven-command script in a fresh host. Only the good plug-in answers
    // removed false and has both library threads; tsid and sid stay -1 everywhere since nothing is
    // switched. The unopenable tuner fails both inits with -1, and each init tries OpenDevice
    // once, so that call appears twice before the one module deletion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostScenario host(c.plugin, c.folder);
        // In the good case the first configured name, padded with blanks and a tab, is expected to
        // reach OpenDevice as "Fake Tuner A", trimmed at both ends.
        host.Configure(c.config);
        EXPECT_EQ(host.Run({"init", "removed", "threads", "tsid", "sid", "init", "threads"}),
                  c.answers);
        EXPECT_EQ(host.Calls(), c.calls);
    }
}

TEST(DtvHost, TuneParametersFollowTheDeviceType) {
    const struct {
        int type;
        const char* tune;
    } cases[] = {
        {1, "SetDVBTuner 474000000 [6875000,3] 0"},
        {2, "SetDVBTuner 474000000 [6875000,3] 0"},
        {6, "SetDVBTuner 474000000 [] 0"},
    };
    // Device types 1 and 2 are expected to tune with [6875000,3] and type 6 with an empty list;
    // GetDeviceType is recorded after OpenDevice and before the tune, and tsid stays -1 since no
    // switch ran.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        HostScenario host(Plugin::Good);
        host.Configure({"type=" + std::to_string(c.type)});
        EXPECT_EQ(host.Run({"init", "settuner 474000000", "tsid"}),
                  (std::vector<std::string>{"0", "0", "-1"}));
        EXPECT_EQ(host.Calls(), Join(kBound, {"OpenDevice Fake DVB-C Tuner", "GetDeviceType",
                                              c.tune, "SetFilter 0", "~CKqzModuleInput"}));
    }
}

TEST(DtvHost, SwitchSendsTheChannelsCaCommandAndReportsItsIds) {
    HostScenario host(Plugin::Good);
    host.Configure({});
    // Arguments: frequency, service id, CA word A, CA word B, transport
    // stream id, four PIDs.
    EXPECT_EQ(host.Run({"init", "tsid", "sid",
                        "switch 474000000 0x0102 0x0708 0x0506 0x0304 0x111 0x112 0x110 0x113",
                        "switch 482000000 0x0101 0x0708 0x0506 2 0x111 0x112 0x110 0x113", "sid",
                        "tsid", "pes_pause", "sid", "tsid", "pes_resume", "sid", "tsid"}),
              (std::vector<std::string>{"0", "-1", "-1", "0", "0", "257", "2", "0", "-1", "-1", "0",
                                        "257", "2"}));
    // After the second switch sid answers 257 (0x0101) and tsid 2; between pes_pause and
    // pes_resume both answer -1, and pes_resume brings the same ids back.
    const std::vector<std::string> calls = host.Calls();
    // Each CA command carries the switch's ids as big-endian byte pairs: for the first switch,
    // service 0x0102 gives 01 02, stream 0x0304 gives 03 04, word B 0x0506 follows, then 00 00 and
    // word A 0x0708 last; the second gives 01 01 and 00 02 for service 0x0101 and stream 2.
    const std::vector<std::string> sent = {"SendCACmd 9fa012 01 02 03 04 05 06 00 00 07 08",
                                           "SendCACmd 9fa012 01 01 00 02 05 06 00 00 07 08"};
    std::vector<std::string> ca;
    for (const std::string& call : calls) {
        // A prefix test: rfind from position 0 can match only at the start.
        if (call.rfind("SendCACmd", 0) == 0) {
            ca.push_back(call);
        }
    }
    EXPECT_EQ(ca, sent);
}

TEST(DtvHost, AFailedTuneKeepsThePipePidsAndStillReplacesTheRecord) {
    TsStreamOptions options;
    options.seed = 3;
    options.packets = 3000;
    const std::vector<uint8_t> stream = dtv_testing::GenerateTs(options);
    // Only service 0's packets are expected in the pipe, since the second switch's tune fails
    // while the feed is unplugged.
    const std::vector<uint8_t> expected = PipeReference(stream, 0);

    HostScenario host(Plugin::Good);
    host.Configure({"stream=" + options.ToText(), "gate=1"});
    const std::string length = std::to_string(stream.size());
    const std::string size = std::to_string(expected.size());
    // Answer indexes: 4 is the failing switch, 5 and 6 its sid and tsid, 12 the final pipe wait.
    // That last line appends 0 to the size, so for 5640 it asks for 56400 bytes with a timeout of
    // 0 and reports what the pipe holds, which must still be exactly the reference.
    const auto answers = host.Run({"init", "pipe open pipe.ts", SwitchTo(0, options), "feed unplug",
                                   SwitchTo(1, options), "sid", "tsid", "feed plug", "feed start",
                                   "feed wait " + length + " 10000", "pipe wait " + size + " 10000",
                                   "sleep 200", "pipe wait " + size + "0 0"});
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[4], "0");  // the switch whose tune failed
    // The record is replaced even though the tune failed: sid already names service 1.
    EXPECT_EQ(answers[5], std::to_string(ServiceLayout(1).serviceId));
    EXPECT_EQ(answers[6], "2");
    EXPECT_EQ(answers[12], size);
    EXPECT_EQ(host.Bytes("pipe.ts"), expected);
    // The failed switch neither tuned nor sent its CA command.
    int tunes = 0;
    int commands = 0;
    for (const std::string& call : host.Calls()) {
        // Adding the prefix test's bool counts the matching calls.
        tunes += call.rfind("SetDVBTuner", 0) == 0;
        commands += call.rfind("SendCACmd", 0) == 0;
    }
    EXPECT_EQ(tunes, 1);
    EXPECT_EQ(commands, 1);
}

TEST(DtvHost, ResetThenInitBindsANewModuleAndKeepsTheOnePipeFeedThread) {
    HostScenario host(Plugin::Good);
    host.Configure({});
    // After the reset the read thread is gone while the pipe feed thread stays at one; the second
    // init brings the read thread back and still shows feed=1, not two.
    EXPECT_EQ(host.Run({"init", "threads", "reset", "removed", "threads read=0 feed=1 connect=1",
                        "init", "removed", "threads read=1 feed=1 connect=1"}),
              (std::vector<std::string>{"0", "read=1 feed=1 connect=1", "0", "true",
                                        "read=0 feed=1 connect=1", "0", "false",
                                        "read=1 feed=1 connect=1"}));
    // The first module is deleted at the reset; the second opens the tuner
    // again and is deleted when the host ends.
    const auto once = Join(kBound, {"OpenDevice Fake DVB-C Tuner", "~CKqzModuleInput"});
    EXPECT_EQ(host.Calls(), Join(once, once));
}

TEST(DtvHost, PausingStopsTheFiltersAndThePipeUntilResumed) {
    TsStreamOptions options;
    options.seed = 5;
    options.packets = 4000;
    const std::vector<uint8_t> stream = dtv_testing::GenerateTs(options);
    const auto service1 = ServiceLayout(1);
    // Filter 0 takes service 1's video and audio while the switch puts the pipe on service 0.
    const std::vector<uint16_t> filterPids = {service1.videoPid, service1.audioPid};
    const std::vector<uint8_t> filterExpected =
        dtv_testing::SelectPackets(stream, filterPids, false);
    const std::vector<uint8_t> pipeExpected = PipeReference(stream, 0);
    const std::string filterSize = std::to_string(filterExpected.size());
    const std::string pipeSize = std::to_string(pipeExpected.size());

    HostScenario host(Plugin::Good);
    host.Configure({"stream=" + options.ToText(), "gate=1"});
    // Both pause pairs are at work: pause and resume hold the device read, so answers 8 to 10 show
    // nothing read, nothing in the filter and nothing piped; pes_pause and pes_resume hold only
    // the pipe, so after resume the filter fills while the pipe stays at 0 and tsid answers -1
    // until pes_resume.
    const auto answers = host.Run({
        "init",
        "pipe open pipe.ts",
        SwitchTo(0, options),
        "create 2 0 " + Hex(service1.videoPid) + " " + Hex(service1.audioPid),
        "enable 0",
        "pause",
        "feed start",
        "sleep 300",
        "feed wait 1 0",  // 8: nothing read from the tuner
        "read 0 65536",   // 9
        "pipe wait 1 0",  // 10
        "pes_pause",
        "resume",
        "collect 0 filter.ts " + filterSize + " 10000",  // 13
        "sleep 300",
        "pipe wait 1 0",  // 15: the pipe feed still waits
        "tsid",           // 16
        "pes_resume",
        "pipe wait " + pipeSize + " 10000",  // 18
        "tsid",
    });
    ASSERT_EQ(answers.size(), 20u);
    EXPECT_EQ(answers[8], "0");
    EXPECT_EQ(answers[9], "0");
    EXPECT_EQ(answers[10], "0");
    EXPECT_EQ(answers[13], filterSize);
    EXPECT_EQ(answers[15], "0");
    EXPECT_EQ(answers[16], "-1");
    EXPECT_EQ(answers[18], pipeSize);
    // After pes_resume tsid answers the generated stream's id again.
    EXPECT_EQ(answers[19], std::to_string(options.transportStreamId));
    EXPECT_EQ(host.Bytes("filter.ts"), filterExpected);
    EXPECT_EQ(host.Bytes("pipe.ts"), pipeExpected);
}

// Garbage before the first packet and between packets, reads that end in
// the middle of packets, scrambled packets of the pipe's PIDs, null packets
// and a cut packet at the end: every filter gets exactly its whole packets,
// the pipe exactly the clear packets of the switched channel.
TEST(DtvHost, FiltersAndThePipeCarryExactlyTheirPackets) {
    TsStreamOptions options;
    options.seed = 11;
    options.packets = 6000;
    options.leadingGarbage = 37;
    options.garbagePerMille = 8;
    options.scrambledPerMille = 60;
    options.nullPerMille = 40;
    options.partialTail = 100;
    const std::vector<uint8_t> stream = dtv_testing::GenerateTs(options);
    const auto service1 = ServiceLayout(1);
    // 0x1FFF is the null packet PID; 9000 lies above 8191, the largest 13-bit PID, so no packet
    // can match it.
    const std::vector<uint16_t> firstPids = {service1.videoPid, service1.audioPid, 0x1FFF, 9000};
    std::vector<uint16_t> allPids(8192);
    // Every PID from 0 to 8191, so allExpected holds each whole packet the generator's selection
    // finds.
    std::iota(allPids.begin(), allPids.end(), 0);
    const auto firstExpected = dtv_testing::SelectPackets(stream, firstPids, false);
    const auto allExpected = dtv_testing::SelectPackets(stream, allPids, false);
    const auto pipeExpected = PipeReference(stream, 2);
    ASSERT_LT(firstExpected.size(), 1999u * 188);  // fits the small ring unread
    const std::string pipeSize = std::to_string(pipeExpected.size());

    HostScenario host(Plugin::Good);
    // The read sizes are mostly not multiples of 188 (3760 is twenty packets, 188 one), so packets
    // straddle reads; a 1-byte read is among them.
    host.Configure({"stream=" + options.ToText(), "gate=1", "reads=1000,3760,777,188,4000,1,2500"});
    // Filters 0, 1 and 2 are created in that order; filter 1, created as "3 0" with no PIDs, is
    // expected to collect allExpected, and filter 2 is enabled only after answer 12.
    const auto answers = host.Run({
        "init",
        "pipe open pipe.ts",
        SwitchTo(2, options),
        "create 0 0 " + Hex(service1.videoPid) + " " + Hex(service1.audioPid) + " 0x1fff 9000",
        "create 3 0",
        "create 0 0 " + Hex(ServiceLayout(3).videoPid),
        "enable 0",
        "enable 1",
        "feed start",
        "feed wait " + std::to_string(stream.size()) + " 10000",
        "collect 0 first.ts " + std::to_string(firstExpected.size()) + " 10000",
        "collect 1 all.ts " + std::to_string(allExpected.size()) + " 10000",
        "read 2 65536",  // 12: created, never enabled
        "enable 2",
        "read 2 65536",
        "pipe wait " + pipeSize + " 10000",  // 15
        "sleep 200",
        "pipe wait " + pipeSize + "0 0",  // 17: nothing after it
        "collect 0 more.ts 1 100",        // 18
    });
    ASSERT_EQ(answers.size(), 19u);
    EXPECT_EQ(answers[3], "0");
    EXPECT_EQ(answers[4], "1");
    EXPECT_EQ(answers[5], "2");
    EXPECT_EQ(answers[9], std::to_string(stream.size()));
    // A created filter that was never enabled reads -1; enabled only after the whole stream was
    // fed, it then reads 0.
    EXPECT_EQ(answers[12], "-1");
    EXPECT_EQ(answers[14], "0");
    EXPECT_EQ(answers[15], pipeSize);
    EXPECT_EQ(answers[17], pipeSize);
    // Filter 0 holds nothing beyond what first.ts took.
    EXPECT_EQ(answers[18], "0");
    EXPECT_EQ(host.Bytes("first.ts"), firstExpected);
    EXPECT_EQ(host.Bytes("all.ts"), allExpected);
    EXPECT_EQ(host.Bytes("pipe.ts"), pipeExpected);
}

// 34 rings of up to 7.52 MB are address space until bytes arrive.
TEST(DtvHost, InitReservesTheRingsWithoutMakingThemResident) {
    HostScenario host(Plugin::Good);
    host.Configure({});
    const auto answers = host.Run({"memory", "init", "memory"});
    ASSERT_EQ(answers.size(), 3u);
    long rssBefore = 0, sizeBefore = 0, rssAfter = 0, sizeAfter = 0;
    ASSERT_EQ(std::sscanf(answers[0].c_str(), "rss=%ld size=%ld", &rssBefore, &sizeBefore), 2);
    ASSERT_EQ(std::sscanf(answers[2].c_str(), "rss=%ld size=%ld", &rssAfter, &sizeAfter), 2);
    // 34 × 7,520,000 bytes is 249,687 KiB after integer division; the address space must grow by
    // at least that while resident memory grows by under 16 MiB.
    EXPECT_GE(sizeAfter - sizeBefore, 34l * 7520000 / 1024);
    EXPECT_LT(rssAfter - rssBefore, 16 * 1024) << "kilobytes made resident by init";
}

}  // namespace

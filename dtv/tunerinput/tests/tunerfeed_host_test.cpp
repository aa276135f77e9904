// The chain end to end in real processes: the stand-in host dtv_host loads
// the built Airtuner.dll, which loads the built Tunerfeed.dll from PlugIns/,
// whose graph plays a generated multiplex on a simulated cable tuner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dtv_testing/ts_generator.h"
#include "host_scenario.h"

namespace {

using airtuner_test::HostScenario;
using airtuner_test::Plugin;

constexpr int kService = 1;  // service id 0x0102

// Lower-case hex with a 0x prefix and no padding: 258 prints as 0x102.
std::string Hex(uint16_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// A switch to service 1 at 474 MHz with CA ids A 0x0708 and B 0x0506 and
// transport stream 0x0304: the CA body is 01 02 03 04 05 06 00 00 07 08.
std::string SwitchLine() {
    std::string line = "switch 474000000 0x0102 0x0708 0x0506 0x0304";
    // The service's switch PIDs follow the fixed fields, each in hex.
    for (uint16_t pid : dtv_testing::ServiceLayout(kService).SwitchPids()) {
        line += " " + Hex(pid);
    }
    return line;
}

// Generates a 20,000-packet multiplex with transport stream 0x0304, matching the switch line. It
// writes it to mux.ts and plays it on the cable tuner at 474000, the switch frequency in kHz.
struct RealChain {
    HostScenario scenario{Plugin::Real};
    std::vector<uint8_t> stream;

    explicit RealChain(const std::string& extra = {}) {
        dtv_testing::TsStreamOptions options;
        options.packets = 20'000;
        options.transportStreamId = 0x0304;
        stream = dtv_testing::GenerateTs(options);
        const auto path = scenario.Folder() / "mux.ts";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(stream.data(), 1, stream.size(), file);
        std::fclose(file);
        // extra is passed even when empty.
        scenario.ConfigureSimulator({"tuner = Sim Cable | dvbc | 2",
                                     "stream = 474000 | " + path.string() + " | 3000000",
                                     "samples = random 100 20000", extra});
    }

    // The pipe's reference: the selection of the file, played round twice.
    std::vector<uint8_t> Reference() const {
        // The file is doubled because, as noted above, the player goes round it, so a capture may
        // wrap from its end to its start.
        auto twice = stream;
        twice.insert(twice.end(), stream.begin(), stream.end());
        return dtv_testing::SelectPackets(twice, dtv_testing::ServiceLayout(kService).SwitchPids(),
                                          true);
    }
};

// True when `capture` (whole packets) is one contiguous run of `reference`.
bool IsContiguousRun(const std::vector<uint8_t>& capture, const std::vector<uint8_t>& reference) {
    // The capture must be at least one whole packet.
    if (capture.size() < 188 || capture.size() % 188 != 0) {
        return false;
    }
    // Offsets step by 188, so the capture must start on a packet boundary of the reference. A
    // 2-packet capture against a 5-packet reference tries offsets 0, 188, 376 and 564.
    for (size_t at = 0; at + capture.size() <= reference.size(); at += 188) {
        if (std::equal(capture.begin(), capture.end(), reference.begin() + static_cast<long>(at))) {
            return true;
        }
    }
    return false;
}

uint16_t PidAt(const std::vector<uint8_t>& bytes, size_t at) {
    // The 13-bit PID: the low 5 bits of byte 1, then byte 2.
    return static_cast<uint16_t>(((bytes[at + 1] & 0x1F) << 8) | bytes[at + 2]);
}

// For a failure: the sizes, and where the capture stops following the
// reference from its first packet on.
std::string WhereTheRunBreaks(const std::vector<uint8_t>& capture,
                              const std::vector<uint8_t>& reference) {
    std::ostringstream text;
    text << "capture " << capture.size() << " bytes, reference " << reference.size() << " bytes";
    if (capture.size() < 188) {
        return text.str();
    }
    // Find the first reference packet equal to the capture's first packet, then count how many
    // packets follow in step.
    size_t start = 0;
    while (start + 188 <= reference.size() &&
           !std::equal(capture.begin(), capture.begin() + 188,
                       reference.begin() + static_cast<long>(start))) {
        start += 188;
    }
    if (start + 188 > reference.size()) {
        text << "; the first packet (pid " << Hex(PidAt(capture, 0)) << ") is not in it";
        return text.str();
    }
    size_t at = 0;
    while (at + 188 <= capture.size() && start + at + 188 <= reference.size() &&
           std::equal(capture.begin() + static_cast<long>(at),
                      capture.begin() + static_cast<long>(at) + 188,
                      reference.begin() + static_cast<long>(start + at))) {
        at += 188;
    }
    text << "; follows from reference packet " << start / 188 << " for " << at / 188 << " packets";
    if (at + 188 <= capture.size() && start + at + 188 <= reference.size()) {
        text << ", then pid " << Hex(PidAt(capture, at)) << " where pid "
             << Hex(PidAt(reference, start + at)) << " was due";
        // Where the mismatching packet does occur in the reference. If it is absent, next/188
        // equals the reference's packet count.
        size_t next = 0;
        while (next + 188 <= reference.size() &&
               !std::equal(capture.begin() + static_cast<long>(at),
                           capture.begin() + static_cast<long>(at) + 188,
                           reference.begin() + static_cast<long>(next))) {
            next += 188;
        }
        text << " (the packet stands at reference packet " << next / 188 << ")";
    }
    return text.str();
}

TEST(TunerfeedHost, ASwitchStreamsTheServiceAndItsCaCommandReachesTheDevice) {
    RealChain chain;
    const auto answers = chain.scenario.Run({
        "init",
        SwitchLine(),
        "pipe open capture.ts",
        "pipe wait 200000 15000",
        "pipe close",
        "sim calog",
        "sim counters",
        SwitchLine(),
        "sim counters",
        "removed",
    });
    // One answer per script line: init, switch, pipe open, pipe wait, pipe close, CA log,
    // counters, switch again, counters, removed.
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_EQ(answers[0], "0");
    EXPECT_EQ(answers[1], "0");
    const auto capture = chain.scenario.Bytes("capture.ts");
    // Any partial packet at the end is left out of the comparison. The pipe-wait answer is shown
    // on failure.
    const size_t whole = capture.size() - capture.size() % 188;
    ASSERT_GE(whole, 200'000u) << answers[3];
    EXPECT_TRUE(IsContiguousRun({capture.begin(), capture.begin() + static_cast<long>(whole)},
                                chain.Reference()))
        << "the pipe carries a contiguous run of the service's clear packets: "
        << WhereTheRunBreaks(capture, chain.Reference());
    // The switch's CA ids and transport stream id reach the device as a 10-byte body with tag
    // 0x9FA012.
    EXPECT_NE(answers[5].find("set 0 tag=0x9FA012 len=10 01 02 03 04 05 06 00 00 07 08"),
              std::string::npos)
        << answers[5];
    // Same frequency again: no tune request and no RF change.
    auto tunes = [](const std::string& counters) {
        // Takes the counters text from "tunes=" up to " bytes=", so the byte count, which grows
        // while streaming, is not compared.
        return counters.substr(counters.find("tunes="),
                               counters.find(" bytes=") - counters.find("tunes="));
    };
    EXPECT_EQ(tunes(answers[6]), tunes(answers[8])) << answers[6] << " / " << answers[8];
    EXPECT_EQ(answers[9], "false");
}

TEST(TunerfeedHost, AClientFilterReadsWholePacketsOfItsPids) {
    RealChain chain;
    // The client filter asks for service 0's first two switch PIDs while the switch went to
    // service 1.
    const auto pids = dtv_testing::ServiceLayout(0).SwitchPids();
    const auto answers = chain.scenario.Run({
        "init",
        SwitchLine(),
        "create 0 0 " + Hex(pids[0]) + " " + Hex(pids[1]),
        "enable 0",
        "collect 0 client.ts 100000 15000",
    });
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[2], "0");
    const auto bytes = chain.scenario.Bytes("client.ts");
    ASSERT_GE(bytes.size(), 100'000u);
    ASSERT_EQ(bytes.size() % 188, 0u);
    // Every collected packet starts with the sync byte and carries one of the two PIDs.
    for (size_t at = 0; at < bytes.size(); at += 188) {
        ASSERT_EQ(bytes[at], 0x47) << "at " << at;
        const uint16_t pid = static_cast<uint16_t>(((bytes[at + 1] & 0x1F) << 8) | bytes[at + 2]);
        ASSERT_TRUE(pid == pids[0] || pid == pids[1]) << "at " << at;
    }
}

TEST(TunerfeedHost, ALostDeviceIsSeenAndResetThenInitStreamsAgain) {
    RealChain chain;
    const auto answers = chain.scenario.Run({
        "init",
        SwitchLine(),
        "pipe open before.ts",
        "pipe wait 20000 15000",
        "sim lose",
        "sleep 400",
        "removed",
        "reset",
        "init",
        SwitchLine(),
        "pipe wait 200000 15000",
        "removed",
        "sim counters",
    });
    // Answer 6 is removed after the loss and a 400 ms sleep. Answer 8 is the init after reset, and
    // answer 10 is the byte count of the pipe wait. The pipe stays open from before the loss.
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[6], "true") << "the loss is seen without any request";
    EXPECT_EQ(answers[8], "0");
    EXPECT_GE(std::stol(answers[10]), 200'000) << "the pipe streams again";
    EXPECT_EQ(answers[11], "false");
}

// How long the host threads call at random: DTV_STRESS_MS, else 3 s.
std::string StressMs() {
    const char* text = std::getenv("DTV_STRESS_MS");
    // An unset or non-positive value gives "3000". A positive value is passed on as its text.
    return text != nullptr && std::atoi(text) > 0 ? text : "3000";
}

// Eight host threads call every export at random (threads 0 and 1 also
// reset, all of them init) while the pipe is read. The process lives, no
// call waits past the bound (dtv_host's watchdog ends the run otherwise),
// and afterwards single calls answer as in a fresh run.
TEST(TunerfeedHost, EveryMixOfExportsFromEightHostThreadsIsSafe) {
    RealChain chain;
    const auto clientPid = dtv_testing::ServiceLayout(kService).videoPid;
    // The pipe goes to /dev/null during the stress run. Answer 2 is the stress summary, and 30000
    // is the call bound.
    std::vector<std::string> script = {"init", "pipe open /dev/null",
                                       "stress 8 " + StressMs() + " 30000", "pes_resume", "resume"};
    // Closes filter indices 0 to 31 so that no filter from the stress run is left.
    for (int index = 0; index < 32; ++index) {
        script.push_back("close " + std::to_string(index));
    }
    const size_t after = script.size();
    for (const std::string& line :
         {std::string("init"), SwitchLine(), std::string("tsid"), std::string("sid"),
          std::string("removed"), std::string("pipe open after.ts"),
          std::string("pipe wait 100000 15000"), "create 0 0 " + Hex(clientPid),
          std::string("enable 0"), std::string("collect 0 client.ts 50000 15000")}) {
        script.push_back(line);
    }
    const auto answers = chain.scenario.Run(script);
    ASSERT_EQ(answers.size(), script.size());
    std::printf("stress: %s\n", answers[2].c_str());
    EXPECT_EQ(answers[2].rfind("calls=", 0), 0u) << answers[2];
    // After the stress run: init 0, switch 0, tsid 772 (0x0304 in decimal), sid 258 (0x0102), and
    // removed false.
    EXPECT_EQ(std::vector<std::string>(answers.begin() + static_cast<long>(after),
                                       answers.begin() + static_cast<long>(after) + 5),
              (std::vector<std::string>{"0", "0", "772", "258", "false"}));
    const auto capture = chain.scenario.Bytes("after.ts");
    const size_t whole = capture.size() - capture.size() % 188;
    ASSERT_GE(whole, 100'000u) << answers[after + 6];
    EXPECT_TRUE(IsContiguousRun({capture.begin(), capture.begin() + static_cast<long>(whole)},
                                chain.Reference()))
        << "the pipe carries only the service switched to last, in order: "
        << WhereTheRunBreaks(capture, chain.Reference());
    // after+6 is the pipe wait and after+7 the create, which answers 0 only if every filter was
    // closed.
    EXPECT_EQ(answers[after + 7], "0") << "every filter was closed";
    const auto client = chain.scenario.Bytes("client.ts");
    ASSERT_GE(client.size(), 50'000u);
    ASSERT_EQ(client.size() % 188, 0u);
    for (size_t at = 0; at < client.size(); at += 188) {
        ASSERT_EQ(client[at], 0x47) << "at " << at;
        ASSERT_EQ(((client[at + 1] & 0x1F) << 8) | client[at + 2], clientPid) << "at " << at;
    }
}

std::string Output(const std::string& command) {
    std::string text;
    // Collects the whole standard output. If popen fails the result is empty.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            text += line;
        }
        pclose(pipe);
    }
    return text;
}

TEST(TunerfeedHost, ARecordingOfAnFfmpegMultiplexHoldsTheSwitchedServicesStreams) {
    // Skipped rather than failed where ffmpeg or ffprobe is missing.
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed (scripts/setup installs it)";
    }
    HostScenario scenario(Plugin::Real);
    const std::string mux = (scenario.Folder() / "mux.ts").string();
    // Service 1: video at 0x100, audio at 0x101; service 2: video 0x102,
    // audio 0x103, its PMT at 0x1001.
    ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -y "
                           "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=f=440 "
                           "-f lavfi -i smptebars=size=160x120:rate=25 -f lavfi -i sine=f=880 "
                           "-map 0:v -map 1:a -map 2:v -map 3:a -t 4 -c:v mpeg2video -g 5 "
                           "-c:a mp2 -program program_num=1:st=0:st=1 "
                           "-program program_num=2:st=2:st=3 -f mpegts '" +
                           mux + "'")
                              .c_str()),
              0);
    scenario.ConfigureSimulator({"tuner = Sim Cable | dvbc | 2", "stream = 474000 | " + mux});
    // Fields as in SwitchLine: frequency, service 2, the two CA ids, transport stream 1, then PIDs
    // 0 (the PAT), 0x1001, 0x102 and 0x103.
    const auto answers =
        scenario.Run({"init", "switch 474000000 2 0x0708 0x0506 1 0 0x1001 0x102 0x103",
                      "pipe open recording.ts", "sleep 3000", "pipe close"});
    ASSERT_EQ(answers.size(), 5u);
    // Every stream ffprobe finds, with its PID and codec.
    const std::string streams =
        Output("ffprobe -v error -show_entries stream=id,codec_name -of compact=p=0 '" +
               (scenario.Folder() / "recording.ts").string() + "'");
    EXPECT_NE(streams.find("codec_name=mpeg2video|id=0x102"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=mp2|id=0x103"), std::string::npos) << streams;
    EXPECT_EQ(streams.find("id=0x100"), std::string::npos) << "service 1 is not recorded";
}

TEST(TunerfeedHost, ThePlugInExportsOnlyItsDescriptorFunction) {
    // Lists the defined dynamic symbols of the plug-in.
    FILE* nm = popen("nm -D --defined-only '" REAL_TUNERFEED "'", "r");
    ASSERT_NE(nm, nullptr);
    std::vector<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::istringstream words(line);
        std::string address, type, name;
        // Lines with fewer than three words leave type empty and are skipped.
        words >> address >> type >> name;
        // Only symbols of these nm types are counted: text, weak, data, BSS, weak object, indirect
        // function and unique global.
        if (type == "T" || type == "W" || type == "D" || type == "B" || type == "V" ||
            type == "i" || type == "u") {
            names.push_back(name);
        }
    }
    pclose(nm);
    // GetDllDescriptor must be the only one.
    EXPECT_EQ(names, std::vector<std::string>{"GetDllDescriptor"});
}

}  // namespace

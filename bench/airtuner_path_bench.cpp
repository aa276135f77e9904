// The tuning library's data road for 100 MB of generated multiplex (the
// switched channel about a quarter of it, two client filters open): device
// read through the plug-in's data reader, client dispatch, raw ring, pipe
// feed, pipe collection and pipe write, with a reader draining the pipe on
// its own thread. Input bytes per second (wall time) against memcpy of the
// same 100 MB. BM_LibraryOnly runs the same road with the pipe filter
// dropping its batches, to show what the library's own work costs beside
// the writes to the socket.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "airtuner_bench_support.h"
#include "common_bench_ratio.h"
#include "dtv_testing/ts_generator.h"
#include "dvb_context.h"
#include "dvb_device_kqz.h"
#include "dvb_filter.h"
#include "dvb_ts_out.h"
#include "fake_tunerfeed/fake_feed.h"
#include "packet_path.h"

namespace {

constexpr size_t kStreamBytes = 100u * 1000 * 1000;
// Device reads between two turns of the pipe feed, as the feed thread finds
// the raw ring after a wait of a millisecond at a high rate.
constexpr int kReadsPerFeedTurn = 16;

const std::vector<uint8_t>& Stream() {
    static const std::vector<uint8_t> stream = [] {
        dtv_testing::TsStreamOptions options;
        options.services = 4;
        options.packets = static_cast<int>(kStreamBytes / 188);
        options.nullPerMille = 10;
        return dtv_testing::GenerateTs(options);
    }();
    return stream;
}

void Road(benchmark::State& state, bool pipeWrites) {
    const std::vector<uint8_t>& stream = Stream();
    auto config = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    config->stream = stream;
    fake_tunerfeed::SetConfig(config);
    CDVBDeviceKqz device(&fake_tunerfeed::GetDllDescriptor);
    std::vector<std::u16string> names;
    if (device.Init() != 0 || device.GetDeviceList(&names) != 0 || device.Open(&names[0]) != 0 ||
        device.Tune(474000000, 3, 6875) != 0) {
        state.SkipWithError("fake plug-in did not bind");
        return;
    }

    CDVBTsOutPipe output;
    output.Create(CDVBContext::kPipeName);
    airtuner_bench::PipeHost drain(output);
    if (!drain.Ok()) {
        state.SkipWithError("no pipe");
        return;
    }
    CDVBFilterNormal raw;
    raw.Configure(3, 0, 0, nullptr);
    CDVBFilterNormal pipe(&output);
    const auto pids = dtv_testing::ServiceLayout(0).SwitchPids();
    pipe.Configure(2, pipeWrites ? 1 : 2, 4, pids.data());
    std::vector<std::unique_ptr<CDVBFilterNormal>> clients;
    airtuner::ClientFilterTable table{};
    for (int service : {1, 2}) {
        const uint16_t video = dtv_testing::ServiceLayout(service).videoPid;
        clients.push_back(std::make_unique<CDVBFilterNormal>());
        clients.back()->Configure(0, 0, 1, &video);
        table[clients.size() - 1] = clients.back().get();
    }
    for (CDVBFilterNormal* filter : {&raw, &pipe, table[0], table[1]}) {
        filter->Open();
        filter->Enable();
    }

    airtuner::DeviceReader reader;
    airtuner::PipeFeeder feeder;
    const airtuner::PacketTargets targets{table, &raw, &pipe};
    uint64_t piped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fake_tunerfeed::SetConfig(config);  // from the start again
        const uint64_t drained = drain.Bytes();
        state.ResumeTiming();
        for (;;) {
            int got = 0;
            for (int i = 0; i < kReadsPerFeedTurn; ++i) {
                got = reader.Step(device, targets);
                if (got <= 0) {
                    break;
                }
            }
            while (feeder.Step(raw, pipe) > 0) {
            }
            if (got <= 0) {
                break;
            }
        }
        state.PauseTiming();
        piped += drain.Bytes() - drained;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["piped_share"] =
        static_cast<double>(piped) / static_cast<double>(state.iterations() * stream.size());
    state.counters["bytes"] = benchmark::Counter(
        static_cast<double>(state.iterations() * stream.size()), benchmark::Counter::kIsRate);
    fake_tunerfeed::SetConfig(nullptr);
}

void BM_DataRoad(benchmark::State& state) {
    Road(state, true);
}

void BM_LibraryOnly(benchmark::State& state) {
    Road(state, false);
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& stream = Stream();
    std::vector<uint8_t> copy(stream.size(), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["bytes"] = benchmark::Counter(
        static_cast<double>(state.iterations() * stream.size()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DataRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_LibraryOnly)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    airtuner_bench::ScopedRoot root;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_DataRoad", "BM_Memcpy"}, {"BM_LibraryOnly", "BM_Memcpy"}},
                           "bytes");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

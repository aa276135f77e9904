// The recorder's producer: 100 MB of 188-byte CRecordThread::Write calls
// while its writer thread puts the blocks into a file, against memcpy of the
// same bytes into 470,000-byte blocks taken in turn from a pool-sized area.
// Only the producer is timed: it never waits for the disk. Both sides are
// warm: the recorder's blocks and the baseline's area were written before.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "platform/codepage.h"
#include "tunerfeed_bench_packets.h"
#include "tunerinput/record_thread.h"

namespace {

constexpr uint32_t kPacket = kBenchPacket;
constexpr size_t kTotal = kBenchTotal;

// Writes the 100 MB once, as a recording does.
void Record(CRecordThread& recorder) {
    const std::vector<uint8_t>& source = BenchPackets();
    size_t at = 0;
    for (size_t done = 0; done < kTotal; done += kPacket) {
        benchmark::DoNotOptimize(recorder.Write(source.data() + at, kPacket));
        at = NextPacket(at);
    }
}

// One recorder for every run, warmed by a first recording: a steady
// recording reuses its blocks, and the first touch of new blocks (page
// faults) belongs to its start, not to its rate.
CRecordThread& WarmRecorder(const std::string& path) {
    static CRecordThread* recorder = [&] {
        auto* made = new CRecordThread;
        made->SetPath(plat::Utf8ToUtf16(path));
        made->StartRecord();
        Record(*made);
        made->StopRecord(60'000);
        return made;
    }();
    return *recorder;
}

void BM_RecorderWrite(benchmark::State& state) {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tunerfeed-rec-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    CRecordThread& recorder = WarmRecorder(folder + "/record.ts");
    for (auto _ : state) {
        state.PauseTiming();
        recorder.StartRecord();
        state.ResumeTiming();
        Record(recorder);
        state.PauseTiming();
        recorder.StopRecord(60'000);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
    state.counters["pool_steps"] = static_cast<double>(recorder.GetPool().GetArrayCount());
    std::filesystem::remove(folder + "/record.ts");
}

void BM_Memcpy(benchmark::State& state) {
    // One pool step of blocks, filled in turn as the recorder fills its own.
    std::vector<uint8_t> blocks(size_t{100} * kRecordBlockBytes);
    const std::vector<uint8_t>& source = BenchPackets();
    size_t block = 0;
    for (auto _ : state) {
        size_t at = 0;
        size_t used = 0;
        for (size_t done = 0; done < kTotal; done += kPacket) {
            if (used + kPacket > kRecordBlockBytes) {
                block = (block + 1) % 100;
                used = 0;
            }
            std::memcpy(blocks.data() + block * kRecordBlockBytes + used, source.data() + at,
                        kPacket);
            used += kPacket;
            at = NextPacket(at);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

}  // namespace

BENCHMARK(BM_RecorderWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_RecorderWrite", "BM_Memcpy"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// CShareBuffer at the plug-in's size: 100 MB written a sample at a time
// (100 packets, one write as the sink makes it) on one thread while another
// reads 348 packets (64 KiB) at a time, as the tuning library's device
// reader does (10 ms idle after an empty read), against memcpy of the same
// bytes through the same two steps (into a ring-sized area a sample at a
// time, out of it 348 packets at a time) on one thread, without locks. The
// writer runs flat out, far above a tuner's rate, so the reader may lose
// bytes ("lost", per 100 MB); the time is the writer's and the reader's
// together.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common_bench_ratio.h"
#include "tunerfeed_bench_packets.h"
#include "tunerinput/share_buffer.h"

namespace {

constexpr uint32_t kPacket = kBenchPacket;
constexpr uint32_t kSample = 100 * kPacket;  // what the simulated tuner delivers at once
constexpr uint32_t kChunk = 348 * kPacket;   // what the tuning library asks for
constexpr size_t kTotal = kBenchTotal - kBenchTotal % kSample;

// The offset of the sample after the one at `at` in the source.
size_t NextSample(size_t at) {
    return at + 2 * kSample > BenchPackets().size() ? 0 : at + kSample;
}

// The buffer as the plug-in makes it: its own lock, a block of full size.
struct PluginBuffer {
    PluginBuffer() {
        buffer.SetLock(std::make_unique<plat::CriticalSection>());
        buffer.SetBlock(block.get());
    }
    ShareBlockPtr block = MakeShareBlock(kTsBufferCapacity);
    CShareBuffer buffer;
};

void BM_ShareBuffer(benchmark::State& state) {
    PluginBuffer plugin;
    CShareBuffer& buffer = plugin.buffer;
    const std::vector<uint8_t>& source = BenchPackets();
    size_t lost = 0;
    for (auto _ : state) {
        std::atomic<bool> written{false};
        size_t read = 0;
        std::thread reader([&] {
            std::vector<uint8_t> chunk(kChunk);
            for (;;) {
                const bool last = written.load();
                const uint32_t got = buffer.Read(chunk.data(), kChunk);
                read += got;
                if (got == 0 && last) {
                    break;
                }
                if (got == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        });
        size_t at = 0;
        for (size_t done = 0; done < kTotal; done += kSample) {
            buffer.Write(source.data() + at, kSample);
            at = NextSample(at);
        }
        written = true;
        reader.join();
        lost += kTotal - read;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
    state.counters["lost"] = static_cast<double>(lost) / static_cast<double>(state.iterations());
}

// The same writes and reads taken in turn on one thread: the cost of the
// lock and the ring's arithmetic without the two cores trading cache lines.
void BM_ShareBufferOneThread(benchmark::State& state) {
    PluginBuffer plugin;
    CShareBuffer& buffer = plugin.buffer;
    const std::vector<uint8_t>& source = BenchPackets();
    std::vector<uint8_t> chunk(kChunk);
    for (auto _ : state) {
        size_t at = 0;
        size_t pending = 0;
        for (size_t done = 0; done < kTotal; done += kSample) {
            buffer.Write(source.data() + at, kSample);
            at = NextSample(at);
            for (pending += kSample; pending >= kChunk; pending -= kChunk) {
                benchmark::DoNotOptimize(buffer.Read(chunk.data(), kChunk));
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> ring(kTsBufferCapacity);
    std::vector<uint8_t> chunk(kChunk);
    const std::vector<uint8_t>& source = BenchPackets();
    for (auto _ : state) {
        size_t at = 0;
        size_t in = 0;
        size_t out = 0;
        size_t pending = 0;
        for (size_t done = 0; done < kTotal; done += kSample) {
            in = in + kSample > ring.size() ? 0 : in;
            std::memcpy(ring.data() + in, source.data() + at, kSample);
            at = NextSample(at);
            in += kSample;
            for (pending += kSample; pending >= kChunk; pending -= kChunk) {
                out = out + kChunk > ring.size() ? 0 : out;
                std::memcpy(chunk.data(), ring.data() + out, kChunk);
                out += kChunk;
                benchmark::DoNotOptimize(chunk.data());
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}

}  // namespace

BENCHMARK(BM_ShareBuffer)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ShareBufferOneThread)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"BM_ShareBuffer/", "BM_Memcpy/"}, {"BM_ShareBufferOneThread/", "BM_Memcpy/"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

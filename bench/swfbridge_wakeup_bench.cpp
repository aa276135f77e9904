// Wake-up latency from the player's frame event to OnNewFrame in the host
// (the stand-in stamps each frame with CLOCK_MONOTONIC just before it sets
// the event), against the same one-way wake-up between two processes on a
// bare futex. Both senders send 200 times a second; the median counts.
#include <benchmark/benchmark.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

#include "common_bench_ratio.h"
#include "swfbridge_bench_support.h"
#include "text_callback.h"

namespace {

// Both benchmarks run exactly this many iterations (set at the registrations below), so each
// yields up to 400 latency samples.
constexpr int kSamples = 400;
// At 200 Hz the sender's period is 1'000'000 / 200 = 5'000 µs, that is 5 ms.
constexpr int kSenderHz = 200;

uint64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// Takes the samples by value, so sorting leaves the caller's vector alone. With 400 samples, p50
// is index 200 and p90 is index 360; a p50 of 20 µs reports 1e6 / 20 = 50'000 wake-ups a second.
void Report(benchmark::State& state, std::vector<double> latenciesUs) {
    if (latenciesUs.empty()) {
        state.SkipWithError("no samples");
        return;
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    const double p50 = latenciesUs[latenciesUs.size() / 2];
    state.counters["p50_us"] = p50;
    state.counters["p90_us"] = latenciesUs[latenciesUs.size() * 9 / 10];
    // Higher is faster, as the ratio reporter expects.
    state.counters["wakeups_per_s_at_p50"] = 1e6 / p50;
}

// OnNewFrame reads the stamp of the frame that woke it.
class StampCallback : public TextCallback {
public:
    FlashClient* client = nullptr;
    std::vector<double> latenciesUs;

protected:
    // Reads the first eight bytes of the frame as a stamp from the same monotonic clock as NowNs,
    // so their difference is the wake-up delay in nanoseconds.
    void NewFrame() override {
        auto* pixels = static_cast<uint64_t*>(FlashGetImage(client));
        const uint64_t stamp = std::atomic_ref<uint64_t>(*pixels).load(std::memory_order_acquire);
        latenciesUs.push_back(static_cast<double>(NowNs() - stamp) / 1000.0);
    }
    void Line(const std::string&) override {}
};

void BM_FrameEventToOnNewFrame(benchmark::State& state) {
    BenchPlayer player;
    StampCallback callback;
    callback.client = player.Open(
        64, 64, {{"standin_fps", std::to_string(kSenderHz)}, {"standin_stamp", "1"}}, &callback);
    if (callback.client == nullptr) {
        state.SkipWithError("no player");
        return;
    }
    // The first frame may have been waiting before the loop started, so its sample is cleared
    // rather than counted.
    FlashUpdate(callback.client, 1'000'000);  // the first frame, whenever it came
    callback.latenciesUs.clear();
    for (auto _ : state) {
        FlashUpdate(callback.client, 1'000'000);
    }
    Report(state, callback.latenciesUs);
}

// Placed in a MAP_SHARED anonymous mapping, so the parent and the forked child see the same two
// words.
struct Shared {
    std::atomic<uint32_t> sequence;
    std::atomic<uint64_t> stamp;
};

// No timeout is passed, so FUTEX_WAIT blocks until woken or until the word no longer equals
// `value`.
long Futex(std::atomic<uint32_t>* word, int operation, uint32_t value) {
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation, value, nullptr, nullptr,
                   0);
}

void BM_BareFutexBetweenProcesses(benchmark::State& state) {
    void* memory =
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto* shared = new (memory) Shared{};
    const pid_t sender = fork();
    // The child never leaves this loop; it ends only by the SIGKILL after the measurements.
    if (sender == 0) {
        const auto period = std::chrono::microseconds(1'000'000 / kSenderHz);
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            // The stamp is stored before the sequence is bumped, so a reader that sees the new
            // sequence with acquire also sees this stamp or a later one.
            shared->stamp.store(NowNs(), std::memory_order_release);
            shared->sequence.fetch_add(1, std::memory_order_release);
            Futex(&shared->sequence, FUTEX_WAKE, 1);
            // Sleeping until an absolute deadline keeps the 5 ms cadence even though each pass
            // itself takes time.
            next += period;
            std::this_thread::sleep_until(next);
        }
    }
    std::vector<double> latenciesUs;
    uint32_t seen = shared->sequence.load();
    for (auto _ : state) {
        uint32_t now;
        // Rechecks after each wait, because FUTEX_WAIT also returns at once when the word already
        // changed, or wakes spuriously.
        while ((now = shared->sequence.load(std::memory_order_acquire)) == seen) {
            Futex(&shared->sequence, FUTEX_WAIT, seen);
        }
        latenciesUs.push_back(static_cast<double>(NowNs() - shared->stamp.load()) / 1000.0);
        seen = now;
    }
    // The child is reaped before the mapping is released.
    kill(sender, SIGKILL);
    waitpid(sender, nullptr, 0);
    munmap(memory, sizeof(Shared));
    Report(state, latenciesUs);
}

BENCHMARK(BM_FrameEventToOnNewFrame)->Iterations(kSamples);
BENCHMARK(BM_BareFutexBetweenProcesses)->Iterations(kSamples);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The ratio compares the bridge with the bare futex on wake-ups per second at the median.
    RatioReporter reporter({{"BM_FrameEventToOnNewFrame", "BM_BareFutexBetweenProcesses"}},
                           "wakeups_per_s_at_p50");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

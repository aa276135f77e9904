// Start latency of a pool item (from AddWorkItem to the start of its Run),
// median and 99th percentile, against posting to Boost.Asio's thread pool
// with the same four threads; and the processor time that four idle
// workers take by polling.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mls/threads/thread_pool.h"
#include "platform/sync.h"

namespace {

using Clock = std::chrono::steady_clock;
// With 300 samples, Report reads the median at index 150 and the p99 at index 300 * 99 / 100 =
// 297, the third-largest value.
constexpr int kSamples = 300;
constexpr int kWorkers = 4;

// Holds references only, so the caller's time point and event must outlive Run; Sample keeps them
// alive by waiting on the event before `started` leaves its loop scope.
class StampItem : public SkinControl::CThreadPool::CWorkItem {
public:
    StampItem(Clock::time_point& started, plat::Event& ran) : started_(started), ran_(ran) {}
    void Run() override {
        // The stamp is stored before Set, so the thread woken by the event reads the finished
        // value.
        started_ = Clock::now();
        ran_.Set();
    }

private:
    Clock::time_point& started_;
    plat::Event& ran_;
};

// Median and 99th percentile in milliseconds, as counters.
void Report(benchmark::State& state, std::vector<double> latencies) {
    // Sorting lets both percentiles be read by index; the upper element is taken for the median of
    // an even count.
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
}

template <typename Post>
std::vector<double> Sample(Post post) {
    std::vector<double> latencies;
    // The event resets automatically, so each Wait consumes one Set and every sample waits for its
    // own item.
    plat::Event ran(plat::EventReset::Auto);
    for (int i = 0; i < kSamples; ++i) {
        Clock::time_point started;
        const Clock::time_point added = Clock::now();
        post(started, ran);
        ran.Wait();
        // Latency runs from just before the post to the first line of the work, converted to
        // fractional milliseconds.
        latencies.push_back(std::chrono::duration<double, std::milli>(started - added).count());
        // Waiting before the next post lets the workers go idle again, so each sample measures a
        // start from idle rather than from a busy worker.
        std::this_thread::sleep_for(std::chrono::microseconds(300));  // workers back at their polls
    }
    return latencies;
}

void BM_PoolItemStart(benchmark::State& state) {
    SkinControl::CThreadPool pool;
    pool.Create(kWorkers, u"bench");
    std::vector<double> latencies;
    // Iterations(1) makes this body run once, so `latencies` holds exactly one Sample of 300
    // values.
    for (auto _ : state) {
        latencies = Sample([&](Clock::time_point& started, plat::Event& ran) {
            pool.AddWorkItem(new StampItem(started, ran));
        });
    }
    pool.StopAndWait(300);
    Report(state, std::move(latencies));
}

void BM_AsioPost(benchmark::State& state) {
    boost::asio::thread_pool pool(kWorkers);
    std::vector<double> latencies;
    for (auto _ : state) {
        latencies = Sample([&](Clock::time_point& started, plat::Event& ran) {
            // The handler writes through references that stay valid because Sample blocks on `ran`
            // before the next sample.
            boost::asio::post(pool, [&started, &ran] {
                started = Clock::now();
                ran.Set();
            });
        });
    }
    // join lets the pool's threads finish before the results are reported.
    pool.join();
    Report(state, std::move(latencies));
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Sums user and system time over every thread of the process, including the sleeping main
    // thread, in seconds.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_IdleWorkers(benchmark::State& state) {
    SkinControl::CThreadPool pool;
    pool.Create(kWorkers, u"idle");
    // The 100 ms pause gives the workers time to start and settle into their idle state before the
    // measurement begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double percent = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const Clock::time_point wallBefore = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        // For example, 0.04 s of processor time over 1.0 s of wall time gives 4 % of one core.
        percent = (ProcessCpuSeconds() - cpuBefore) / wall * 100.0;
    }
    pool.StopAndWait(300);
    state.counters["cpu_percent_of_one_core"] = percent;
}

// Prints the latencies side by side with their ratio, and the idle cost.
class LatencyReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const auto& [name, counter] : run.counters) {
                // The keys read as "function.counter", for example "BM_PoolItemStart.median_ms",
                // which is the form Finalize looks up.
                values_[run.run_name.function_name + "." + name] = counter.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // operator[] yields 0 for a key that was never stored, so a benchmark filtered out of the
        // run prints as zero.
        const double poolMedian = values_["BM_PoolItemStart.median_ms"];
        const double poolP99 = values_["BM_PoolItemStart.p99_ms"];
        const double asioMedian = values_["BM_AsioPost.median_ms"];
        const double asioP99 = values_["BM_AsioPost.p99_ms"];
        std::printf("\nItem start latency, median / p99 (goal: pool median <= 2 ms):\n");
        std::printf("  pool   %8.3f ms / %8.3f ms\n", poolMedian, poolP99);
        std::printf("  asio   %8.3f ms / %8.3f ms\n", asioMedian, asioP99);
        // The ratio line is printed only when both asio values are positive, so it never divides
        // by zero.
        if (asioMedian > 0 && asioP99 > 0) {
            std::printf("  ratio  %8.1f x  / %8.1f x   (pool against asio)\n",
                        poolMedian / asioMedian, poolP99 / asioP99);
        }
        std::printf("Idle CPU of %d idle workers: %.1f %% of one core\n", kWorkers,
                    values_["BM_IdleWorkers.cpu_percent_of_one_core"]);
    }

private:
    std::map<std::string, double> values_;
};

}  // namespace

// Each benchmark takes all its samples in a single iteration, so the reported time is the whole
// sampling run.
BENCHMARK(BM_PoolItemStart)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsioPost)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWorkers)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    LatencyReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

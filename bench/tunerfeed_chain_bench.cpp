// The whole digital-TV chain in one process: the built Airtuner.dll binds
// the built PlugIns/Tunerfeed.dll, whose capture graph plays a generated
// multiplex on a simulated cable tuner; a reader thread drains the pipe and
// checks every packet's continuity counter.
//   BM_Chain: simulator unthrottled; the chain's input bytes per second
//     (pipe bytes over the switched service's share of the stream) against
//     BM_Memcpy of the same bytes.
// Then, printed after the table: the highest paced rate at which the reader
// saw no continuity break (steps of 1.5 s), the process's processor time
// while the densest real multiplex (7 MB/s) streams, switch latency p50/p95
// (switch call to the first packet of the new service at the reader,
// alternating two frequencies), and resident memory after 10 s of
// streaming.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "airtuner/airtuner.h"
#include "bench_rows.h"
#include "common_bench_ratio.h"
#include "dtv_testing/ts_generator.h"
#include "platform/bda/sim_device.h"
#include "platform/named_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kFirstKhz = 474'000;
constexpr uint32_t kDensestKhz = 616'000;  // paced at 7 MB/s

// 16 copies of a generated multiplex with the continuity counters numbered
// through all of them, so the file loops without a counter break.
const std::vector<uint8_t>& Stream() {
    static const std::vector<uint8_t> stream = [] {
        dtv_testing::TsStreamOptions options;
        options.services = 4;
        options.packets = 6'250;
        const auto one = dtv_testing::GenerateTs(options);
        std::vector<uint8_t> all;
        for (int i = 0; i < 16; ++i) {
            all.insert(all.end(), one.begin(), one.end());
        }
        std::array<uint8_t, 8192> counters{};
        for (size_t at = 0; at + 188 <= all.size(); at += 188) {
            uint8_t* p = all.data() + at;
            const int pid = ((p[1] & 0x1F) << 8) | p[2];
            if ((p[3] & 0x10) != 0) {
                p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (counters[pid]++ & 0x0F));
            }
        }
        return all;
    }();
    return stream;
}

double ServiceShare(int service) {
    const auto pids = dtv_testing::ServiceLayout(service).SwitchPids();
    return static_cast<double>(dtv_testing::SelectPackets(Stream(), pids, true).size()) /
           static_cast<double>(Stream().size());
}

// The host's end of the pipe: counts bytes, continuity breaks, and when the
// first packet of a watched PID arrives.
class PipeReader {
public:
    PipeReader() {
        m_client = plat::NamedPipeClient::Connect("\\\\.\\Pipe\\vxt_dtv_pipe", 5000,
                                                  plat::PipeAccess::Outbound);
        if (m_client) {
            m_thread = std::thread([this] { Read(); });
        }
    }
    ~PipeReader() {
        if (m_client) {
            m_client->Close();
            m_thread.join();
        }
    }
    bool Ok() const { return m_client != nullptr; }
    uint64_t Bytes() const { return m_bytes; }
    uint64_t Breaks() const { return m_breaks; }
    void ForgetCounters() { m_forget = true; }
    void Watch(uint16_t pid) {
        m_arrived = Clock::time_point{};
        m_watch = pid;
    }
    bool Arrived(Clock::time_point* at, int timeoutMs) const {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_arrived.load() == Clock::time_point{}) {
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        *at = m_arrived.load();
        return true;
    }

private:
    void Read() {
        std::vector<uint8_t> buffer(64 * 1024);
        std::vector<uint8_t> partial;
        std::array<int, 8192> last;
        last.fill(-1);
        while (true) {
            size_t read = 0;
            if (m_client->Read(buffer.data(), buffer.size(), &read) != plat::PipeStatus::Ok ||
                read == 0) {
                return;
            }
            m_bytes += read;
            partial.insert(partial.end(), buffer.begin(), buffer.begin() + static_cast<long>(read));
            if (m_forget.exchange(false)) {
                last.fill(-1);
            }
            size_t at = 0;
            for (; at + 188 <= partial.size(); at += 188) {
                const uint8_t* p = partial.data() + at;
                const int pid = ((p[1] & 0x1F) << 8) | p[2];
                if (pid == m_watch.load() && m_arrived.load() == Clock::time_point{}) {
                    m_arrived = Clock::now();
                }
                if ((p[3] & 0x10) != 0) {
                    const int counter = p[3] & 0x0F;
                    if (last[pid] >= 0 && counter != ((last[pid] + 1) & 0x0F)) {
                        ++m_breaks;
                    }
                    last[pid] = counter;
                }
            }
            partial.erase(partial.begin(), partial.begin() + static_cast<long>(at));
        }
    }

    std::unique_ptr<plat::NamedPipeClient> m_client;
    std::thread m_thread;
    std::atomic<uint64_t> m_bytes{0};
    std::atomic<uint64_t> m_breaks{0};
    std::atomic<bool> m_forget{false};
    std::atomic<int> m_watch{-1};
    std::atomic<Clock::time_point> m_arrived{};
};

// Everything the runs share: a root of their own, the stream file, the
// simulator's frequencies, the bound library and the pipe reader.
struct Chain {
    std::string root;
    std::unique_ptr<PipeReader> reader;
    bool ok = false;

    Chain() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tunerfeed-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        root = pattern;
        setenv("VXT_ROOT", root.c_str(), 1);
        const std::string path = root + "/mux.ts";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(Stream().data()),
                   static_cast<std::streamsize>(Stream().size()));
        // 474 MHz unthrottled; 482.. MHz paced steps; 600/608 MHz at 4 MB/s
        // for the switches and the memory figure.
        std::string config = "tuner = Bench Cable | dvbc | 2\nsamples = fixed 18800\n";
        config += "stream = 474000 | " + path + " | unthrottled\n";
        for (int step = 0; step < 5; ++step) {
            config += "stream = " + std::to_string(482'000 + 8'000 * step) + " | " + path + " | " +
                      std::to_string(StepRate(step)) + "\n";
        }
        config += "stream = 600000 | " + path + " | 4000000\n";
        config += "stream = 608000 | " + path + " | 4000000\n";
        config += "stream = " + std::to_string(kDensestKhz) + " | " + path + " | 7000000\n";
        if (!plat::bda::sim::Configure(config)) {
            return;
        }
        if (vxt_dtv_init() != 0 || !Switch(kFirstKhz, 0)) {
            return;
        }
        reader = std::make_unique<PipeReader>();
        ok = reader->Ok();
    }
    ~Chain() {
        reader.reset();
        vxt_dtv_reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static int64_t StepRate(int step) { return int64_t{35'000'000} << step; }

    bool Switch(uint32_t kilohertz, int service) {
        const auto layout = dtv_testing::ServiceLayout(service);
        const auto pids = layout.SwitchPids();
        return vxt_dtv_switchchannel(static_cast<int>(kilohertz * 1000), layout.serviceId, 0x0708,
                                     0x0506, 2, pids[0], pids[1], pids[2], pids[3]) == 0;
    }
};

Chain& TheChain() {
    static Chain chain;
    return chain;
}

void BM_Chain(benchmark::State& state) {
    Chain& chain = TheChain();
    if (!chain.ok) {
        state.SkipWithError("the chain did not start");
        return;
    }
    const double share = ServiceShare(0);
    double input = 0;
    for (auto _ : state) {
        const uint64_t before = chain.reader->Bytes();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double bytes = static_cast<double>(chain.reader->Bytes() - before) / share;
        state.SetIterationTime(seconds);
        input += bytes;
    }
    state.counters["bytes_per_second"] = benchmark::Counter(input, benchmark::Counter::kIsRate);
}

// Timed by hand like BM_Chain (so the ratio pairs the two): 20 copies of
// the stream an iteration.
void BM_Memcpy(benchmark::State& state) {
    // The unthrottled chain would take cores from the copy: pace it first.
    if (TheChain().ok) {
        TheChain().Switch(600'000, 0);
    }
    const auto& source = Stream();
    std::vector<uint8_t> target(source.size());
    double bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i) {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        bytes += 20.0 * static_cast<double>(source.size());
    }
    state.counters["bytes_per_second"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Chain)->UseManualTime()->Iterations(8)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->UseManualTime()->Iterations(8)->Repetitions(3)->Unit(benchmark::kMillisecond);

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// User and system time of the whole process so far.
double ProcessSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PacedFigures() {
    Chain& chain = TheChain();
    if (!chain.ok) {
        return;
    }
    // Highest rate without a continuity break, counted only while every
    // slower step ran clean.
    int64_t clean = 0;
    for (int step = 0; step < 5; ++step) {
        chain.Switch(482'000 + 8'000 * step, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        chain.reader->ForgetCounters();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const uint64_t breaks = chain.reader->Breaks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const uint64_t lost = chain.reader->Breaks() - breaks;
        std::printf("  paced %6.0f MB/s: %s\n", Chain::StepRate(step) / 1e6,
                    lost == 0 ? "no continuity break" : "continuity broken");
        if (lost != 0) {
            break;
        }
        clean = Chain::StepRate(step);
    }
    std::printf("Highest rate without loss: %.0f MB/s (goal 140)\n", clean / 1e6);
    PrintBenchRow("tunerfeed_chain_lossless_rate", clean / 1e6, 140.0, clean / 140e6, "MB/s");

    // Processor time of the whole process (simulated tuner, plug-in,
    // library, the reader's checks) at 7 MB/s, in per cent of one core.
    chain.Switch(kDensestKhz, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuBefore = ProcessSeconds();
    const auto wallBefore = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = (ProcessSeconds() - cpuBefore) /
                       std::chrono::duration<double>(Clock::now() - wallBefore).count() * 100.0;
    std::printf("Processor time at 7 MB/s: %.2f %% of one core (goal below 5)\n", cpu);
    PrintBenchRow("tunerfeed_chain_cpu_at_7MBps", cpu, 5.0, cpu / 5.0, "%core");

    // Switch latency between two frequencies and services.
    std::vector<double> latencies;
    for (int i = 0; i < 40; ++i) {
        const int service = i % 2;
        chain.reader->Watch(dtv_testing::ServiceLayout(service).videoPid);
        const auto start = Clock::now();
        chain.Switch(service == 0 ? 600'000 : 608'000, service);
        Clock::time_point arrived;
        if (chain.reader->Arrived(&arrived, 5000)) {
            latencies.push_back(std::chrono::duration<double, std::milli>(arrived - start).count());
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        const double p50 = latencies[latencies.size() / 2];
        const double p95 = latencies[latencies.size() * 95 / 100];
        std::printf("Switch latency over %zu switches: p50 %.1f ms, p95 %.1f ms\n",
                    latencies.size(), p50, p95);
    }

    // Resident memory after 10 s of streaming at 4 MB/s.
    chain.Switch(600'000, 0);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::printf("Resident memory after 10 s of streaming: %ld kB\n", ResidentKilobytes());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_Chain", "BM_Memcpy"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PacedFigures();
    benchmark::Shutdown();
    return 0;
}

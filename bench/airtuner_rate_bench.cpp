// The tuning library with its real threads against the fake plug-in paced
// at stepped rates, a host reading the pipe and two client filters:
//  - the highest rate at which no ring overflows (the plug-in's buffer, the
//    raw ring, the two client rings), against the densest multiplex a tuner
//    delivers (7 MB/s); goal at least 10 times that;
//  - switch latency: from the return of the switch call to the first packet
//    of the new channel's PIDs at the pipe's reader, p50 and p95.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "airtuner_bench_support.h"
#include "dtv_testing/ts_generator.h"
#include "dvb_context.h"
#include "dvb_device_kqz.h"
#include "fake_tunerfeed/fake_feed.h"

namespace {

using airtuner_bench::Clock;

constexpr double kDensestMultiplex = 7e6;  // bytes per second
constexpr uint64_t kMegabyte = 1000 * 1000;

std::shared_ptr<fake_tunerfeed::FakeFeedConfig> PacedFeed(uint64_t rate) {
    auto config = std::make_shared<fake_tunerfeed::FakeFeedConfig>();
    dtv_testing::TsStreamOptions options;
    options.packets = 100000;  // 18.8 MB, served again and again
    options.nullPerMille = 10;
    config->stream = dtv_testing::GenerateTs(options);
    config->loop = true;
    config->bytesPerSecond = rate;
    return config;
}

// The host: reads the pipe, and two client filters on a thread of their own.
class Host {
public:
    explicit Host(CDVBContext& dtv) : pipe(*dtv.PipeOutput()), m_dtv(dtv) {
        m_filterThread = std::thread([this] { ReadFilters(); });
    }
    ~Host() {
        m_stop = true;
        m_filterThread.join();
    }

    airtuner_bench::PipeHost pipe;

private:
    void ReadFilters() {
        std::vector<uint8_t> buffer(256 * 1024);
        while (!m_stop) {
            int got = 0;
            for (unsigned index = 0; index < 2; ++index) {
                got += std::max(
                    m_dtv.FilterRead(index, buffer.data(), static_cast<int>(buffer.size())), 0);
            }
            if (got == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    CDVBContext& m_dtv;
    std::thread m_filterThread;
    std::atomic<bool> m_stop{false};
};

// The library as the host has it after init, a switch and two filters.
struct Running {
    explicit Running(uint64_t rate) {
        fake_tunerfeed::SetConfig(PacedFeed(rate));
        dtv = std::make_unique<CDVBContext>(
            [] { return std::make_unique<CDVBDeviceKqz>(&fake_tunerfeed::GetDllDescriptor); });
        dtv->Init();
        host = std::make_unique<Host>(*dtv);
        SwitchTo(0);
        for (int service : {1, 2}) {
            const uint16_t video = dtv_testing::ServiceLayout(service).videoPid;
            dtv->FilterEnable(static_cast<unsigned>(dtv->FilterCreate(2, 0, 1, &video)));
        }
    }
    ~Running() {
        host.reset();
        dtv.reset();
        fake_tunerfeed::SetConfig(nullptr);
    }
    void SwitchTo(int service) {
        const auto layout = dtv_testing::ServiceLayout(service);
        const auto pids = layout.SwitchPids();
        dtv->SwitchChannel(474000000, layout.serviceId, 0, 0, 2, pids[0], pids[1], pids[2],
                           pids[3]);
    }
    // Overflows of the plug-in's buffer (bytes), the raw ring and the two
    // client rings (writes that emptied them).
    uint64_t PluginLost() { return fake_tunerfeed::Overflows(); }
    uint64_t RawOverflows() { return dtv->RawFilter()->Overflows(); }
    uint64_t ClientOverflows() {
        return dtv->ClientFilter(0)->Overflows() + dtv->ClientFilter(1)->Overflows();
    }
    std::unique_ptr<CDVBContext> dtv;
    std::unique_ptr<Host> host;
};

// The steps run from the slowest up; the rate counts only while every step
// so far ran clean, so one lucky step above a lossy one does not count.
double g_highestRate = 0;
bool g_overflowSeen = false;

// One paced run of 1.5 s per rate step (MB/s as the argument).
void BM_PacedRate(benchmark::State& state) {
    const uint64_t rate = static_cast<uint64_t>(state.range(0)) * kMegabyte;
    uint64_t pluginLost = 0;
    uint64_t raw = 0;
    uint64_t clients = 0;
    for (auto _ : state) {
        Running running(rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        pluginLost = running.PluginLost();
        raw = running.RawOverflows();
        clients = running.ClientOverflows();
        state.SetIterationTime(1.5);
    }
    state.counters["MB_per_s"] = static_cast<double>(state.range(0));
    state.counters["plugin_lost"] = static_cast<double>(pluginLost);
    state.counters["raw_overflows"] = static_cast<double>(raw);
    state.counters["client_overflows"] = static_cast<double>(clients);
    if (pluginLost + raw + clients != 0) {
        g_overflowSeen = true;
    } else if (!g_overflowSeen && static_cast<double>(rate) > g_highestRate) {
        g_highestRate = static_cast<double>(rate);
    }
}

std::vector<double> g_switch;

// Switches back and forth at the densest multiplex's rate.
void BM_SwitchLatency(benchmark::State& state) {
    Running running(static_cast<uint64_t>(kDensestMultiplex));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int service = 0;
    for (auto _ : state) {
        service = 1 - service;
        running.host->pipe.Watch(dtv_testing::ServiceLayout(service).videoPid);
        running.SwitchTo(service);
        const auto returned = Clock::now();
        const auto arrived = std::max(running.host->pipe.Arrival(), returned);
        g_switch.push_back(std::chrono::duration<double, std::milli>(arrived - returned).count());
        state.SetIterationTime(std::chrono::duration<double>(arrived - returned).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

BENCHMARK(BM_PacedRate)
    ->Arg(35)
    ->Arg(70)
    ->Arg(140)
    ->Arg(210)
    ->Arg(280)
    ->Arg(420)
    ->Arg(560)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchLatency)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    airtuner_bench::ScopedRoot root;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nHighest paced rate up to which no step overflowed a ring: %.0f MB/s; ratio to the "
        "densest "
        "multiplex (7 MB/s): %.1f (goal 10)\n",
        g_highestRate / 1e6, g_highestRate / kDensestMultiplex);
    std::printf(
        "Switch latency, call return to the first packet of the new PIDs at the reader: "
        "p50 %.2f ms, p95 %.2f ms (the device-read thread waits 10 ms after an empty "
        "read)\n",
        Percentile(g_switch, 0.5), Percentile(g_switch, 0.95));
    return 0;
}

// 10,000 progress blocks from the stand-in engine through the engine
// message thread to the tree window (a block on the process heap, a record,
// a post, the block freed, the 1-ms pause), against the floor: 10,000 raw
// thread messages posted to a thread that reads them with GetMessage.
// Goal: at most 1.2 ms a message; the pause is the only designed extra, so
// the 10,000 pauses alone are measured too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "common_bench_ratio.h"
#include "engine_block_bytes.h"
#include "fake_engine_owner.h"
#include "mlsv/engine/bt_message_thread.h"
#include "mlsv/engine/vod_engine_exports.h"
#include "platform/clock.h"
#include "platform/library.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "vodengine_standin/vodengine_standin.h"

namespace ui = plat::ui;

namespace {

constexpr int kMessages = 10000;
constexpr uint32_t kRawMessage = 0x8100;

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string text(path.data(), length > 0 ? static_cast<size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

void SetCounters(benchmark::State& state) {
    const double messages = static_cast<double>(state.iterations()) * kMessages;
    state.counters["items_per_second"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    state.counters["s_per_message"] =
        benchmark::Counter(messages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RawThreadMessages(benchmark::State& state) {
    std::atomic<uint32_t> receiverId{0};
    plat::Event done(plat::EventReset::Auto);
    std::thread receiver([&] {
        ui::Msg msg;
        ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_NOREMOVE);
        receiverId = plat::GetCurrentThreadId();
        int count = 0;
        while (ui::GetMessage(&msg)) {
            if (msg.message == kRawMessage && ++count == kMessages) {
                count = 0;
                done.Set();
            }
        }
    });
    while (receiverId == 0) {
        std::this_thread::yield();
    }
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            ui::PostThreadMessage(receiverId, kRawMessage, static_cast<ui::WParam>(i), 0);
        }
        done.Wait();
    }
    ui::PostThreadMessage(receiverId, ui::WM_QUIT, 0, 0);
    receiver.join();
    SetCounters(state);
}

// The designed pause alone: 10,000 one-millisecond sleeps of the platform.
void BM_PausesAlone(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            plat::Sleep(CBtMessageThread::kPauseMs);
        }
    }
    SetCounters(state);
}

void BM_EngineProgressToWindow(benchmark::State& state) {
    const plat::LibraryHandle engine = plat::LoadLibrary(ProgramFolder() + "/vodengine.dll");
    auto create = reinterpret_cast<VodCreatePublicVodInstanceFn>(
        plat::GetProcAddress(engine, "CreatePublicVodInstance"));
    auto setParam = reinterpret_cast<VodSetParamExFn>(plat::GetProcAddress(engine, "SetParamEx"));
    auto destroy = reinterpret_cast<VodDestroyVodInstanceFn>(
        plat::GetProcAddress(engine, "DestroyVodInstance"));
    auto send = reinterpret_cast<VodStandinSendFn>(plat::GetProcAddress(engine, "VodStandinSend"));
    if (!create || !setParam || !destroy || !send) {
        state.SkipWithError("the stand-in engine vodengine.dll is not beside the benchmark");
        return;
    }
    FakeEngineOwner owner(false);
    CBtMessageThread thread(&owner);
    thread.Start();
    const int32_t instance = create();
    setParam(instance, "BtMsgTID", std::to_string(thread.GetThreadId()).c_str());
    const std::string block =
        engine_test::ProgressBlock("http://v.host/movie.pmv", "movie.pmv", 50.0f, 512.0f, 0);
    for (auto _ : state) {
        const size_t before = owner.window.Count(WM_MTL_DOWNLOAD_PROGRESS);
        for (int i = 0; i < kMessages; ++i) {
            send(TM_ENGINE_PROGRESS, block.data(), block.size(), 0);
        }
        owner.window.WaitFor(WM_MTL_DOWNLOAD_PROGRESS, before + kMessages, 120000);
    }
    destroy(instance);
    thread.Stop();
    plat::FreeLibrary(engine);
    SetCounters(state);
}

// One pass of 10,000 messages each, three times (medians compared).
BENCHMARK(BM_RawThreadMessages)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_PausesAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_EngineProgressToWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Against raw thread messages, and against the 1-ms pauses alone (the
    // second shows what the thread adds besides its designed pause).
    RatioReporter reporter({{"BM_EngineProgressToWindow", "BM_RawThreadMessages"},
                            {"BM_EngineProgressToWindow", "BM_PausesAlone"}},
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

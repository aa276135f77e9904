// Events fired on one thread and delivered to their sink on the source's
// loop thread (arguments copied, queued to the loop's message reading,
// dispatched to the sink by number) against raw cross-thread posts of a
// window message dispatched to a window procedure on the same kind of loop.
// Each iteration sends a batch and waits until all of it has arrived; the
// median of several repetitions is compared, as the machine may be busy.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/com/apartment.h"
#include "platform/com/connection.h"
#include "platform/com/event_sink.h"
#include "platform/com/object.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat;
using namespace plat::com;

constexpr Iid kEvents = MakeGuid("{0E0E0E0E-0000-4000-8000-00000000BE01}");
constexpr ui::MessageId kRawMessage = ui::WM_APP + 1;

std::atomic<int64_t> g_arrived{0};

ui::LResult RawProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam w, ui::LParam l) {
    if (message == kRawMessage) {
        g_arrived.fetch_add(1, std::memory_order_release);
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, w, l);
}

class Source : public ComObject<ConnectionPointContainerImpl> {
public:
    Source() : events_(Identity(), {kEvents}) { SetEventSource(&events_); }
    EventSource& events() { return events_; }

private:
    EventSource events_;
};

// The loop thread: a window for raw posts, a source with a connected sink.
struct Loop {
    std::thread thread;
    std::atomic<bool> ready{false};
    uint32_t threadId = 0;
    ui::Hwnd window;
    ComPtr<Source> source;

    void Start() {
        thread = std::thread([this] {
            CoInitialize();
            ui::WindowClassOptions cls;
            cls.name = "EventBench";
            cls.procedure = RawProc;
            ui::RegisterClass(cls);
            ui::CreateWindowOptions o;
            o.className = "EventBench";
            o.style = ui::WS_POPUP;
            window = ui::CreateWindowEx(o);
            source = ComPtr<Source>(new Source);
            ComPtr<DispatchEventSink> sink(new DispatchEventSink(kEvents));
            sink->On(
                1, [](const DispatchArgs&) { g_arrived.fetch_add(1, std::memory_order_release); });
            sink->Connect(source->Identity());
            threadId = ui::GetCurrentThreadId();
            ready = true;
            ui::Msg msg;
            while (ui::GetMessage(&msg)) {
                ui::DispatchMessage(msg);
            }
            sink->Disconnect();
            ui::DestroyWindow(window);
            CoUninitialize();
        });
        while (!ready) {
            std::this_thread::yield();
        }
    }
    void Stop() {
        ui::PostThreadMessage(threadId, ui::WM_QUIT, 0, 0);
        thread.join();
        source.Reset();
    }
};

Loop g_loop;

void WaitFor(int64_t count) {
    while (g_arrived.load(std::memory_order_acquire) < count) {
        std::this_thread::yield();
    }
}

constexpr int kBatch = 32;

void BM_RawCrossThreadPost(benchmark::State& state) {
    int64_t sent = g_arrived.load();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            ui::PostMessage(g_loop.window, kRawMessage, 0, 0);
        }
        WaitFor(sent += kBatch);
    }
}

void BM_EventFromAnotherThread(benchmark::State& state) {
    int64_t sent = g_arrived.load();
    const ComVariant argument = ComVariant::I4(7);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            if (g_loop.source->events().Fire(1, Args(argument)) != S_OK) {
                state.SkipWithError("fire failed");
                return;
            }
        }
        WaitFor(sent += kBatch);
    }
}

BENCHMARK(BM_RawCrossThreadPost)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_EventFromAnotherThread)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_loop.Start();
    PlatformUiRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_EventFromAnotherThread", "BM_RawCrossThreadPost"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_loop.Stop();
    benchmark::Shutdown();
    return 0;
}

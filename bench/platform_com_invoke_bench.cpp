// A dispatch call of a one-I4 method by number (argument block, table
// lookup, handler, I4 result) against a direct virtual call of the same
// handler. Also counts heap allocations per call: the dispatch path makes
// none.
#include <benchmark/benchmark.h>

#include "counting_new.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat;
using namespace plat::com;

// The handler both paths end in.
class Handler {
public:
    virtual ~Handler() = default;
    // Out of line, so both paths make a real call of it.
    [[gnu::noinline]] virtual int32_t Step(int32_t value) { return value + 1; }
};

class Object : public TableDispatch<ComObject<IDispatch>> {
public:
    explicit Object(Handler* handler) {
        table_.Method(1, "Step", {VT_I4}, [handler](const DispatchCall& c) {
            c.ReturnI4(handler->Step(c.I4(0)));
            return S_OK;
        });
    }
};

Handler* MakeHandler() {
    static Handler handler;
    return &handler;
}

void BM_DirectVirtualCall(benchmark::State& state) {
    Handler* handler = MakeHandler();
    benchmark::DoNotOptimize(handler);
    int32_t value = 0;
    for (auto _ : state) {
        value = handler->Step(value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_DispatchInvoke(benchmark::State& state) {
    ComPtr<IDispatch> object(new Object(MakeHandler()));
    ComVariant result;
    ComVariant argument = ComVariant::I4(0);
    const uint64_t before = vxt_testing::NewCalls();
    for (auto _ : state) {
        if (CallMethod(object.Get(), 1, Args(argument), &result) != S_OK) {
            state.SkipWithError("invoke failed");
            break;
        }
        argument.lVal = result.lVal;
    }
    state.counters["allocations_per_call"] =
        benchmark::Counter(static_cast<double>(vxt_testing::NewCalls() - before) /
                           static_cast<double>(state.iterations()));
}

BENCHMARK(BM_DirectVirtualCall);
BENCHMARK(BM_DispatchInvoke);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_DispatchInvoke", "BM_DirectVirtualCall"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

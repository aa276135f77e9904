// A full progress exchange within the process (the sender builds the type-5
// block, the stand-in bus calls the responder, the reply is parsed, both
// blocks freed) against a direct call of the same responder on a prebuilt
// request block (the floor).
#include <benchmark/benchmark.h>

#include "medialib_bus_bench.h"
#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/bus/upload_senders.h"

namespace {

std::vector<uint8_t> g_progress;

// The responder: answers each request with a progress reply block.
int32_t AddRef(IModule*) {
    return 1;
}
int32_t Release(IModule*) {
    return 1;
}
int32_t QueryModule(IModule*, int32_t, IModule**) {
    return 1;
}
int32_t OnMessage(IModule*, const void* block, void** reply) {
    if (block == nullptr || reply == nullptr) {
        return 1;
    }
    BusBlockOptions options;
    options.sender = "orvclipcore";
    options.type = ReadBusMessage(block).type;
    options.subtype = BUS_SUBTYPE_DATA_STREAM;
    options.payload = g_progress.data();
    options.payloadBytes = static_cast<uint32_t>(g_progress.size());
    options.length = static_cast<int32_t>(g_progress.size());
    *reply = AllocBusReply(theMessageBus, options);
    return 0;
}
const IModuleVtbl kResponderTable = {AddRef, Release, QueryModule, OnMessage};
IModule g_responder = {&kResponderTable};

void BM_DirectResponderCall(benchmark::State& state) {
    UGCSpace::CRequestUploadFileProgressMsgSender sender;
    sender.SetKey(kBenchKey);
    sender.Attach();
    void* request = sender.BuildMessage();
    for (auto _ : state) {
        void* reply = nullptr;
        g_responder.lpVtbl->OnMessage(&g_responder, request, &reply);
        if (reply == nullptr) {
            state.SkipWithError("no reply");
            break;
        }
        theMessageBus->lpVtbl->FreeMessage(theMessageBus, reply);
    }
    sender.FreeMessage(&request);
}

void BM_ProgressExchange(benchmark::State& state) {
    UGCSpace::CRequestUploadFileProgressMsgSender sender;
    sender.SetKey(kBenchKey);
    sender.Attach();
    for (auto _ : state) {
        UGCSpace::CUploadFileProgressReponse response;
        if (!sender.Send(&response) || response.GetUploadId() != kBenchUploadId) {
            state.SkipWithError("no progress reply");
            break;
        }
    }
}

BENCHMARK(BM_DirectResponderCall)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProgressExchange)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    BusBenchRoot root;
    g_progress = BenchProgressPayload();
    CMessageBusLib lib;  // deroz.dll beside the benchmark
    if (!root.Ok() || theMessageBus == nullptr) {
        std::fprintf(stderr, "no bus\n");
        return 1;
    }
    theMessageBus->lpVtbl->RegisterModule(theMessageBus, "orvclipcore", &g_responder);
    benchmark::Initialize(&argc, argv);
    BusRatioReporter reporter({{"BM_ProgressExchange", "BM_DirectResponderCall"}}, 0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theMessageBus->lpVtbl->UnregisterModule(theMessageBus, "orvclipcore");
    return 0;
}

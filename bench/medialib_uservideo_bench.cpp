// The bus module's cost per message: a type-6 progress message through
// OnMessage (decode, new record, post) against a platform PostMessage of a
// prebuilt record, each read off the window's queue in the same loop.
// And GetAll of 10,000 upload-complete entities (copies, then sorted)
// against copying 10,000 entities into a vector.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "medialib_bus_bench.h"
#include "mlsv/uservideo/reelbox_module.h"
#include "mlsv/uservideo/upload_complete_list.h"
#include "mlsv/uservideo/upload_messages.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

using UGCSpace::UploadCompleteEntity;

namespace {

constexpr int kEntities = 10000;

// Only the address of this record matters to Procedure: it is posted again each iteration and
// never freed.
tagUploadProgress g_prebuilt;
plat::ui::Hwnd g_window;

// Frees what the module posts; the prebuilt record stays.
plat::ui::LResult Procedure(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                            plat::ui::WParam wParam, plat::ui::LParam lParam) {
    // Frees records posted by the module but skips the prebuilt one, which is static and reused.
    if (message == WM_MTL_UPLOAD_PROGRESS) {
        if (wParam != reinterpret_cast<plat::ui::WParam>(&g_prebuilt)) {
            FreeUploadMessageRecord(message, wParam);
        }
        return 0;
    }
    return plat::ui::DefWindowProc(hwnd, message, wParam, lParam);
}

class BenchOwner : public IUploadListOwner {
public:
    plat::ui::Hwnd GetListWindow() const override { return g_window; }
    void SetUploadMinLevel(int32_t) override {}
    void SetUploadFileTypes(const std::u16string&) override {}
};

// Takes one message from this thread's queue, for any window, and dispatches it so Procedure runs.
// Returns false when the queue is empty.
bool ReadOne() {
    plat::ui::Msg msg;
    if (!plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
        return false;
    }
    plat::ui::DispatchMessage(msg);
    return true;
}

void BM_PostPrebuiltRecord(benchmark::State& state) {
    for (auto _ : state) {
        // Posts the same record each time, so this side allocates nothing.
        plat::ui::PostMessage(g_window, WM_MTL_UPLOAD_PROGRESS,
                              reinterpret_cast<plat::ui::WParam>(&g_prebuilt), 0);
        if (!ReadOne()) {
            state.SkipWithError("nothing posted");
            break;
        }
    }
}

void BM_ModuleProgressMessage(benchmark::State& state) {
    // The block is built once: the header, then the payload at BUS_PAYLOAD_OFFSET. Every iteration
    // reuses it.
    const std::vector<uint8_t> payload = BenchProgressPayload();
    std::vector<uint8_t> block(BUS_PAYLOAD_OFFSET + payload.size());
    auto* head = reinterpret_cast<tagBusMessage*>(block.data());
    std::strcpy(head->sender, "orvclipcore");
    head->type = 6;
    head->subtype = BUS_SUBTYPE_DATA_STREAM;
    head->length = static_cast<int32_t>(payload.size());
    std::memcpy(block.data() + BUS_PAYLOAD_OFFSET, payload.data(), payload.size());
    for (auto _ : state) {
        // OnMessage is called directly. A posted record must then be waiting, and ReadOne delivers
        // it to Procedure, which frees it.
        theBusModule.OnMessage(block.data(), nullptr);
        if (!ReadOne()) {
            state.SkipWithError("nothing posted");
            break;
        }
    }
}

// The entities both benchmarks copy, in ascending id.
const std::vector<UploadCompleteEntity>& Entities() {
    static const std::vector<UploadCompleteEntity> entities = [] {
        std::vector<UploadCompleteEntity> made(kEntities);
        for (int i = 0; i < kEntities; ++i) {
            made[i].m_uploadId = i;
            // The timestamps are scattered, so timestamp order differs from id order: i = 1 gives
            // 2919, and i = 2 gives 5838 % 5000 = 838. The title letters cycle from a to z.
            made[i].m_timestamp = (i * 7919) % 5000;
            made[i].SetTitle(u"holiday video number " + std::u16string(1, u'a' + i % 26));
            made[i].SetFilePath(u"C:\\Videos\\holiday-2011-part.mp4");
            made[i].SetUrlKey(u"5f3a9c0e2b");
        }
        return made;
    }();
    return entities;
}

void BM_GetAllEntities(benchmark::State& state) {
    // The list is filled once, outside the timing.
    CUploadCompleteList list;
    for (const UploadCompleteEntity& entity : Entities()) {
        list.Add(entity);
    }
    for (auto _ : state) {
        std::vector<UploadCompleteEntity*> all;
        list.GetAll(&all);
        benchmark::DoNotOptimize(all.data());
        DeleteUploadCompleteEntities(&all);
    }
}

void BM_CopyEntities(benchmark::State& state) {
    const std::vector<UploadCompleteEntity>& entities = Entities();
    for (auto _ : state) {
        std::vector<UploadCompleteEntity*> copies;
        // Reserving first means only the entity copies are allocated in the loop.
        copies.reserve(entities.size());
        for (const UploadCompleteEntity& entity : entities) {
            copies.push_back(new UploadCompleteEntity(entity));
        }
        benchmark::DoNotOptimize(copies.data());
        DeleteUploadCompleteEntities(&copies);
    }
}

BENCHMARK(BM_PostPrebuiltRecord)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_ModuleProgressMessage)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyEntities)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_GetAllEntities)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the heap: otherwise freeing 10,000 entities in
    // the order they were made gives the heap's top back to the system at
    // each iteration, and faulting it in again would dominate the copies.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The bus root must be ready before anything else is set up.
    BusBenchRoot root;
    if (!root.Ok()) {
        return 1;
    }
    g_prebuilt.key = kBenchKey;
    plat::ui::WindowClassOptions cls;
    cls.name = "BenchMediaTreeList";
    cls.procedure = Procedure;
    // The window is created with Procedure as its procedure, so both benchmarks' posts land in it.
    plat::ui::RegisterClass(cls);
    plat::ui::CreateWindowOptions options;
    options.className = cls.name;
    g_window = plat::ui::CreateWindowEx(options);
    BenchOwner owner;
    // Hooks the owner in so the module posts to g_window. It is unhooked before the window is
    // destroyed and before the owner goes out of scope.
    theBusModule.SetListWnd(&owner);
    benchmark::Initialize(&argc, argv);
    BusRatioReporter reporter({{"BM_ModuleProgressMessage", "BM_PostPrebuiltRecord", 10},
                               {"BM_GetAllEntities", "BM_CopyEntities", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theBusModule.SetListWnd(nullptr);
    plat::ui::DestroyWindow(g_window);
    return 0;
}

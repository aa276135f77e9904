// One tick of the upload queue's progress poll with ten uploading rows,
// the stand-in client answering at once, against its floor: ten raw bus
// exchanges of the same request and reply blocks (build, send, free).
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "medialib_bus_bench.h"
#include "mlc/uservideo/user_video_branch.h"
#include "mlsv/bus/bus_block.h"
#include "mlsv/bus/message_bus_lib.h"
#include "standin_bus_access.h"

namespace {

constexpr int kRows = 10;

// A flat tree: the items the branch makes, kept in insertion order.
class FlatTree : public IUserVideoTreeHost {
public:
    // data is owned by the tree and deleted in its destructor, unless it was freed through
    // FreeItemData first.
    struct Item {
        tagMediaItemData* data = nullptr;
        HTREELISTITEM parent = nullptr;
        bool expanded = true;
        CTreeListButtons* buttons = nullptr;
    };
    // The root has no data and no parent.
    FlatTree() { root_ = Make(nullptr, nullptr); }
    // Only items still in the map have their data deleted here. DeleteItem erases an entry without
    // deleting its data.
    ~FlatTree() override {
        for (auto& [key, item] : items_) {
            delete item.data;
        }
    }
    HTREELISTITEM GetRootItem() override { return root_; }
    HTREELISTITEM InsertItem(const std::u16string&, tagMediaItemData* data, HTREELISTITEM parent,
                             HTREELISTITEM, bool) override {
        return Make(data, parent);
    }
    void DeleteItem(HTREELISTITEM item, bool) override { items_.erase(item); }
    void FreeItemData(tagMediaItemData* data) override { delete data; }
    bool IsValidItem(HTREELISTITEM item) override { return items_.count(item) != 0; }
    tagMediaItemData* GetItemData(HTREELISTITEM item) override {
        const auto it = items_.find(item);
        return it != items_.end() ? it->second.data : nullptr;
    }
    void SetItemText(HTREELISTITEM, const std::u16string&, bool) override {}
    // Scans in key order, which is creation order, so this returns the first item made under item.
    HTREELISTITEM GetChildItem(HTREELISTITEM item) override {
        for (auto& [key, value] : items_) {
            if (value.parent == item) {
                return key;
            }
        }
        return nullptr;
    }
    // With no siblings, any walk of the tree stops after the first child.
    HTREELISTITEM GetNextSiblingItem(HTREELISTITEM) override { return nullptr; }
    bool IsExpanded(HTREELISTITEM) override { return true; }
    void Expand(HTREELISTITEM, bool, bool) override {}
    HTREELISTITEM GetHotItem() override { return nullptr; }
    void SetItemHeight(HTREELISTITEM, int, bool) override {}
    bool GetItemRect(HTREELISTITEM, plat::fw::RECT*) override { return false; }
    void RepaintItem(HTREELISTITEM) override {}
    void Refresh() override {}
    void EnsureVisible(HTREELISTITEM) override {}
    // operator[] adds an entry for a handle the tree has not made.
    void SetItemButtons(HTREELISTITEM item, CTreeListButtons* buttons) override {
        items_[item].buttons = buttons;
    }
    CTreeListButtons* GetItemButtons(HTREELISTITEM item) override {
        const auto it = items_.find(item);
        return it != items_.end() ? it->second.buttons : nullptr;
    }
    plat::fw::HWND GetTreeWindow() override { return {}; }
    plat::fw::HWND GetPlayerWindow() override { return {}; }
    int ShowMessageBox(const std::u16string&, const std::u16string&, plat::fw::UINT) override {
        return 0;
    }
    void PlayFile(HTREELISTITEM, const std::u16string&) override {}
    void HideTips() override {}
    void ShowErrorTip(int, int, const std::u16string&) override {}
    void ShowListTip(int, int, int, HTREELISTITEM) override {}
    void SetHandCursor() override {}
    plat::fw::HBITMAP GetSkinImage(int) override { return nullptr; }

private:
    HTREELISTITEM Make(tagMediaItemData* data, HTREELISTITEM parent) {
        // Handles are counter values from 0x1001 upward, cast to pointers and never dereferenced.
        // Because they only increase, map order matches insertion order.
        auto* key = reinterpret_cast<HTREELISTITEM>(++next_);
        items_[key] = Item{data, parent};
        return key;
    }
    uintptr_t next_ = 0x1000;
    HTREELISTITEM root_;
    std::map<HTREELISTITEM, Item> items_;
};

std::u16string Key(int i) {
    return u"C:\\Videos\\clip-" + plat::Utf8ToUtf16(std::to_string(i)) + u".mp4";
}

// "orvclipcore" answering at once, keeping nothing: a command result for
// type 3, the prebuilt progress reply for everything else.
class AnsweringClient {
public:
    using Answer = std::function<void*(const BusMessageView&)>;
    // One static table serves every instance. object_ puts IModule first, so the IModule* handed
    // out by Interface can be cast back to Object* in OnMessage to reach the owner.
    explicit AnsweringClient(Answer answer) : answer_(std::move(answer)) {
        static const IModuleVtbl table = {AddRef, Release, QueryModule, OnMessage};
        object_.base.lpVtbl = &table;
        object_.owner = this;
    }
    IModule* Interface() { return &object_.base; }

private:
    struct Object {
        IModule base;
        AnsweringClient* owner;
    };
    static int32_t AddRef(IModule*) { return 1; }
    static int32_t Release(IModule*) { return 1; }
    static int32_t QueryModule(IModule*, int32_t, IModule**) { return 1; }
    // Answers only when both the block and the reply slot are given. The reply is whatever answer_
    // returns.
    static int32_t OnMessage(IModule* self, const void* block, void** reply) {
        if (block != nullptr && reply != nullptr) {
            *reply = reinterpret_cast<Object*>(self)->owner->answer_(ReadBusMessage(block));
        }
        return 0;
    }
    Object object_;
    Answer answer_;
};

// Members are destroyed in reverse order, so branch and tree go before client, and the bus access
// goes last.
struct Setup {
    StandinBusAccess access;
    std::unique_ptr<AnsweringClient> client;
    std::vector<uint8_t> reply;
    FlatTree tree;
    std::unique_ptr<CUserVideoBranch> branch;

    // The order matters: the bus must be ready and set as theMessageBus before the client
    // registers and the branch is built.
    bool Start() {
        if (!access.Ok()) {
            return false;
        }
        theMessageBus = access.Bus();
        reply = BenchProgressPayload();
        // Type 3 gets an encoded default command result; every other request gets the prebuilt
        // progress payload.
        client = std::make_unique<AnsweringClient>([this](const BusMessageView& request) {
            if (request.type == 3) {
                tagUploadCommandResult result;
                return AllocReply(record_kinds::Encode(WriteUploadCommandResult, result));
            }
            return AllocReply(reply);
        });
        access.Bus()->lpVtbl->RegisterModule(access.Bus(), "orvclipcore", client->Interface());
        branch = std::make_unique<CUserVideoBranch>(&tree);
        branch->SetClientLoader({[](plat::fw::HWND) {}, [] {}});
        branch->BuildUploadNodes();
        auto* list = new tagUploadFileList;
        for (int i = 0; i < kRows; ++i) {
            tagUploadFileEntry entry;
            // Each row is 8 MiB (8,388,608 bytes) with 1 MiB (1,048,576 bytes) uploaded.
            entry.fileSize = 8 << 20;
            entry.uploadedBytes = 1 << 20;
            entry.item.filePath = Key(i);
            entry.item.statusBits = 1;
            list->entries.push_back(entry);
        }
        branch->OnUploadList(list);
        // Start succeeds only if all ten rows reached the uploading map.
        return branch->UploadingMap().size() == kRows;
    }
    // The payload's size is given both as the payload byte count and as the length.
    void* AllocReply(const std::vector<uint8_t>& payload) {
        BusBlockOptions options;
        options.sender = "orvclipcore";
        options.subtype = 6;
        options.payload = payload.data();
        options.payloadBytes = static_cast<uint32_t>(payload.size());
        options.length = static_cast<int32_t>(payload.size());
        return AllocBusReply(access.Bus(), options);
    }
};

// Set in main once Start succeeds, before the benchmarks run.
Setup* g_setup = nullptr;

void BM_PollTick(benchmark::State& state) {
    for (auto _ : state) {
        g_setup->branch->PollUploadProgress();
    }
}

void BM_RawExchanges(benchmark::State& state) {
    // The ten request payloads are encoded once, outside the loop, each with flags 1 and one row's
    // key.
    IMessageBus* bus = g_setup->access.Bus();
    std::vector<std::vector<uint8_t>> payloads;
    for (int i = 0; i < kRows; ++i) {
        tagOptionalText key;
        key.flags = 1;
        key.key = Key(i);
        payloads.push_back(record_kinds::Encode(WriteOptionalText, key));
    }
    for (auto _ : state) {
        for (const auto& payload : payloads) {
            BusBlockOptions options;
            // Type 5 is not 3, so the client answers each exchange with the progress payload.
            options.type = 5;
            options.subtype = 6;
            options.payload = payload.data();
            options.payloadBytes = static_cast<uint32_t>(payload.size());
            options.length = static_cast<int32_t>(payload.size());
            void* request = AllocBusMessage(bus, options);
            void* reply = nullptr;
            bus->lpVtbl->SendMessage(bus, "orvclipcore", request, &reply);
            // The request is freed after the send, and the reply only if the client gave one.
            bus->lpVtbl->FreeMessage(bus, request);
            if (reply != nullptr) {
                bus->lpVtbl->FreeMessage(bus, reply);
            }
        }
    }
}

BENCHMARK(BM_RawExchanges)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PollTick)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    BusBenchRoot root;
    if (!root.Ok()) {
        return 1;
    }
    Setup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "the stand-in bus did not start\n");
        return 1;
    }
    g_setup = &setup;
    benchmark::Initialize(&argc, argv);
    // The poll tick is paired with its floor of raw exchanges.
    BusRatioReporter reporter({{"BM_PollTick", "BM_RawExchanges", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Teardown runs in this order: the nodes and the branch go before the client is unregistered
    // and theMessageBus is cleared.
    setup.branch->RemoveUploadNodes();
    setup.branch.reset();
    setup.access.Bus()->lpVtbl->UnregisterModule(setup.access.Bus(), "orvclipcore");
    theMessageBus = nullptr;
    return 0;
}

// The control's bus module: the routing table (sender, type, subtype,
// length, window) with what reaches the window and what is allocated, the
// vendor list control's two texts read within their payload, the module's
// reference count and query, and messages arriving on the bus's thread
// while the window takes itself away.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bus_blocks.h"
#include "counting_new.h"
#include "fake_list_window.h"
#include "mlsv/bus/bus_block.h"
#include "mlsv/uservideo/reelbox_module.h"
#include "standin_bus_access.h"

namespace {

// None hands the module no window, Alive a live fake window, Dead one destroyed before the block
// arrives.
enum class Window { None, Alive, Dead };

// Counts are differences in this thread's allocation counters across a single delivery.
struct Counted {
    long news = 0;
    long deletes = 0;
};

// OnMessage on the test thread, counting its allocations.
Counted Deliver(const void* block) {
    // The counters are per thread and OnMessage runs here, so only work done on the test thread is
    // counted.
    const uint64_t news = vxt_testing::ThreadNewCalls();
    const uint64_t deletes = vxt_testing::ThreadDeleteCalls();
    // A real block returns 0; a null block returns 1 (see ReferencesAndQuery).
    EXPECT_EQ(theBusModule.OnMessage(block, nullptr), 0);
    return {static_cast<long>(vxt_testing::ThreadNewCalls() - news),
            static_cast<long>(vxt_testing::ThreadDeleteCalls() - deletes)};
}

// Each payload is an encoded record, and MakeBlock sizes the block to it, so the block ends
// exactly where the record does.
std::vector<uint8_t> DialogPayload() {
    tagUploadDialogInfo dialog;
    dialog.title = u"holiday";
    dialog.filePath = u"C:\\v\\holiday.avi";
    dialog.fileSize = 1 << 20;
    return EncodeRecord(WriteUploadDialogInfo, dialog);
}
std::vector<uint8_t> StatePayload() {
    tagUploadState state;
    state.key = u"C:\\v\\a.avi";
    state.state = 3;
    state.message = u"busy";
    return EncodeRecord(WriteUploadState, state);
}
std::vector<uint8_t> ResultPayload(int32_t code) {
    tagUploadCommandResult result;
    result.key = u"C:\\v\\a.avi";
    result.resultCode = code;
    result.message = u"message";
    return EncodeRecord(WriteUploadCommandResult, result);
}
std::vector<uint8_t> ProgressPayload() {
    tagUploadProgress progress;
    progress.key = u"C:\\v\\a.avi";
    progress.uploadedBytes = 512;
    progress.fileSize = 1024;
    progress.progress = 0.5f;
    return EncodeRecord(WriteUploadProgress, progress);
}
// Two entries whose ids differ, so the decoded order can be checked through the second id.
std::vector<uint8_t> ListPayload() {
    tagUploadFileList list;
    list.entries.resize(2);
    list.entries[0].uploadId = 11;
    list.entries[1].uploadId = 12;
    return EncodeRecord(WriteUploadFileList, list);
}

}  // namespace

// Each row sends one block and checks whether a message reached the window, which one, and whether
// this thread allocated. The rows show that the sender must match exactly, including case
// ("ClipSender" and "clipsender2" are refused). A zero or negative length is refused before
// decoding, a subtype other than 6 is refused, and each sender is served only for its own types.
TEST(ReelboxModule, RoutesEachSenderTypeAndSubtype) {
    constexpr plat::ui::MessageId kNothing = 0;
    struct Case {
        const char* sender;
        int32_t type;
        int32_t subtype;
        std::vector<uint8_t> payload;
        std::optional<int32_t> length;  // the field, when not the payload's size
        Window window;
        plat::ui::MessageId posted;
        bool allocates;  // a record is made (and freed when not posted)
    };
    // The orvclipcore type 2 rows with no window or a dead one still allocate, so their record is
    // built before the window is checked and then freed again, which the equal news and deletes
    // confirm.
    const Case cases[] = {
        {"clipsender", 0, 6, DialogPayload(), {}, Window::Alive, WM_MTL_UPLOAD_ADD, true},
        {"clipsender", 0, 7, DialogPayload(), {}, Window::Alive, kNothing, false},
        {"clipsender", 0, 6, DialogPayload(), 0, Window::Alive, kNothing, false},
        {"clipsender", 0, 6, DialogPayload(), -4, Window::Alive, kNothing, false},
        {"clipsender", 0, 6, DialogPayload(), {}, Window::None, kNothing, false},
        {"clipsender", 0, 6, DialogPayload(), {}, Window::Dead, kNothing, false},
        {"clipsender", 1, 6, StatePayload(), {}, Window::Alive, WM_MTL_UPLOAD_STATE, true},
        {"clipsender", 1, 6, StatePayload(), {}, Window::None, kNothing, false},
        {"clipsender", 2, 6, ResultPayload(8), {}, Window::Alive, kNothing, false},
        {"ClipSender", 0, 6, DialogPayload(), {}, Window::Alive, kNothing, false},
        {"clipsender2", 0, 6, DialogPayload(), {}, Window::Alive, kNothing, false},
        {"orvclipcore", 2, 6, ResultPayload(8), {}, Window::Alive, WM_MTL_UPLOAD_STATE, true},
        {"orvclipcore", 2, 6, ResultPayload(8), {}, Window::None, kNothing, true},
        {"orvclipcore", 2, 6, ResultPayload(8), {}, Window::Dead, kNothing, true},
        {"orvclipcore", 2, 7, ResultPayload(8), {}, Window::Alive, kNothing, false},
        {"orvclipcore", 2, 6, ResultPayload(8), 0, Window::Alive, kNothing, false},
        {"orvclipcore", 6, 6, ProgressPayload(), {}, Window::Alive, WM_MTL_UPLOAD_PROGRESS, true},
        {"orvclipcore", 6, 6, ProgressPayload(), {}, Window::None, kNothing, false},
        {"orvclipcore", 6, 3, ProgressPayload(), {}, Window::Alive, kNothing, false},
        {"orvclipcore", 8, 6, ListPayload(), {}, Window::Alive, WM_MTL_UPLOAD_LIST, true},
        {"orvclipcore", 8, 6, ListPayload(), {}, Window::Dead, kNothing, false},
        {"orvclipcore", 9, 6, ProgressPayload(), {}, Window::Alive, kNothing, false},
        {"orvclipcore", 0, 6, DialogPayload(), {}, Window::Alive, kNothing, false},
        {"orvclipcore", 1, 6, StatePayload(), {}, Window::Alive, kNothing, false},
        {"tessaly", 6, 6, ProgressPayload(), {}, Window::Alive, kNothing, false},
        {"zorbiant", 8, 6, ListPayload(), {}, Window::Alive, kNothing, false},
        {"", 0, 6, DialogPayload(), {}, Window::Alive, kNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sender) + " type " + std::to_string(c.type) + " subtype " +
                     std::to_string(c.subtype) + " window " +
                     std::to_string(static_cast<int>(c.window)));
        // A fresh window per row makes Received count only this row's messages.
        FakeListWindow window;
        if (c.window == Window::Dead) {
            window.Destroy();
        }
        // In the Dead rows the module still holds an owner, but that owner's window handle is
        // already gone.
        theBusModule.SetListWnd(c.window == Window::None ? nullptr : &window);
        BlockPtr block = MakeBlock(c.sender, c.type, c.subtype, c.payload, c.length);
        const Counted counted = Deliver(block.get());
        // Drain pumps the posted messages so that Received and PostedMessages see them.
        window.Drain();
        // Unset before the window leaves scope, so the module never keeps a pointer to a destroyed
        // object into the next row.
        theBusModule.SetListWnd(nullptr);
        if (c.posted == kNothing) {
            EXPECT_EQ(window.Received(), 0u);
            // Whatever was made was freed again.
            EXPECT_EQ(counted.news, counted.deletes);
        } else {
            ASSERT_EQ(window.Received(), 1u);
            EXPECT_EQ(window.PostedMessages()[0].message, c.posted);
            // The record travels in wParam alone; lParam stays 0.
            EXPECT_EQ(window.PostedMessages()[0].lParam, 0);
        }
        // Checked in both branches: a posted row must have built its record, and a refused row at
        // most built and freed one.
        EXPECT_EQ(counted.news > 0, c.allocates);
    }
}

// The default window keeps each record, so wParam still points at live decoded data after Drain.
TEST(ReelboxModule, DecodesTheRecordsItPosts) {
    FakeListWindow window;
    theBusModule.SetListWnd(&window);
    Deliver(MakeBlock("clipsender", 0, 6, DialogPayload()).get());
    Deliver(MakeBlock("orvclipcore", 2, 6, ResultPayload(8)).get());
    Deliver(MakeBlock("orvclipcore", 2, 6, ResultPayload(0)).get());
    Deliver(MakeBlock("orvclipcore", 6, 6, ProgressPayload()).get());
    Deliver(MakeBlock("orvclipcore", 8, 6, ListPayload()).get());
    // A payload cut inside the key: posted with what was read.
    std::vector<uint8_t> cut = StatePayload();
    // Eight bytes end inside the key, so the decoder must stop at the payload's end rather than
    // read on.
    cut.resize(8);
    Deliver(MakeBlock("clipsender", 1, 6, cut).get());
    window.Drain();
    theBusModule.SetListWnd(nullptr);

    const auto& posted = window.PostedMessages();
    ASSERT_EQ(posted.size(), 6u);
    const auto* dialog = reinterpret_cast<const tagUploadDialogInfo*>(posted[0].wParam);
    EXPECT_EQ(dialog->title, u"holiday");
    EXPECT_EQ(dialog->fileSize, 1 << 20);
    // Type 2: 8 is success (state 0), anything else a failure (state 1).
    for (int i : {1, 2}) {
        const auto* state = reinterpret_cast<const tagUploadState*>(posted[i].wParam);
        EXPECT_EQ(state->key, u"C:\\v\\a.avi");
        EXPECT_EQ(state->state, i == 1 ? 0 : 1);
        EXPECT_EQ(state->message, u"message");
        EXPECT_EQ(state->text3, u"");
    }
    const auto* progress = reinterpret_cast<const tagUploadProgress*>(posted[3].wParam);
    EXPECT_EQ(progress->uploadedBytes, 512);
    EXPECT_FLOAT_EQ(progress->progress, 0.5f);
    const auto* list = reinterpret_cast<const tagUploadFileList*>(posted[4].wParam);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[1].uploadId, 12);
    const auto* partial = reinterpret_cast<const tagUploadState*>(posted[5].wParam);
    EXPECT_EQ(partial->key, u"");
    // Fields that were not reached keep their defaults: an empty key and state 0.
    EXPECT_EQ(partial->state, 0);
}

// Blocks from "tessaly" carry two options for the owner: a level read as a decimal number and a
// UTF-16 file-type text. Per the rows, leading digits count ("12abc" gives 12, "x1" gives 0) and
// overflow clamps to INT32_MAX. A length of 1 on "42" reads only "4", a length of 6 bytes reads
// three UTF-16 units, "*.m", and a dangling odd byte is dropped.
TEST(ReelboxModule, VendorListTextsAreReadWithinTheirPayload) {
    FakeListWindow window;
    struct Case {
        int32_t type;
        int32_t subtype;
        std::vector<uint8_t> payload;  // the block ends right after it
        std::optional<int32_t> length;
        std::vector<int32_t> levels;
        std::vector<std::u16string> types;
    };
    const std::vector<uint8_t> mp4 = Utf16(u"*.mp4;*.avi");
    std::vector<uint8_t> terminated = mp4;
    // A NUL unit followed by 'x': the text must stop at the terminator and ignore what follows.
    terminated.insert(terminated.end(), {0, 0, 'x', 0});
    std::vector<uint8_t> oddLength = mp4;
    oddLength.push_back('z');
    const Case cases[] = {
        {20483, 3, Ascii(std::string("7\0", 2)), {}, {7}, {}},
        {20483, 3, Ascii("x1"), {}, {0}, {}},
        {20483, 3, Ascii("12abc"), {}, {12}, {}},
        {20483, 3, Ascii("99999999999"), {}, {INT32_MAX}, {}},
        {20483, 3, Ascii("42"), {}, {42}, {}},  // unterminated: ends with the block
        {20483, 3, Ascii("42"), 1, {4}, {}},    // read only within the length
        {20483, 3, {}, {}, {0}, {}},
        {20483, 6, Ascii("7"), {}, {}, {}},
        {20485, 7, terminated, {}, {}, {u"*.mp4;*.avi"}},
        {20485, 7, mp4, {}, {}, {u"*.mp4;*.avi"}},  // unterminated
        {20485, 7, oddLength, {}, {}, {u"*.mp4;*.avi"}},
        {20485, 7, mp4, 6, {}, {u"*.m"}},
        {20485, 7, Utf16(std::u16string(1, u'\0')), {}, {}, {}},  // empty text
        {20485, 7, {}, {}, {}, {}},
        {20485, 7, mp4, -2, {}, {}},
        {20485, 6, mp4, {}, {}, {}},
        {20484, 3, Ascii("7"), {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " subtype " + std::to_string(c.subtype) + " bytes " +
                     std::to_string(c.payload.size()));
        // A new owner per row, so Levels and TypeTexts hold only this row's calls.
        FakeListWindow owner;
        theBusModule.SetListWnd(&owner);
        Deliver(MakeBlock("tessaly", c.type, c.subtype, c.payload, c.length).get());
        theBusModule.SetListWnd(nullptr);
        EXPECT_EQ(owner.Levels(), c.levels);
        EXPECT_EQ(owner.TypeTexts(), c.types);
        // These options reach the owner's interface methods directly and are never posted to the
        // window.
        EXPECT_EQ(owner.Received(), 0u);
    }
    // A window that is set but gone still takes the options; none set: nothing.
    window.Destroy();
    // The destroyed but still set window receives level 5; after unsetting, level 6 goes nowhere.
    theBusModule.SetListWnd(&window);
    Deliver(MakeBlock("tessaly", 20483, 3, Ascii("5")).get());
    theBusModule.SetListWnd(nullptr);
    Deliver(MakeBlock("tessaly", 20483, 3, Ascii("6")).get());
    EXPECT_EQ(window.Levels(), std::vector<int32_t>{5});
}

TEST(ReelboxModule, ReferencesAndQuery) {
    EXPECT_EQ(theBusModule.OnMessage(nullptr, nullptr), 1);
    IModule* self = &theBusModule;
    EXPECT_EQ(self->lpVtbl->OnMessage(self, nullptr, nullptr), 1);

    // Preset to a marker so the test can see that an unknown query id leaves the output untouched.
    IModule* out = reinterpret_cast<IModule*>(0x1234);
    EXPECT_EQ(self->lpVtbl->QueryModule(self, 66, &out), 1);
    EXPECT_EQ(out, reinterpret_cast<IModule*>(0x1234));
    // Id 65 answers with the module itself and returns 0.
    EXPECT_EQ(self->lpVtbl->QueryModule(self, 65, &out), 0);
    EXPECT_EQ(out, self);
    EXPECT_EQ(theBusModule.GetRefCount(), 1);  // no AddRef for the query

    EXPECT_EQ(self->lpVtbl->AddRef(self), 2);
    EXPECT_EQ(self->lpVtbl->Release(self), 1);
    // More releases than references: the static object stays, at 0.
    EXPECT_EQ(self->lpVtbl->Release(self), 0);
    EXPECT_EQ(self->lpVtbl->Release(self), 0);
    // After the over-release, AddRef counts up from 0, and the delivery below shows the module
    // still routes messages.
    EXPECT_EQ(self->lpVtbl->AddRef(self), 1);
    FakeListWindow window;
    theBusModule.SetListWnd(&window);
    Deliver(MakeBlock("orvclipcore", 6, 6, ProgressPayload()).get());
    EXPECT_TRUE(window.WaitFor(WM_MTL_UPLOAD_PROGRESS));
    theBusModule.SetListWnd(nullptr);
}

namespace {

// The window as the bus module may reach it: notes every use of its handle
// after it took itself away.
class ClearingWindow : public FakeListWindow {
public:
    // Records are freed on arrival, since each round posts messages without limit until told to
    // stop.
    ClearingWindow() : FakeListWindow(false) {}
    // A handle read after m_cleared is set means the module reached the window after
    // SetListWnd(nullptr) had returned.
    plat::ui::Hwnd GetListWindow() const override {
        if (m_cleared.load()) {
            m_lateUses.fetch_add(1);
        }
        return FakeListWindow::GetListWindow();
    }
    std::atomic<bool> m_cleared{false};
    mutable std::atomic<int> m_lateUses{0};
};

}  // namespace

// A real bus thread delivers an endless stream of orvclipcore blocks while, in each of twenty
// rounds, the window is removed from the module and destroyed mid-stream.
TEST(ReelboxModule, MessagesOnTheBusThreadWhileTheWindowGoes) {
    StandinBusAccess access;
    ASSERT_TRUE(access.Ok());
    IMessageBus* bus = access.Bus();
    // Registration is what makes PostMessage to "reelbox" reach the module on the bus's thread.
    ASSERT_EQ(bus->lpVtbl->RegisterModule(bus, "reelbox", &theBusModule), 0);
    const std::vector<uint8_t> progress = ProgressPayload();
    for (int round = 0; round < 20; ++round) {
        auto window = std::make_unique<ClearingWindow>();
        theBusModule.SetListWnd(window.get());
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            BusBlockOptions options;
            options.sender = "orvclipcore";
            options.subtype = BUS_SUBTYPE_DATA_STREAM;
            options.payload = progress.data();
            options.payloadBytes = static_cast<uint32_t>(progress.size());
            options.length = static_cast<int32_t>(progress.size());
            // The loop posts until stop is set, alternating types 6 and 2, and yields every 64
            // blocks so the bus thread can keep up.
            for (int i = 0; !stop.load(); ++i) {
                options.type = i % 2 == 0 ? 6 : 2;
                bus->lpVtbl->PostMessage(bus, "reelbox", AllocBusMessage(bus, options));
                if (i % 64 == 63) {
                    std::this_thread::yield();
                }
            }
        });
        // Waits until the window is actually receiving before removing it; a timeout here is
        // caught by the EXPECT_GT below.
        window->WaitFor(WM_MTL_UPLOAD_PROGRESS, 1, 20000);
        window->Drain();
        // The window's destruction: away from the module first, then gone.
        theBusModule.SetListWnd(nullptr);
        window->m_cleared = true;
        window->Destroy();
        // The test requires that no read of the window handle happens after SetListWnd(nullptr)
        // returned.
        EXPECT_EQ(window->m_lateUses.load(), 0);
        EXPECT_GT(window->Received(), 0u);
        // The poster is stopped only after the window is gone, so blocks keep arriving throughout
        // the removal.
        stop = true;
        poster.join();
        // Pending deliveries must finish before the window object is freed.
        access.WaitIdle();
        window.reset();
    }
    ASSERT_EQ(bus->lpVtbl->UnregisterModule(bus, "reelbox"), 0);
    // Every block from AllocBusMessage must have been freed by the time the module is
    // unregistered.
    EXPECT_EQ(access.Counters().liveBlocks, 0);
}

// The engine message thread's loop and its handlers.
#include "mlsv/engine/bt_message_thread.h"

#include <array>
#include <string>

#include "mlr/tree_messages.h"
#include "mls/io/post_task.h"
#include "mlsv/engine/engine_blocks.h"
#include "mlsv/engine/url_encode.h"
#include "platform/ansi_code_page_number.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/process_heap.h"
#include "platform/ui/message.h"

namespace ui = plat::ui;

namespace {

// The longest wait of Start() for the new thread's queue.
constexpr uint32_t kQueueReadyMs = 10000;

// A null block is no block; a pointer the process heap never gave out is
// neither read nor freed. `size` gets the block's size as the heap knows it.
bool IsReadableBlock(const void* block, uint32_t message, size_t* size) {
    // A null block is refused before the heap is asked, so `size` keeps whatever the caller set (0
    // at both call sites).
    if (block == nullptr) {
        return false;
    }
    *size = plat::HeapSize(plat::GetProcessHeap(), 0, block);
    // A pointer the heap does not know is logged and refused; the caller then neither reads it nor
    // frees it, so such a block stays where it is.
    if (*size == plat::kHeapSizeUnknown) {
        plat::OutputDebugString("BT Message Thread: message " + std::to_string(message) +
                                " carries a block that is not on the process heap; ignored");
        return false;
    }
    return true;
}

template <typename Record>
ui::WParam AsParam(Record* record) {
    return reinterpret_cast<ui::WParam>(record);
}

// Only called after IsReadableBlock accepted the block, so the heap frees only pointers it
// reported a size for.
void FreeBlock(void* block) {
    plat::HeapFree(plat::GetProcessHeap(), 0, block);
}

void* BlockOf(ui::WParam wParam) {
    return reinterpret_cast<void*>(wParam);
}

// The digits and minus sign are ASCII, so widening each char gives the same text: -12 becomes
// u"-12".
plat::WString Decimal(long long value) {
    const std::string text = std::to_string(value);
    return plat::WString(text.begin(), text.end());
}

constexpr uint32_t kFirstId = TM_ENGINE_NEW_TASK;
// Messages 1075 to 1118 have a slot each in the action table.
constexpr size_t kTableSize = 44;
// Ties the table's last slot to 1118: 1075 + 44 - 1 = 1118. Every message given a slot, the
// TM_LOAD_ ones included, must lie within 1075 to 1118.
static_assert(kFirstId + kTableSize - 1 == TM_ENGINE_FILE_SIZE);

}  // namespace

// Only the name is URL-encoded; the client id goes in as it stands. Example: clientId "C", oca 1,
// name "a b", code page 1252 gives "/action/dl_play.php?cid=C&oca=1&fname=a%20b&acp=1252".
plat::WString MakeDownloadStatisticsPath(const plat::WString& clientId, int oca,
                                         const plat::WString& name, unsigned codePage) {
    plat::WString fname = name;
    UrlEncode(fname);
    return u"/action/dl_play.php?cid=" + clientId + u"&oca=" + Decimal(oca) + u"&fname=" + fname +
           u"&acp=" + Decimal(codePage);
}

CBtMessageThread::CBtMessageThread(IEngineThreadOwner* owner) : m_pOwner(owner) {}

CBtMessageThread::~CBtMessageThread() = default;

plat::BOOL CBtMessageThread::Start() {
    // Reset first, so that a Set left from an earlier run cannot end the wait before the new
    // thread has made its queue.
    m_QueueReady.Reset();
    if (!StartThread(kThreadName)) {
        return FALSE;
    }
    // TRUE follows whenever the thread started, even when the 10-second wait runs out.
    m_QueueReady.Wait(kQueueReadyMs);
    return TRUE;
}

plat::BOOL CBtMessageThread::Stop() {
    // The exit request comes before the quit message. Whether GetMessage wakes for the quit or for
    // another message, the loop then sees the request and ends. An id of 0 means no thread, so
    // nothing is posted.
    RequestExit();
    if (const uint32_t id = GetThreadId(); id != 0) {
        ui::PostThreadMessage(id, ui::WM_QUIT, 0, 0);
    }
    return StopThread(nullptr, kStopMs);
}

uint32_t CBtMessageThread::ThreadWorkFunc() {
    ui::Msg msg;
    ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_NOREMOVE);  // makes the queue
    // Set only after the queue exists, so posts made as soon as Start returns are kept.
    m_QueueReady.Set();
    while (!IsExitRequested()) {
        // GetMessage returns false for WM_QUIT, which ends the loop even if the exit flag was not
        // seen.
        if (!ui::GetMessage(&msg)) {
            break;
        }
        HandleMessage(msg.message, msg.wParam, msg.lParam);
        plat::Sleep(kPauseMs);
    }
    // Whatever was posted after the end is not handled, but its blocks are
    // freed.
    while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
        FreeQueued(msg.message, msg.wParam);
    }
    return 0;
}

void CBtMessageThread::HandleMessage(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    using Action = void (*)(CBtMessageThread&, ui::WParam, ui::LParam);
    // Built once on first use (a static local). Slots without a handler stay null, so message
    // numbers in the range that have no slot are dropped.
    static const std::array<Action, kTableSize> kActions = [] {
        std::array<Action, kTableSize> table{};
        table[TM_ENGINE_NEW_TASK - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam l) {
            t.OnNewDownload(false, w, l);
        };
        table[TM_ENGINE_NEW_PLAY_TASK - kFirstId] =
            [](CBtMessageThread& t, ui::WParam w, ui::LParam l) { t.OnNewDownload(true, w, l); };
        table[TM_LOAD_LOCALMEDIA - kFirstId] = [](CBtMessageThread& t, ui::WParam, ui::LParam) {
            t.m_pOwner->LoadLocalMedia();
        };
        table[TM_LOAD_DOWNLOADS - kFirstId] = [](CBtMessageThread& t, ui::WParam, ui::LParam) {
            t.m_pOwner->LoadDownloads();
        };
        table[TM_LOAD_PLAYLISTS - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam l) {
            t.m_pOwner->LoadPlaylists(w, l);
        };
        table[TM_LOAD_PLAYLIST - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam l) {
            t.OnLoadPlaylist(w, l);
        };
        table[TM_ENGINE_BT_PROGRESS - kFirstId] = [](CBtMessageThread& t, ui::WParam w,
                                                     ui::LParam) {
            t.PassOnBlock(
                TM_ENGINE_BT_PROGRESS, w, WM_MTL_BT_PROGRESS,
                [](const void* b, size_t n) { return AsParam(MakeBtProgressCopy(b, n)); });
        };
        table[TM_ENGINE_INSTANCE - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam) {
            t.OnEngineInstance(w);
        };
        table[TM_ENGINE_PROGRESS - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam) {
            t.PassOnBlock(
                TM_ENGINE_PROGRESS, w, WM_MTL_DOWNLOAD_PROGRESS,
                [](const void* b, size_t n) { return AsParam(MakeProgressRecord(b, n)); });
        };
        table[TM_ENGINE_FILE_SIZE - kFirstId] = [](CBtMessageThread& t, ui::WParam w, ui::LParam) {
            t.PassOnBlock(TM_ENGINE_FILE_SIZE, w, WM_MTL_DOWNLOAD_SIZE,
                          [](const void* b, size_t n) { return AsParam(MakeSizeRecord(b, n)); });
        };
        return table;
    }();
    // Numbers outside 1075 to 1118 return here before the table is indexed; 1074 or 1119, for
    // example, are ignored.
    if (message < kFirstId || message >= kFirstId + kTableSize) {
        return;
    }
    if (const Action action = kActions[message - kFirstId]) {
        action(*this, wParam, lParam);
    }
}

void CBtMessageThread::PostRecord(uint32_t message, ui::WParam record) {
    // A failed post leaves the record with no owner, so it is freed here by its message kind.
    if (!ui::PostMessage(m_pOwner->GetTreeWindow(), message, record, 0)) {
        FreeEngineMessageRecord(message, record);
    }
}

void CBtMessageThread::OnNewDownload(bool play, ui::WParam wParam, ui::LParam lParam) {
    // Runs even for a null or foreign block, and always before the record is posted.
    m_pOwner->LoadDownloads();
    void* block = BlockOf(wParam);
    size_t size = 0;
    if (!IsReadableBlock(block, play ? TM_ENGINE_NEW_PLAY_TASK : TM_ENGINE_NEW_TASK, &size)) {
        return;
    }
    tagChannelDownload* record = MakeDownloadRecord(block, size);
    // The name is copied before the handoff because the window owns the record once
    // PostAddDownload is called and may delete it.
    const plat::WString name = record->name;
    intptr_t flags = 0;
    if (play) {
        flags |= kDownloadPlayNow;
    }
    if (lParam != 0) {
        flags |= kDownloadTellListWindow;
    }
    m_pOwner->PostAddDownload(record, flags);
    // Freeing the block here is safe because the record holds its own copies of the texts.
    FreeBlock(block);
    m_pOwner->PostStatistics(
        MakeDownloadStatisticsPath(GetClientId(), play ? 2 : 1, name, plat::GetACP()));
}

void CBtMessageThread::PassOnBlock(uint32_t message, ui::WParam wParam, uint32_t treeMessage,
                                   MakeRecord makeRecord) {
    void* block = BlockOf(wParam);
    size_t size = 0;
    if (!IsReadableBlock(block, message, &size)) {
        return;
    }
    // The block is freed only after makeRecord has read it; the record does not point into it.
    PostRecord(treeMessage, makeRecord(block, size));
    FreeBlock(block);
}

void CBtMessageThread::OnEngineInstance(ui::WParam wParam) {
    // Slot 0 takes the first id. A different id fills slot 1 only while slot 1 is empty, and later
    // ids are dropped. Ids 7, 7, 9, 11 leave slot 0 = 7 and slot 1 = 9.
    const auto id = static_cast<uint32_t>(wParam);
    std::atomic<uint32_t>& first = m_pOwner->EngineThreadIdSlot(0);
    std::atomic<uint32_t>& second = m_pOwner->EngineThreadIdSlot(1);
    uint32_t empty = 0;
    if (first.compare_exchange_strong(empty, id)) {
        return;
    }
    // On failure compare_exchange_strong writes the current value into `empty`, so it must be
    // reset to 0 before the second try.
    empty = 0;
    if (id != first.load()) {
        second.compare_exchange_strong(empty, id);
    }
}

void CBtMessageThread::OnLoadPlaylist(ui::WParam wParam, ui::LParam lParam) {
    // The name object is the receiver's whether or not it is used.
    auto* name = reinterpret_cast<plat::WString*>(wParam);
    if (name == nullptr) {
        return;
    }
    // Copied before the delete because the name object is freed here whether or not a load
    // follows; lParam 0 skips the load.
    const plat::WString copy = *name;
    delete name;
    if (lParam != 0) {
        m_pOwner->LoadPlaylist(copy, reinterpret_cast<MediaTreeItem>(lParam));
    }
}

// Queued engine blocks are freed without the heap-size check used by the handlers. A playlist name
// is deleted, and other messages carry nothing to free.
void CBtMessageThread::FreeQueued(uint32_t message, ui::WParam wParam) {
    switch (message) {
        case TM_ENGINE_NEW_TASK:
        case TM_ENGINE_NEW_PLAY_TASK:
        case TM_ENGINE_BT_PROGRESS:
        case TM_ENGINE_PROGRESS:
        case TM_ENGINE_FILE_SIZE:
            if (wParam != 0) {
                plat::HeapFree(plat::GetProcessHeap(), 0, BlockOf(wParam));
            }
            break;
        case TM_LOAD_PLAYLIST:
            delete reinterpret_cast<plat::WString*>(wParam);
            break;
        default:
            break;
    }
}

void FreeEngineMessageRecord(uint32_t message, ui::WParam record) {
    switch (message) {
        case WM_MTL_BT_PROGRESS:
            // The BT progress record is a byte array, so it is freed with delete[]; the other
            // three records are single objects.
            delete[] reinterpret_cast<uint8_t*>(record);
            break;
        case WM_MTL_ADD_DOWNLOAD:
            delete reinterpret_cast<tagChannelDownload*>(record);
            break;
        case WM_MTL_DOWNLOAD_PROGRESS:
            delete reinterpret_cast<tagDownloadProgress*>(record);
            break;
        case WM_MTL_DOWNLOAD_SIZE:
            delete reinterpret_cast<tagDownloadSizeInfo*>(record);
            break;
        default:
            break;
    }
}

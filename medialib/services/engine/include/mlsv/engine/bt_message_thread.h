// CBtMessageThread: the engine message thread. One thread without a window
// that lives as long as the media tree window. The download engine (which
// learns its id as the engine parameter "BtMsgTID") and the host's windows
// post thread messages to it; it turns each engine notification into a
// record of the control, posts it to the tree window and frees the engine's
// heap block. The tree window and the store use the same thread to load the
// store's files off the window's thread (TM_LOAD_...).
//
// Start() returns once the thread's queue takes messages, so the id can be
// published at once. Stop() asks the loop to end and wakes it with the quit
// message before the 100-ms stop, so an idle thread ends without being
// terminated; blocks still queued then are freed.
#pragma once

#include <cstdint>

#include "mls/threads/thread_object.h"
#include "mlsv/engine/engine_thread_owner.h"
#include "platform/sync.h"
#include "platform/ui/types.h"

class CBtMessageThread : public CThreadObject {
public:
    static constexpr const char16_t* kThreadName = u"BT Message Thread";
    // StopThread's limit.
    static constexpr int32_t kStopMs = 100;
    // The pause after every message, which spaces bursts of notifications.
    static constexpr uint32_t kPauseMs = 1;

    explicit CBtMessageThread(IEngineThreadOwner* owner);
    ~CBtMessageThread() override;

    // StartThread with the thread's name, then waits for its queue. TRUE
    // when the thread runs.
    plat::BOOL Start();
    // RequestExit, the quit message, StopThread(NULL, 100). TRUE when the
    // thread ended by itself.
    plat::BOOL Stop();

    // Handles one message as the loop does (the engine blocks are freed).
    void HandleMessage(uint32_t message, plat::ui::WParam wParam, plat::ui::LParam lParam);

protected:
    uint32_t ThreadWorkFunc() override;

private:
    void OnNewDownload(bool play, plat::ui::WParam wParam, plat::ui::LParam lParam);
    using MakeRecord = plat::ui::WParam (*)(const void* block, size_t size);
    // 1114, 1117, 1118: the block's record goes to the window as
    // `treeMessage`, then the block is freed; a null block does nothing.
    void PassOnBlock(uint32_t message, plat::ui::WParam wParam, uint32_t treeMessage,
                     MakeRecord makeRecord);
    void OnEngineInstance(plat::ui::WParam wParam);
    void OnLoadPlaylist(plat::ui::WParam wParam, plat::ui::LParam lParam);
    // Posts a record to the tree window; frees it when the post fails.
    void PostRecord(uint32_t message, plat::ui::WParam record);
    // Frees what a message left in the queue carries.
    static void FreeQueued(uint32_t message, plat::ui::WParam wParam);

    IEngineThreadOwner* const m_pOwner;
    plat::Event m_QueueReady;
};

// The statistics path of a new download: "oca" 1 for a plain one, 2 for
// one played at once.
plat::WString MakeDownloadStatisticsPath(const plat::WString& clientId, int oca,
                                         const plat::WString& name, unsigned codePage);

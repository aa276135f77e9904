/*
 * Drives the loaded engine library. Each public step first makes sure an engine instance exists
 * and knows which thread receives its messages, then issues a single call. EnsureEngine loads the
 * library and creates the instance only while none exists, and it sends the thread id again on
 * every call. Download commands are the ANSI address followed by a query holding the action, save
 * folder and file name. ReleaseEngine stops the given downloads, destroys the instance and marks
 * the link empty, so the next step starts over.
 */
#include "mlsv/engine/engine_steps.h"

#include "platform/multibyte.h"

namespace {

constexpr char kThreadIdParam[] = "BtMsgTID";

// A failed conversion becomes an empty string, so the command is still formed with that part
// empty.
std::string ToAnsi(const plat::WString& text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
}

// Requires seven entry points. Any other export that Load binds may be null without failing this
// check.
bool HasEntryPointsInUse(const CVodEngineApi& api) {
    return api.CreatePublicVodInstance && api.SetParamEx && api.PlayURL && api.StopFile &&
           api.GetRecvWndMsgThreadID && api.ShowPropertyDlg && api.DestroyVodInstance;
}

}  // namespace

// A failed load or a missing entry point returns FALSE and leaves the instance unset, so the next
// call tries again from the start. The thread id is set even on an existing instance, so a changed
// btThreadId reaches the engine.
plat::BOOL EnsureEngine(EngineLink& engine, uint32_t btThreadId) {
    if (engine.instance == kNoEngineInstance) {
        if (!engine.api.Load() || !HasEntryPointsInUse(engine.api)) {
            return FALSE;
        }
        engine.instance = engine.api.CreatePublicVodInstance();
    }
    engine.api.SetParamEx(engine.instance, kThreadIdParam, std::to_string(btThreadId).c_str());
    return TRUE;
}

std::string FormatEngineCommand(const plat::WString& address, int32_t action,
                                const plat::WString& saveDir, const plat::WString& saveFileName) {
    return ToAnsi(address) + "?URLAction=" + std::to_string(action) +
           "&SaveDir=" + ToAnsi(saveDir) + "&SaveFileName=" + ToAnsi(saveFileName);
}

namespace {

std::string CommandOf(const tagChannelDownload& download, int32_t action) {
    return FormatEngineCommand(download.address, action, download.saveDir, download.saveFileName);
}

}  // namespace

plat::BOOL StartEngineDownload(EngineLink& engine, uint32_t btThreadId,
                               const tagChannelDownload& download) {
    if (!EnsureEngine(engine, btThreadId)) {
        return FALSE;
    }
    engine.api.PlayURL(engine.instance, CommandOf(download, kEngineActionStart).c_str(), 0);
    return TRUE;
}

// Uses the same command format as the start step; only the action and the entry point that
// receives it differ.
plat::BOOL StopEngineDownload(EngineLink& engine, uint32_t btThreadId,
                              const tagChannelDownload& download) {
    if (!EnsureEngine(engine, btThreadId)) {
        return FALSE;
    }
    engine.api.StopFile(engine.instance, CommandOf(download, kEngineActionStop).c_str());
    return TRUE;
}

plat::BOOL ShowEngineSettings(EngineLink& engine, uint32_t btThreadId, plat::ui::Hwnd window) {
    if (!EnsureEngine(engine, btThreadId)) {
        return FALSE;
    }
    engine.api.ShowPropertyDlg(engine.instance, static_cast<uint32_t>(window.value), 1);
    return TRUE;
}

// Stops each running download and destroys the instance only when both of those entry points are
// bound. The instance is reset either way, so afterwards the link reads as empty.
void ReleaseEngine(EngineLink& engine, const std::vector<const tagChannelDownload*>& running) {
    if (engine.api.DestroyVodInstance && engine.api.StopFile) {
        for (const tagChannelDownload* download : running) {
            engine.api.StopFile(engine.instance, CommandOf(*download, kEngineActionStop).c_str());
        }
        engine.api.DestroyVodInstance(engine.instance);
    }
    engine.instance = kNoEngineInstance;
}

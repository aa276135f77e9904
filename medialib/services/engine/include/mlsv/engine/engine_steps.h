// The steps of the media tree window that drive the download engine: make
// sure the engine is there before each command, format a command address,
// start and stop a download, show the engine's settings, and release the
// engine when the window is destroyed. The window keeps the API and the
// instance (-1 while there is none) and calls these on its own thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mlr/store_records.h"
#include "mlsv/engine/vod_engine_api.h"
#include "platform/ui/types.h"

inline constexpr int32_t kNoEngineInstance = -1;
// URLAction values of a command address.
inline constexpr int32_t kEngineActionStart = 51;
inline constexpr int32_t kEngineActionStop = 40;

struct EngineLink {
    CVodEngineApi api;
    int32_t instance = kNoEngineInstance;
};

// Loads the engine and creates its instance when there is none (the seven
// entry points the window uses must all be there), then hands the engine
// the message thread's id as "BtMsgTID" again. FALSE skips the command.
plat::BOOL EnsureEngine(EngineLink& engine, uint32_t btThreadId);

// "<address>?URLAction=<action>&SaveDir=<dir>&SaveFileName=<file>" in the
// ANSI code page, the parts as they stand (the engine's own format).
std::string FormatEngineCommand(const plat::WString& address, int32_t action,
                                const plat::WString& saveDir, const plat::WString& saveFileName);

// PlayURL (instance, command 51, 0) / StopFile (instance, command 40) when
// EnsureEngine succeeds; FALSE when the command was skipped.
plat::BOOL StartEngineDownload(EngineLink& engine, uint32_t btThreadId,
                               const tagChannelDownload& download);
plat::BOOL StopEngineDownload(EngineLink& engine, uint32_t btThreadId,
                              const tagChannelDownload& download);
// ShowPropertyDlg (instance, window, 1) when EnsureEngine succeeds.
plat::BOOL ShowEngineSettings(EngineLink& engine, uint32_t btThreadId, plat::ui::Hwnd window);

// At the window's destruction, when DestroyVodInstance and StopFile are
// there: StopFile (40) for each running download, then DestroyVodInstance.
// The instance is forgotten either way.
void ReleaseEngine(EngineLink& engine, const std::vector<const tagChannelDownload*>& running);

// CVodEngineApi: the download engine library, loaded at run time from the
// path registered as the default value of HKEY_CLASSES_ROOT\zorbiantvod,
// with its 14 entry points looked up by name (a missing one stays null).
// The engine's steps the tree window runs (engine_steps.h) call through it.
#pragma once

#include <string>

#include "mlsv/engine/vod_engine_exports.h"
#include "platform/library.h"
#include "platform/win_types.h"

class CVodEngineApi {
public:
    CVodEngineApi() = default;
    ~CVodEngineApi();
    CVodEngineApi(const CVodEngineApi&) = delete;
    CVodEngineApi& operator=(const CVodEngineApi&) = delete;

    // Frees a library loaded before, then loads the registered one and binds
    // its entry points. FALSE without a usable registry value or when the
    // library does not load.
    plat::BOOL Load();
    void Unload();
    bool IsLoaded() const { return m_hModule != nullptr; }

    plat::LibraryHandle m_hModule = nullptr;
    VodCreateVodInstanceFn CreateVodInstance = nullptr;
    VodDestroyVodInstanceFn DestroyVodInstance = nullptr;
    VodStopFileFn StopFile = nullptr;
    VodPlayURLForTestFn PlayURLForTest = nullptr;
    VodPlayURLFn PlayURL = nullptr;
    VodShowPropertyDlgFn ShowPropertyDlg = nullptr;
    VodSetEchoSvrFn SetEchoSvr = nullptr;
    VodGetPlayingURLFn GetPlayingURL = nullptr;
    VodGetHttpURLFn GetHttpURL = nullptr;
    VodEventNotifyFn EventNotify = nullptr;
    VodSetParamFn SetParam = nullptr;
    VodSetParamExFn SetParamEx = nullptr;
    VodGetRecvWndMsgThreadIDFn GetRecvWndMsgThreadID = nullptr;
    VodCreatePublicVodInstanceFn CreatePublicVodInstance = nullptr;

private:
    void ClearEntryPoints();
};

// The registered library path (ANSI, at most 259 bytes); empty without one.
std::string FindVodEngineLibraryPath();

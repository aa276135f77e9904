// The bindings of the player package's user-video client (clipcore.dll)
// and upload dialog (ClipSender.dll), each one global object.
//
// Each library is registered as the default value of a key under
// HKEY_CLASSES_ROOT ("ClipcoreClient", "ClipSender") or lies beside the
// host program (package_library.h). A library that does not load leaves
// its binding empty; an export it lacks stays NULL; every call through an
// empty entry is skipped without a message.
//
// Threads. The client is loaded and initialised on a thread-pool worker
// (load_clipcore_task.h) and unloaded on the window's thread at a change
// of user: LoadAndInitialize and Unload run under one lock, so the library
// is never freed while a worker still runs its code. The upload dialog is
// used on the window's thread, except SetUploadFileType, which the bus
// module's thread calls under the module's window lock.
#pragma once

#include <string>
#include <vector>

#include "mls/threads/crit_section.h"
#include "mlsv/uservideo/user_video_exports.h"
#include "platform/library.h"
#include "platform/win_types.h"

class CClipcoreApi {
public:
    CClipcoreApi() = default;
    CClipcoreApi(const CClipcoreApi&) = delete;
    CClipcoreApi& operator=(const CClipcoreApi&) = delete;

    // TRUE at once when loaded already; else finds and loads the library
    // and binds "initialize" and "uninitialize". TRUE when it loaded.
    BOOL Load();
    // Load(), then "initialize" when bound; both under the binding's lock.
    // TRUE when the library is loaded.
    BOOL LoadAndInitialize();
    // "uninitialize" when bound, then frees the library and clears the
    // binding; waits for a LoadAndInitialize running on another thread.
    void Unload();

    BOOL IsLoaded();
    ClipcoreInitializeFunc GetInitialize();

    static std::u16string FindLibraryPath();

private:
    CCritSection m_lock;
    plat::LibraryHandle m_module = nullptr;
    ClipcoreInitializeFunc m_initialize = nullptr;
    ClipcoreUninitializeFunc m_uninitialize = nullptr;
};

class CUploadDialogApi {
public:
    CUploadDialogApi() = default;
    CUploadDialogApi(const CUploadDialogApi&) = delete;
    CUploadDialogApi& operator=(const CUploadDialogApi&) = delete;

    // TRUE at once when loaded already; else finds and loads the library
    // and binds its four exports. TRUE when it loaded.
    BOOL Load();
    // "UnInit" when bound, then frees the library and clears all five
    // fields (the window's destruction).
    void Unload();

    // Each call is skipped (FALSE) when its entry is not bound.
    BOOL Init();
    // `paths` may be empty: the library then gets NULL and 0.
    BOOL ShowUploadDialog(const std::u16string& userId, int32_t x, int32_t y,
                          const std::vector<std::u16string>& paths);
    BOOL SetUploadFileType(const std::u16string& fileTypes);

    BOOL IsLoaded() const { return m_module != nullptr; }
    BOOL HasShowUploadDialog() const { return m_showUploadDialog != nullptr; }

    static std::u16string FindLibraryPath();

private:
    plat::LibraryHandle m_module = nullptr;
    ClipSenderShowUploadDialogFunc m_showUploadDialog = nullptr;
    ClipSenderInitFunc m_init = nullptr;
    ClipSenderUnInitFunc m_unInit = nullptr;
    ClipSenderSetUploadFileTypeFunc m_setUploadFileType = nullptr;
};

extern CClipcoreApi theClipcoreApi;
extern CUploadDialogApi theUploadDialogApi;

// The media tree window's answer to the vendor list control's file types:
// when `text` is not empty and differs from `*stored`, stores it and hands
// it to the upload dialog's SetUploadFileType. TRUE when it was new.
BOOL UpdateUploadFileTypes(std::u16string* stored, const std::u16string& text,
                           CUploadDialogApi* api = &theUploadDialogApi);

/*
 * Two global wrappers load the packaged clip-core and clip-sender libraries on demand and bind
 * their exported entry points. Load finds the library path, loads it once and resolves the
 * exports. Any export may come back null, so each call through one checks it first. Unload calls
 * the library's uninitialize export, frees the library and nulls every pointer, so a later Load
 * starts over. CClipcoreApi holds its critical section in every method; CUploadDialogApi takes no
 * lock.
 */
#include "mlsv/uservideo/user_video_libraries.h"

#include "mlsv/bus/package_library.h"
#include "platform/codepage.h"
#include "platform/paths.h"

CClipcoreApi theClipcoreApi;
CUploadDialogApi theUploadDialogApi;

namespace {

plat::LibraryHandle LoadPackageLibrary(const std::u16string& path) {
    // The UTF-16 path goes through UTF-8 to the platform's narrow path form before loading.
    return plat::LoadLibrary(plat::ToNarrowPath(plat::Utf16ToUtf8(path)));
}

template <typename Func>
Func Bind(plat::LibraryHandle module, const char* name) {
    // A missing export yields null here, unchecked; callers test each bound pointer before use.
    return reinterpret_cast<Func>(plat::GetProcAddress(module, name));
}

}  // namespace

std::u16string CClipcoreApi::FindLibraryPath() {
    return FindPackageLibraryPath(u"ClipcoreClient", u"\\clipcore.dll");
}

BOOL CClipcoreApi::Load() {
    CCritSectionLock lock(&m_lock);
    // Already loaded: returns TRUE without reloading or rebinding the exports.
    if (m_module != nullptr) {
        return TRUE;
    }
    m_module = LoadPackageLibrary(FindLibraryPath());
    if (m_module == nullptr) {
        return FALSE;
    }
    m_initialize = Bind<ClipcoreInitializeFunc>(m_module, CLIPCORE_EXPORT_INITIALIZE);
    m_uninitialize = Bind<ClipcoreUninitializeFunc>(m_module, CLIPCORE_EXPORT_UNINITIALIZE);
    return TRUE;
}

BOOL CClipcoreApi::LoadAndInitialize() {
    CCritSectionLock lock(&m_lock);
    if (!Load()) {
        return FALSE;
    }
    // Initialize runs on every call, not just the first load, and a missing export still yields
    // TRUE.
    if (m_initialize != nullptr) {
        m_initialize();
    }
    return TRUE;
}

void CClipcoreApi::Unload() {
    CCritSectionLock lock(&m_lock);
    // Uninitialize must run before FreeLibrary, since the function lives inside the module being
    // freed.
    if (m_uninitialize != nullptr) {
        m_uninitialize();
    }
    if (m_module != nullptr) {
        plat::FreeLibrary(m_module);
    }
    // Pointers are reset even when nothing was loaded, so Load always sees a clean state.
    m_module = nullptr;
    m_initialize = nullptr;
    m_uninitialize = nullptr;
}

BOOL CClipcoreApi::IsLoaded() {
    CCritSectionLock lock(&m_lock);
    return m_module != nullptr;
}

ClipcoreInitializeFunc CClipcoreApi::GetInitialize() {
    CCritSectionLock lock(&m_lock);
    return m_initialize;
}

std::u16string CUploadDialogApi::FindLibraryPath() {
    return FindPackageLibraryPath(u"ClipSender", u"\\ClipSender.dll");
}

BOOL CUploadDialogApi::Load() {
    if (m_module != nullptr) {
        return TRUE;
    }
    m_module = LoadPackageLibrary(FindLibraryPath());
    if (m_module == nullptr) {
        return FALSE;
    }
    m_showUploadDialog =
        Bind<ClipSenderShowUploadDialogFunc>(m_module, CLIPSENDER_EXPORT_SHOW_UPLOAD_DIALOG);
    m_init = Bind<ClipSenderInitFunc>(m_module, CLIPSENDER_EXPORT_INIT);
    m_unInit = Bind<ClipSenderUnInitFunc>(m_module, CLIPSENDER_EXPORT_UNINIT);
    m_setUploadFileType =
        Bind<ClipSenderSetUploadFileTypeFunc>(m_module, CLIPSENDER_EXPORT_SET_UPLOAD_FILE_TYPE);
    return TRUE;
}

void CUploadDialogApi::Unload() {
    if (m_unInit != nullptr) {
        m_unInit();
    }
    if (m_module != nullptr) {
        plat::FreeLibrary(m_module);
    }
    m_module = nullptr;
    m_showUploadDialog = nullptr;
    m_init = nullptr;
    m_unInit = nullptr;
    m_setUploadFileType = nullptr;
}

BOOL CUploadDialogApi::Init() {
    // FALSE both before Load and when the library lacks the export.
    if (m_init == nullptr) {
        return FALSE;
    }
    m_init();
    return TRUE;
}

BOOL CUploadDialogApi::ShowUploadDialog(const std::u16string& userId, int32_t x, int32_t y,
                                        const std::vector<std::u16string>& paths) {
    if (m_showUploadDialog == nullptr) {
        return FALSE;
    }
    // The array points into the caller's strings, so it is valid only for this call; an empty list
    // passes null with count 0.
    std::vector<const char16_t*> array;
    array.reserve(paths.size());
    for (const std::u16string& path : paths) {
        array.push_back(path.c_str());
    }
    m_showUploadDialog(userId.c_str(), x, y, array.empty() ? nullptr : array.data(),
                       static_cast<int32_t>(array.size()));
    return TRUE;
}

BOOL CUploadDialogApi::SetUploadFileType(const std::u16string& fileTypes) {
    if (m_setUploadFileType == nullptr) {
        return FALSE;
    }
    m_setUploadFileType(fileTypes.c_str());
    return TRUE;
}

BOOL UpdateUploadFileTypes(std::u16string* stored, const std::u16string& text,
                           CUploadDialogApi* api) {
    // Empty text or text equal to the stored one changes nothing and returns FALSE. For example,
    // with "*.mp4" stored, "*.mp4" again returns FALSE without calling the library.
    if (text.empty() || text == *stored) {
        return FALSE;
    }
    *stored = text;
    // The stored text is updated first, and TRUE is returned even if the library has no file-type
    // export.
    api->SetUploadFileType(text);
    return TRUE;
}

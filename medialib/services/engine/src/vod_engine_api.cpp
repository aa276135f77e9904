/*
 * Finds the engine library's path in the registry, loads the library and binds its exports by name
 * into CVodEngineApi's function-pointer members. Load always calls Unload first, so a reload frees
 * the previous module and clears every pointer before binding again, and the destructor unloads as
 * well. No single export is checked during binding, so after Load returns TRUE any pointer may
 * still be null, and callers test the ones they use.
 */
#include "mlsv/engine/vod_engine_api.h"

#include <string>

#include "platform/registry.h"

namespace {

constexpr uint32_t kPathValueBytes = 260;

// Fn is deduced from the member passed in, so each export is cast to the signature that member
// declares.
template <typename Fn>
void Bind(plat::LibraryHandle module, const char* name, Fn* entry) {
    *entry = reinterpret_cast<Fn>(plat::GetProcAddress(module, name));
}

}  // namespace

// Reads the default value of the engine's key under HKEY_CLASSES_ROOT. It returns empty when the
// key cannot be opened, the query fails, or the value is not REG_SZ or REG_EXPAND_SZ.
std::string FindVodEngineLibraryPath() {
    plat::HKey key;
    if (plat::RegOpenKeyExA(plat::HKEY_CLASSES_ROOT, "zorbiantvod\\", plat::KEY_QUERY_VALUE,
                            &key) != plat::ERROR_SUCCESS) {
        return {};
    }
    char buffer[kPathValueBytes] = {};
    uint32_t size = sizeof buffer;
    uint32_t type = plat::REG_NONE;
    const plat::LStatus status = plat::RegQueryValueExA(key, "", &type, buffer, &size);
    // The key is closed before the status is checked, so every path past the open closes it.
    plat::RegCloseKey(key);
    if (status != plat::ERROR_SUCCESS || (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ)) {
        return {};
    }
    // The stored value need not end in a NUL. The length stops at the first NUL, at the reported
    // size or at the buffer's end, whichever comes first.
    size_t length = 0;
    while (length < size && length < sizeof buffer && buffer[length] != '\0') {
        ++length;
    }
    return std::string(buffer, length);
}

CVodEngineApi::~CVodEngineApi() {
    Unload();
}

// Clearing every pointer means that after Unload, or a load that fails, no pointer is left into a
// module that has been freed.
void CVodEngineApi::ClearEntryPoints() {
    CreateVodInstance = nullptr;
    DestroyVodInstance = nullptr;
    StopFile = nullptr;
    PlayURLForTest = nullptr;
    PlayURL = nullptr;
    ShowPropertyDlg = nullptr;
    SetEchoSvr = nullptr;
    GetPlayingURL = nullptr;
    GetHttpURL = nullptr;
    EventNotify = nullptr;
    SetParam = nullptr;
    SetParamEx = nullptr;
    GetRecvWndMsgThreadID = nullptr;
    CreatePublicVodInstance = nullptr;
}

void CVodEngineApi::Unload() {
    if (m_hModule != nullptr) {
        plat::FreeLibrary(m_hModule);
        m_hModule = nullptr;
    }
    ClearEntryPoints();
}

plat::BOOL CVodEngineApi::Load() {
    Unload();
    const std::string path = FindVodEngineLibraryPath();
    if (path.empty()) {
        return FALSE;
    }
    m_hModule = plat::LoadLibrary(path);
    if (m_hModule == nullptr) {
        return FALSE;
    }
    Bind(m_hModule, "CreateVodInstance", &CreateVodInstance);
    Bind(m_hModule, "DestroyVodInstance", &DestroyVodInstance);
    Bind(m_hModule, "StopFile", &StopFile);
    Bind(m_hModule, "PlayURLForTest", &PlayURLForTest);
    Bind(m_hModule, "PlayURL", &PlayURL);
    Bind(m_hModule, "ShowPropertyDlg", &ShowPropertyDlg);
    Bind(m_hModule, "SetEchoSvr", &SetEchoSvr);
    Bind(m_hModule, "GetPlayingURL", &GetPlayingURL);
    Bind(m_hModule, "GetHttpURL", &GetHttpURL);
    Bind(m_hModule, "EventNotify", &EventNotify);
    Bind(m_hModule, "SetParam", &SetParam);
    Bind(m_hModule, "SetParamEx", &SetParamEx);
    Bind(m_hModule, "GetRecvWndMsgThreadID", &GetRecvWndMsgThreadID);
    Bind(m_hModule, "CreatePublicVodInstance", &CreatePublicVodInstance);
    return TRUE;
}

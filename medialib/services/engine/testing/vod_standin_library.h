// Registers a stand-in engine library (standins/vodengine, built beside the
// test programs) as the engine under HKEY_CLASSES_ROOT\zorbiantvod, and
// reaches its test exports.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "mlsv/engine/vod_engine_api.h"
#include "platform/registry.h"
#include "vodengine_standin/vodengine_standin.h"

// Returns the directory of the running test program, read from the /proc/self/exe link. If
// readlink fails the text is empty, and so is the folder.
inline std::string TestProgramFolder() {
    std::vector<char> path(4096);
    // readlink does not terminate its result, so the returned length alone bounds the string.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string text(path.data(), length > 0 ? static_cast<size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// "vodengine.dll" or a variant ("vodengine_no_ShowPropertyDlg.dll");
// empty: no key at all.
// True when the key was written.
inline bool RegisterVodEngine(const std::string& file, uint32_t type = plat::REG_SZ) {
    // Any earlier key is deleted first, so passing an empty file leaves the engine unregistered.
    plat::RegDeleteTreeA(plat::HKEY_CLASSES_ROOT, "zorbiantvod");
    if (file.empty()) {
        return false;
    }
    // A bare file name is looked up beside the test program. Anything containing a slash or
    // backslash is used as given.
    const std::string path =
        file.find('/') == std::string::npos && file.find('\\') == std::string::npos
            ? TestProgramFolder() + "/" + file
            : file;
    plat::HKey key;
    if (plat::RegCreateKeyExA(plat::HKEY_CLASSES_ROOT, "zorbiantvod", plat::KEY_ALL_ACCESS, &key) !=
        0) {
        return false;
    }
    // type lets a test store a value that is not a string, which FindVodEngineLibraryPath rejects.
    // The size passed includes the terminating NUL.
    plat::RegSetValueExA(key, "", type, path.c_str(), static_cast<uint32_t>(path.size() + 1));
    plat::RegCloseKey(key);
    return true;
}

// The test exports of a loaded stand-in.
struct VodStandin {
    // Looks up each test export in the module the api loaded, so it must be built after Load has
    // succeeded.
    explicit VodStandin(const CVodEngineApi& api) {
        auto get = [&](const char* name) { return plat::GetProcAddress(api.m_hModule, name); };
        log = reinterpret_cast<VodStandinLogFn>(get("VodStandinLog"));
        clearLog = reinterpret_cast<VodStandinClearLogFn>(get("VodStandinClearLog"));
        send = reinterpret_cast<VodStandinSendFn>(get("VodStandinSend"));
        post = reinterpret_cast<VodStandinPostFn>(get("VodStandinPost"));
        threadId = reinterpret_cast<VodStandinThreadIdFn>(get("VodStandinThreadId"));
        waitFor = reinterpret_cast<VodStandinWaitForFn>(get("VodStandinWaitFor"));
    }
    // The members are called without checks, for example by Log, so Ok must be true before any of
    // them is used.
    bool Ok() const { return log && clearLog && send && post && threadId && waitFor; }
    std::string Log() const {
        std::string text;
        log(&text);
        return text;
    }

    VodStandinLogFn log = nullptr;
    VodStandinClearLogFn clearLog = nullptr;
    VodStandinSendFn send = nullptr;
    VodStandinPostFn post = nullptr;
    VodStandinThreadIdFn threadId = nullptr;
    VodStandinWaitForFn waitFor = nullptr;
};

/*
 * Works out the program's folders as UTF-8 text with forward slashes and caches each one. Every
 * getter goes through Lazy, which returns the cached field under m_mutex, or else computes it
 * outside the lock and keeps the first non-empty result. An empty result is not cached, so the
 * next call tries again. Server and userdata folders come from callbacks set by
 * RegisterConfigSource, which are kept under their own lock. ExpandMacros fills ${...}
 * placeholders with these folders.
 */
#include "common/app_path.h"

#include <algorithm>
#include <utility>

#include "app_path_reset.h"
#include "common/charset.h"
#include "platform/folders.h"

namespace {

struct ConfigSource {
    std::mutex mutex;
    std::function<CTextString()> getServer;
    std::function<CTextString()> getUserdata;
};

ConfigSource& Config() {
    static ConfigSource source;
    return source;
}

// Calls a copy of the callback after the lock is released, so the callback may itself call the
// getters. An unregistered callback gives an empty text, which Lazy leaves uncached.
CTextString CallSource(std::function<CTextString()> ConfigSource::*which) {
    std::function<CTextString()> get;
    {
        ConfigSource& source = Config();
        std::lock_guard<std::mutex> lock(source.mutex);
        get = source.*which;
    }
    return get ? get() : CTextString();
}

// A folder as a wide system call reports it: UTF-8, without a trailing
// backslash, normalised.
CTextString SystemFolder(const plat::WString& wide) {
    CTextString folder;
    WideToUtf8(wide, folder);
    // Only one trailing backslash is dropped; e.g. "C:\Windows\" becomes "C:/Windows" once
    // Normalize has run.
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    return CAppPath::Normalize(folder);
}

}  // namespace

CAppPath& CAppPath::GetInstance() {
    static CAppPath instance;
    return instance;
}

void ResetAppPath() {
    CAppPath& paths = CAppPath::GetInstance();
    std::lock_guard<std::mutex> lock(paths.m_mutex);
    // Clears the eight cached folders but not m_separator; the registered configuration callbacks
    // stay in place.
    for (const CAppPath::Field field :
         {&CAppPath::m_exeName, &CAppPath::m_modulePath, &CAppPath::m_windowsPath,
          &CAppPath::m_cachePath, &CAppPath::m_systemPath, &CAppPath::m_appPath,
          &CAppPath::m_serverPath, &CAppPath::m_userdataPath}) {
        (paths.*field).clear();
    }
}

void CAppPath::RegisterConfigSource(std::function<CTextString()> getServer,
                                    std::function<CTextString()> getUserdata) {
    ConfigSource& source = Config();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.getServer = std::move(getServer);
    source.getUserdata = std::move(getUserdata);
}

CTextString CAppPath::Lazy(Field field, const std::function<CTextString()>& compute) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!(this->*field).empty()) {
            return this->*field;
        }
    }
    // Computed outside the lock: a configuration source may call back here.
    CTextString value = compute();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Another thread may have stored a value while this one computed; the first stored value wins.
    if ((this->*field).empty()) {
        this->*field = std::move(value);
    }
    return this->*field;
}

void CAppPath::FillModuleFields() {
    CTextString full;
    WideToUtf8(plat::GetModuleFileNameW(), full);
    // Splits at whichever separator comes last, so mixed paths work; e.g. "C:\app/bin\Skylift.exe"
    // gives folder "C:/app/bin" and name "Skylift.exe". Without any separator, the whole text is
    // the name and the folder stays empty.
    const size_t slash = full.rfind('/');
    const size_t backslash = full.rfind('\\');
    size_t split = CTextString::npos;
    if (slash != CTextString::npos && backslash != CTextString::npos) {
        split = std::max(slash, backslash);
    } else {
        split = slash != CTextString::npos ? slash : backslash;
    }
    CTextString folder = split == CTextString::npos ? CTextString() : full.substr(0, split);
    CTextString name = split == CTextString::npos ? full : full.substr(split + 1);
    folder = Normalize(folder);

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_modulePath.empty()) {
        m_modulePath = std::move(folder);
    }
    if (m_exeName.empty()) {
        m_exeName = std::move(name);
    }
}

CTextString CAppPath::GetModulePath() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_modulePath.empty()) {
            return m_modulePath;
        }
    }
    // When the module file name held no folder, m_modulePath is still empty here, and Lazy falls
    // back to the current directory.
    FillModuleFields();
    return Lazy(&CAppPath::m_modulePath, [] { return SystemFolder(plat::GetCurrentDirectoryW()); });
}

CTextString CAppPath::GetExeName() {
    bool moduleKnown = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        moduleKnown = !m_modulePath.empty();
    }
    // The built-in name below is used only when the module file name yields no name.
    if (!moduleKnown) {
        FillModuleFields();
    }
    return Lazy(&CAppPath::m_exeName, [] { return CTextString("Skylift.exe"); });
}

CTextString CAppPath::GetAppPath() {
    return Lazy(&CAppPath::m_appPath, [this] { return GetModulePath(); });
}

CTextString CAppPath::GetSeparator() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_separator;
}

CTextString CAppPath::GetWindowsPath() {
    return Lazy(&CAppPath::m_windowsPath,
                [] { return SystemFolder(plat::GetWindowsDirectoryW()); });
}

CTextString CAppPath::GetSystemPath() {
    return Lazy(&CAppPath::m_systemPath, [] { return SystemFolder(plat::GetSystemDirectoryW()); });
}

CTextString CAppPath::GetCachePath() {
    return Lazy(&CAppPath::m_cachePath, [this] {
        // A temp folder of "/tmp/" gives "/tmp//.autoupdatecache", which Normalize reduces to
        // "/tmp/.autoupdatecache". The module folder is used only when no temp folder is reported.
        const CTextString temp = SystemFolder(plat::GetTempPathW());
        if (!temp.empty()) {
            return Normalize(temp + "/.autoupdatecache");
        }
        return Normalize(GetModulePath() + "/.autoupdatecache");
    });
}

CTextString CAppPath::GetServerPath() {
    return Lazy(&CAppPath::m_serverPath,
                [] { return Normalize(CallSource(&ConfigSource::getServer)); });
}

CTextString CAppPath::GetUserdataPath() {
    return Lazy(&CAppPath::m_userdataPath,
                [] { return Normalize(CallSource(&ConfigSource::getUserdata)); });
}

CTextString CAppPath::ExpandMacros(const CTextString& text) {
    CTextString result = text;
    // All six folders are worked out before any replacement, even for a text with no macro. A
    // value inserted for one macro is still searched by the macros later in the list.
    const std::pair<const char*, CTextString> macros[] = {
        {"${win}", GetWindowsPath()},   {"${cache}", GetCachePath()},
        {"${sys32}", GetSystemPath()},  {"${app}", GetAppPath()},
        {"${server}", GetServerPath()}, {"${userdata}", GetUserdataPath()},
    };
    for (const auto& [macro, value] : macros) {
        result.Replace(macro, value.c_str());
    }
    return result;
}

CTextString CAppPath::Normalize(const CTextString& text) {
    // A text holding both "://" and "%" is returned untouched; a URL without "%" is still
    // normalised.
    if (text.find("://") != CTextString::npos && text.find('%') != CTextString::npos) {
        return text;
    }
    CTextString result = text;
    result.Replace('\\', '/');
    for (size_t i = 1; i + 1 < result.size(); ++i) {
        if (result[i] == '/' && result[i + 1] == '/' && result[i - 1] != ':') {
            result.erase(i, 1);
        }
    }
    return result;
}

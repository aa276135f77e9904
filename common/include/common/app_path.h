// The one source of folder names of the update suite: the program's own file
// and folder, the application, Windows, system and cache folders, and the
// update server and user-data folder of the configuration. Every value is
// UTF-8 with "/" as separator, worked out on first use and then kept.
#pragma once

#include <functional>
#include <mutex>

#include "common/text_string.h"

class CAppPath {
public:
    static CAppPath& GetInstance();

    // Where "${server}" and "${userdata}" come from; the updater registers its
    // configuration at start-up. Unregistered sources give empty values.
    static void RegisterConfigSource(std::function<CTextString()> getServer,
                                     std::function<CTextString()> getUserdata);

    // The executable's file name; "Skylift.exe" when it cannot be worked out.
    CTextString GetExeName();
    // The executable's folder; the current folder when it cannot be worked out.
    CTextString GetModulePath();
    CTextString GetAppPath();
    CTextString GetSeparator();
    CTextString GetWindowsPath();
    CTextString GetSystemPath();
    // The user's temp folder (else the module folder) + "/.autoupdatecache".
    CTextString GetCachePath();
    CTextString GetServerPath();
    CTextString GetUserdataPath();

    // Replaces "${win}", "${cache}", "${sys32}", "${app}", "${server}" and
    // "${userdata}" (case-sensitive) by the values above; adds no separator.
    CTextString ExpandMacros(const CTextString& text);

    // Backslashes become "/" and doubled slashes are thinned, except a leading
    // "//" and a pair after ":". A URL holding "%" is returned unchanged.
    static CTextString Normalize(const CTextString& text);

private:
    // Forgets every value worked out, as at the start of a process (internal).
    friend void ResetAppPath();

    CAppPath() = default;
    using Field = CTextString CAppPath::*;
    // Returns the field, computing it (outside the lock) while it is empty.
    CTextString Lazy(Field field, const std::function<CTextString()>& compute);
    void FillModuleFields();

    std::mutex m_mutex;
    CTextString m_exeName;
    CTextString m_modulePath;
    CTextString m_separator = "/";
    CTextString m_windowsPath;
    CTextString m_cachePath;
    CTextString m_systemPath;
    CTextString m_appPath;
    CTextString m_serverPath;
    CTextString m_userdataPath;
};

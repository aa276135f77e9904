// Special folders, in the forms the system's calls returned them: Windows-form
// paths, narrow ones in the ANSI code page, wide ones in UTF-16. The Linux
// folders behind them are all under VXT_ROOT when it is set, so every test
// runs in its own temporary root:
//   temp         VXT_TEMP_DIR, else $VXT_ROOT/temp, else $TMPDIR when it
//                is private (else $TMPDIR/vxt-temp-<uid>), else
//                /tmp/vxt-temp-<uid>
//   runtime      VXT_RUNTIME_DIR, else $VXT_ROOT/run, else
//                $XDG_RUNTIME_DIR/vextora (when that is private), else
//                $TMPDIR/vxt-run-<uid> or /tmp/vxt-run-<uid>
// The temp and runtime folders are the user's private folders: used only
// when they are real folders (not links) owned by the user, with the mode
// narrowed to 0700. A folder another user made or can write into is never
// used: the layer says why on standard error and takes
// $XDG_CACHE_HOME/vextora/temp (or run), else ~/.cache/vextora/..., and as a
// last resort a fresh folder of its own under /tmp for this process.
//   profile      C:\Users\<user> on the system root, private as the temp
//                folder is (else C:\Users\<user>.<uid>): it holds the user's
//                data, settings and registry; what the file calls create
//                in it is the user's only (folders 0700, files 0600)
//   app data     <profile>\AppData\Roaming
//   common data  C:\ProgramData on the system root
#pragma once

#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

// Full path of the running executable (Windows form).
std::string GetModuleFileNameA();
WString GetModuleFileNameW();

// C:\Windows and C:\Windows\system32 (created when missing).
std::string GetWindowsDirectoryA();
WString GetWindowsDirectoryW();
std::string GetSystemDirectoryA();
WString GetSystemDirectoryW();

// The user's temp folder, ending in a backslash as on Windows.
std::string GetTempPathA();
WString GetTempPathW();

std::string GetAppDataFolderA();
WString GetAppDataFolderW();
std::string GetCommonAppDataFolderA();
WString GetCommonAppDataFolderW();
// C:\Program Files on the system root (created when missing).
std::string GetProgramFilesFolderA();

std::string GetCurrentDirectoryA();
WString GetCurrentDirectoryW();
// Makes `path` (ANSI code page, Windows form or Linux) the current folder.
bool SetCurrentDirectoryA(std::string_view path);

// Native (Linux) folders, the user's private ones as described above.
std::string NativeTempFolder();
std::string NativeRuntimeFolder();
std::string NativeSystemRoot();
// The user's profile folder, C:\Users\<user> on the system root (created).
std::string NativeUserProfileFolder();
// True when a native path lies in the user's profile folder (nothing made).
bool IsInUserProfile(const std::string& nativePath);

// True when `path` is a real folder (not a link) of the calling user that
// no other user can write into.
bool IsPrivateFolder(const std::string& path);

}  // namespace plat

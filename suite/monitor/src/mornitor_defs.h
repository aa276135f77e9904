// The monitor's names, texts, messages and times, written once.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

// The watched host: its executable in the application folder and its main
// window, whose class and title are both this name.
inline constexpr const char* kHostExeName = "VextoraTV.exe";
inline constexpr const char* kHostWindowName = "VextoraTV";

// The monitor's own single instance, main window and pipe.
inline constexpr const char* kMornitorMutexName = "VextoraTVMornitor-Mutex";
inline constexpr const char* kMornitorWindowName = "VextoraTVMornitor";
// What a second monitor looks for before it ends (no program makes it).
inline constexpr const char* kMornitorFrontWindowName = "Mornitor For VextoraTV";
inline constexpr const char* kMornitorPipeName = "\\\\.\\pipe\\mornitor";
inline constexpr const char* kMornitorVersionText = "Watchpost Version : Watchpost-V-0.2";

// The settings file beside the monitor and its hot-key entry.
inline constexpr const char* kSettingsFileName = "path.ini";
inline constexpr const char* kHotKeySection = "PathInfo";
inline constexpr const char* kHotKeyEntry = "HotKey";
inline constexpr const char* kDefaultHotKey = "ctrl+alt+R";

// Texts of the language table the prompts show (with empty titles).
inline constexpr int32_t kTextStopPrograms = 70080;    // OK and Cancel
inline constexpr int32_t kTextProgramMissing = 70082;  // OK
inline constexpr int32_t kTextHostCrashed = 70084;     // OK and Cancel

// Private messages of the main window (wParam and lParam 0). The first
// four register the hot key, the other two unregister it.
inline constexpr plat::ui::MessageId WM_MORNITOR_STOPLIST = 0x4C9;  // a stop list came
inline constexpr plat::ui::MessageId WM_MORNITOR_PROGRAM_MISSING = 0x4CB;
inline constexpr plat::ui::MessageId WM_MORNITOR_REGISTER = 0x4CD;
inline constexpr plat::ui::MessageId WM_MORNITOR_HOST_ABSENT = 0x4CF;
inline constexpr plat::ui::MessageId WM_MORNITOR_NORMAL = 0x4CA;
inline constexpr plat::ui::MessageId WM_MORNITOR_PROGRAMS_ENDED = 0x4CC;

// Feedback reports: level and parameters.
inline constexpr int32_t kCrashReportLevel = 1;
inline constexpr const char* kCrashReport = "type=func&func=crash&act=in";
inline constexpr int32_t kNoAnswerReportLevel = 2;
inline constexpr const char* kNoAnswerReport = "type=func&func=norespose&act=in";

// Times and limits of the watchdog.
inline constexpr uint32_t kTurnMs = 3000;
inline constexpr uint32_t kPingTimeoutMs = 1000;
inline constexpr int kMissesToGiveUp = 10;
inline constexpr int kLeftoverTurn = 4;    // a quit host's leftovers end in this turn
inline constexpr int kResetWaitTurns = 4;  // a resetting host is waited for below this
inline constexpr uint32_t kHostStartWaitMs = 10000;
inline constexpr uint32_t kPromptPollMs = 500;

// Exit code of a monitor that the watchdog ends.
inline constexpr int kWatchdogExitCode = 65;

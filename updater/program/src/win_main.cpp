/*
 * Runs the updater's startup: it logs a version banner, sets the local charset name, parses the
 * wide command line against a default configuration beside the executable, logs that line with
 * secrets masked, and passes feedback fields to the feedback module. It then takes the updater's
 * named mutex. If it cannot, it brings the running updater to the front instead. Only the process
 * holding the mutex initialises the update manager and runs it, and every path returns 0.
 */
#include "win_main.h"

#include "common/app_path.h"
#include "common/charset.h"
#include "common/feedback.h"
#include "common/log.h"
#include "single_instance.h"
#include "startup_options.h"
#include "update_manager.h"

namespace {

// The help text in the local charset (GB2312).
constexpr const char* kHelpText =
    "\t    -mode : 1 \xC7\xB0\xCC\xA8\xCF\xD4\xCA\xBE\xA3\xAC\xCE\xDE\xB8\xFC\xD0\xC2\xCA\xB1"
    "\xD3\xD0\xCC\xE1\xCA\xBE \n \t    0 \xBA\xF3\xCC\xA8\xCF\xD4\xCA\xBE\xA3\xAC\xCE\xDE"
    "\xB8\xFC\xD0\xC2\xB2\xBB\xCC\xE1\xCA\xBE\xA3\xAC\xB5\xAB\xBC\xEC\xB2\xE9\xD7\xD4\xC9"
    "\xED\xB8\xFC\xD0\xC2 \n \t    -1 \xBA\xF3\xCC\xA8\xCF\xD4\xCA\xBE\xA3\xAC\xC7\xD2\xB2"
    "\xBB\xBC\xEC\xB2\xE9\xD7\xD4\xC9\xED\xB8\xFC\xD0\xC2";

// Copies only the options the command line gave; an absent one leaves the feedback module's
// current value untouched.
void ApplyFeedbackSettings(const StartupOptions& options) {
    if (options.feedbackLevel) {
        Corvy::SetFeedbackLevel(*options.feedbackLevel);
    }
    if (options.feedbackServer) {
        Corvy::SetFeedbackServer(*options.feedbackServer);
    }
    if (options.user) {
        Corvy::SetUser(*options.user);
    }
    if (options.clientId) {
        Corvy::SetClientId(*options.clientId);
    }
    if (options.clientVersion) {
        Corvy::SetClientVersion(*options.clientVersion);
    }
    if (options.macAddr) {
        Corvy::SetMacAddr(*options.macAddr);
    }
}

}  // namespace

int WinMain(const CTextString& commandLine) {
    WriteLog(LOG_NONE, "===================================\nAutoUpdate's Version : %s",
             kUpdaterVersion);
    // Assigned through the returned reference before any of the narrow and wide conversions below
    // run.
    GetLocalCharsetName() = "gb2312";

    CAppPath& paths = CAppPath::GetInstance();
    const CTextString defaultConfig = paths.GetAppPath() + paths.GetSeparator() + "updatecfg.xml";
    const CTextStringW wideLine = NarrowToWide(commandLine.c_str());
    const StartupOptions options = ParseStartupOptions(wideLine, defaultConfig);
    // User, client id and MAC address never reach the log.
    WriteLog(LOG_NONE, "WinMain commandLine : %s",
             WideToNarrow(MaskSecrets(wideLine, options).c_str()).c_str());
    // helpCount is how many times the help text is logged; zero logs nothing.
    for (int32_t i = 0; i < options.helpCount; ++i) {
        WriteLog(LOG_NONE, "AutoUpdate HELP: \n%s", kHelpText);
    }
    ApplyFeedbackSettings(options);

    // A null result means the mutex could not be taken, which this code treats as another updater
    // already running.
    std::unique_ptr<plat::NamedMutex> mutex = TakeUpdaterMutex();
    if (!mutex) {
        BringRunningUpdaterToFront();
        return 0;
    }
    CUpdateManager& manager = CUpdateManager::GetInstance();
    // Any non-zero result from Init ends the run before Run is reached, and the process still
    // exits with 0.
    if (manager.Init(options.configPath, options.mode) != 0) {
        WriteLog(LOG_FATAL, "AutoUpdate - ManagerInit error, maybe updatecfg.xml dont exist.");
        return 0;
    }
    manager.Run();
    return 0;
}

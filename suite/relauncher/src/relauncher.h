// The restart helper's one job: end the updater, copy the self-update from the
// cache folder over the application folder, and start the updater again.
#pragma once

#include <string>

#include "relaunch_options.h"

struct RelaunchFolders {
    std::string appFolder;    // UTF-8, "/" separators: the helper's own folder
    std::string cacheFolder;  // UTF-8: the updater's cache folder
};

// Exit codes of the helper.
enum RelaunchExit : int {
    kRelaunchOk = 0,
    kRelaunchCopyFailed = 1,   // the copy stopped at a file-system error
    kRelaunchCacheUnsafe = 2,  // the cache folder could be written by others
};

// The restarted program's command line: its quoted path in the application
// folder, " -config " and the quoted configuration path.
std::string BuildRestartCommand(const std::string& appFolder, const std::string& program,
                                const std::string& configPath);

// Ends every process named `options.program`, copies the cache over the
// application folder (never the cache's own Relauncher.exe), waits a second
// and starts the program again, whatever the copy gave.
int RunRelauncher(const RelaunchOptions& options, const RelaunchFolders& folders);

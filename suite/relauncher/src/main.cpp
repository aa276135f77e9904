// Relauncher.exe: completes a self-update of the updater.
//
//   Relauncher.exe -program Skylift.exe -config "C:/Apps/TV/updatecfg.xml"
#include <string>
#include <vector>

#include "common/app_path.h"
#include "common/charset.h"
#include "relauncher.h"
#include "suite/version_box.h"

// Nothing is parsed beyond the three known options, so any other argument is ignored here.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const RelaunchOptions options = ParseRelaunchOptions(arguments);
    if (options.showVersion) {
        ShowVersionBox("Relauncher Version : Relauncher-V-1.0", "Info");
    }
    CAppPath& paths = CAppPath::GetInstance();
    RelaunchFolders folders;
    // The application folder is both the copy's target and the folder the program is restarted
    // from.
    folders.appFolder = paths.GetAppPath();
    folders.cacheFolder = paths.GetCachePath();
    // The helper's exit code is RunRelauncher's result (0, 1 or 2), never the restarted program's.
    return RunRelauncher(options, folders);
}

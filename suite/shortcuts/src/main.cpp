// Linksmith.exe: points the host's existing shortcuts at VextoraTV.exe in the
// application folder (its own folder). No window, no log, exit code 0.
#include <string>
#include <vector>

#include "common/app_path.h"
#include "shortcut_refresher.h"
#include "suite/version_box.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (AsksForVersion(arguments)) {
        ShowVersionBox("Linksmith Version : Linksmith-V-0.2", "Info");
    }
    RefreshShortcuts(CAppPath::GetInstance().GetAppPath());
    return 0;
}

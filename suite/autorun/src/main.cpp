// Bootguard.exe: moves the host's autorun entry to the host's new executable
// name in the application folder (its own folder). No window, no log, exit
// code 0.
#include <string>
#include <vector>

#include "autorun_migrator.h"
#include "common/app_path.h"
#include "suite/version_box.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (AsksForVersion(arguments)) {
        ShowVersionBox("Bootguard Version : Bootguard-V-0.2", "Info");
    }
    MigrateAutorunEntry(CAppPath::GetInstance().GetAppPath());
    return 0;
}

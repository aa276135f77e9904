// Decksetup.exe: registers the video-on-demand vendor's player package that
// lies under the application folder (its own folder). No window, no log,
// exit code 0.
#include <string>
#include <vector>

#include "common/app_path.h"
#include "component_registrar.h"
#include "suite/version_box.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (AsksForVersion(arguments)) {
        ShowVersionBox("Decksetup Version : Decksetup-V-0.4", "Info");
    }
    RegisterPlayerComponents(CAppPath::GetInstance().GetAppPath());
    return 0;
}

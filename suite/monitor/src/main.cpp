// Watchpost.exe: the monitor that keeps the host running.
//
//   Watchpost.exe [-version] [-program NAME] [-config PATH]
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/process.h"
#include "platform/ui/message_box.h"

int main(int argc, char** argv) {
    const MornitorOptions options = ParseMornitorOptions(argc, argv);
    if (options.showVersion) {
        plat::ui::MessageBoxA(plat::ui::kNoWindow, kMornitorVersionText, "Info", plat::ui::MB_OK);
    }
    // Threads may still run here: the process ends without static
    // destructors, with the code the watchdog chose if it is ending it.
    plat::ExitProcess(MornitorWin::GetInstance().Run());
}

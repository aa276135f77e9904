// Stand-in for the host program, VextoraTV.exe: a window of class and title
// "VextoraTV" whose loop answers pings, and that carries out the commands
// (host_commands.h) a test sends it or its script names. Test equipment only.
#include <thread>

#include "host_commands.h"
#include "host_log.h"
#include "host_window.h"

int main() {
    const int start = host::LogStart();
    if (!host::CreateMainWindow(start)) {
        host::LogEvent("no window");
        return 1;
    }
    // The script runs beside the loop, which keeps answering meanwhile.
    std::thread([lines = host::ScriptForStart(start)] {
        for (const std::string& line : lines) {
            unsigned pause = 0;
            if (host::IsScriptPause(line, &pause)) {
                host::RunCommand(line);
            } else {
                host::QueueCommand(line, true);
            }
        }
    }).detach();
    return host::RunLoop();
}

// The stand-in host's main window and the loop that runs its commands.
#pragma once

#include <string>

#include "platform/ui/types.h"

namespace host {

// Creates the main window (class and title "VextoraTV") on the calling
// thread, which then runs RunLoop. Its caption names the start.
bool CreateMainWindow(int startNumber);
plat::ui::Hwnd MainWindow();

// Hands a command line to the loop thread; with `wait`, returns once it was
// carried out.
void QueueCommand(std::string line, bool wait);

// Reads and dispatches messages (answering pings) until the process ends.
int RunLoop();

// For the commands: the window operations of the loop thread.
void CloseMainWindow();
void OpenOtherWindow();

}  // namespace host

/*
 * Starts the host as a process and waits on it for a bounded time. Also finds a program's
 * top-level window by matching each enumerated window's owning process id against the program's
 * process id.
 */
#include "host_start.h"

#include "common/process_helpers.h"
#include "mornitor_defs.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui/window.h"

bool StartHost(const CTextString& path) {
    plat::StartOptions options;
    options.program = plat::ToNarrowPath(path);
    options.show = plat::ShowCommand::ShowNormal;
    const plat::StartResult started = plat::StartProcess(options);
    if (!started) {
        return false;
    }
    // A wait that times out still counts as a start; only a failed wait returns false.
    return plat::WaitForProcess(started.pid, kHostStartWaitMs) != plat::ProcessWait::Failed;
}

plat::ui::Hwnd FindProcessWindow(const CTextString& exeName) {
    const uint32_t pid = FindProcessIdNoCase(exeName);
    plat::ui::Hwnd found;
    if (pid == 0) {
        return found;
    }
    plat::ui::EnumWindows([&](plat::ui::Hwnd window) {
        uint32_t owner = 0;
        plat::ui::GetWindowThreadProcessId(window, &owner);
        if (owner == pid) {
            found = window;
            // Returning false stops the enumeration at the first window that the process owns.
            return false;
        }
        return true;
    });
    return found;
}

// Starting the host and finding a program's window.
#pragma once

#include "common/text_string.h"
#include "platform/ui/types.h"

// Starts the program at `path` (UTF-8; handed to the system in the ANSI code
// page) without arguments, in the monitor's working folder, and waits up to
// 10 s on the platform clock for it. True when it was created and the wait
// ended (with the program ended or still running); false when it could not
// be started or the wait failed.
bool StartHost(const CTextString& path);

// The first top-level window, from the top of the z-order, of the first
// process whose executable is `exeName` (ignoring case); none when there is
// no such process or window.
plat::ui::Hwnd FindProcessWindow(const CTextString& exeName);

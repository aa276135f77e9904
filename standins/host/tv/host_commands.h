// What the stand-in host can be told to do. A command is one line, a verb
// and its argument ("pipe msgQuit", "hang", "exit 3"); the table of verbs is
// in host_commands.cpp, with what each does:
//
//   pipe TEXT      write TEXT to the monitor's pipe, one connection
//   close-window   destroy the main window and live on
//   minimise       minimise the main window; restore: show it again
//   other-window   open a second window and bring it to the front
//   keys COMBO...  press keys into the window system ("shift+alt+f3"); several
//                  combos ("g shift+g") are all pressed before any is read
//   hang [MS]      stop reading messages (for ever, or MS milliseconds)
//   crash          die at once, without a word
//   exit [CODE]    close the window and end with CODE (default 0)
//   sleep MS       (scripts) wait before the next command
//   load, call, call-thread, call-repeat, volume   the player libraries
//                  (host_player.h)
//
// Commands come from the test as WM_COPYDATA texts sent to the main window,
// or from a script in the environment: VXT_HOST_SCRIPT_<n> for the host's
// n-th start beside its executable, else VXT_HOST_SCRIPT; lines separated
// by line feeds. Each command is logged (host_log.h) and carried out on the
// thread that runs the window's loop, except "sleep". The first ping of the
// main window is logged as "pinged".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/types.h"

namespace host {

// The main window's class and title.
inline constexpr const char* kWindowName = "VextoraTV";
// The monitor's pipe, where "pipe" writes.
inline constexpr const char* kMonitorPipe = "\\\\.\\pipe\\mornitor";

// Carries out one command line on the loop thread. False for an unknown verb
// or a bad argument (logged as such).
bool RunCommand(std::string_view line);

// True when the line's verb is one the loop thread need not run ("sleep").
bool IsScriptPause(std::string_view line, unsigned* milliseconds);

// The script for this start (empty when none), split into lines.
std::vector<std::string> ScriptForStart(int startNumber);

}  // namespace host

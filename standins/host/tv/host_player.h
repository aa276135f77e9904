// The stand-in host's player side: it loads player libraries by path
// (Tunedeck.dll, Castdeck.dll, side by side), registers its three
// callbacks with each and runs their exports on the test's commands:
//
//   load PATH            load a library; logs "loaded <word>" (Tunedeck ...)
//   call EXPORT [ARGS]   run an export on the loop thread; logs
//                        "result EXPORT VALUE" once it returns (a show
//                        returns when its view closes, and commands sent
//                        meanwhile run inside the player's loop)
//   call-thread EXPORT [ARGS]  the same on a new thread
//   call-repeat N EXPORT [ARGS]  run it N times in a row on a new thread,
//                        logging only "repeated EXPORT N" at the end
//   volume N             the volume the host answers (0 mutes)
//   press key|syskey VK [N]  a key press (virtual-key code) posted to the
//                        main window, so a running show's loop takes it; N
//                        presses posted at once
//   Keys that reach the main window are logged "keydown VK 0xLPARAM"
//   ("keyup" likewise).
//
// Arguments by export: Show "main|0 CHANNEL|- URL|-"; Play "URL|-";
// ShowWindow and ShowOSDWindow a number; SetPos "-" or "L T R B";
// SetChannel TEXT; EPGInit and EPGShow "TEXT|- SECONDS"; Register... "host"
// or "-"; SetLocalizeStringPath PATH; is...Msg "MESSAGE WPARAM"; the others
// none. GetWndHandle and GetParentHandle log 0 for null, -2 for the host's
// main window and 1 for another window. The callbacks log "setstate WHAT VALUE", "getstate WHAT"
// and "getepg CHANNEL"; the host keeps top-most, full-screen and volume states.
#pragma once

#include <string_view>

namespace host {

bool LoadPlayer(std::string_view path);
bool CallPlayerExport(std::string_view line);
bool CallPlayerExportOnThread(std::string_view line);
bool CallPlayerExportRepeatedly(std::string_view line);
bool SetHostVolume(std::string_view value);
bool PressKey(std::string_view line);

}  // namespace host

// The stand-in player's words, taken as a Windows program takes them (the
// launcher split its command line): the four names the bridge passes, the
// host's parameters, and the stand-in's own options, which the host passes
// as extra parameters and which reach it unchanged:
//   standin_replies=PATH      reply script (see reply_script.h)
//   standin_log=PATH          log of the command line and every command
//   standin_ignore_stop=1     STOP does not end it
//   standin_hold_ms=N         holds the frame mutex for N ms from the start
//   standin_die_holding_ms=N  takes the frame mutex and dies N ms later
//   standin_fps=N             frames per second (default 30, 0: none)
//   standin_stamp=1           puts the time of each frame (CLOCK_MONOTONIC,
//                             ns, 64-bit) into its first eight bytes
#pragma once

#include <cstdint>
#include <string>

namespace flash_player {

struct PlayerOptions {
    std::string mutexName;
    std::string mappingName;
    std::string mappingSize;
    std::string ipcName;
    std::string replies;
    std::string log;
    bool ignoreStop = false;
    int holdMs = 0;
    int dieHoldingMs = 0;
    int fps = 30;
    bool stamp = false;

    bool complete() const {
        return !mutexName.empty() && !mappingName.empty() && !mappingSize.empty() &&
               !ipcName.empty();
    }
};

PlayerOptions ParseOptions(int argc, char** argv);

}  // namespace flash_player

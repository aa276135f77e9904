// Recorded program starts, for tests and demos: while the environment
// variable VXT_RECORD_STARTS names a file, the layer's program starts
// (StartProcess, StartCommandLine, LaunchProcess) and the shell's "open"
// (ShellExecuteA) run nothing. Each appends one line to that file instead
// and reports success, so a test can read what would have been started
// (a browser with an address, a file manager with a selection) without a
// browser on the machine.
//
// Line forms (fields separated by one tab, texts as the caller gave them):
//   start <program> <parameters>
//   command <command line>
//   launch <command line>
//   open <file> <parameters>
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace plat {

// The id a recorded start reports: no process of this machine has it, so a
// wait on it fails and ending it does nothing.
inline constexpr ProcessId kRecordedStartId = 0x7FFFFFFE;

// True when starts are being recorded; then the line was appended (a write
// failure is written to standard error, the start still counts as made).
bool RecordStartIfAsked(std::string_view kind, std::string_view first, std::string_view second = {},
                        bool hasSecond = false);

// The lines recorded so far in `file` (for tests), without line ends.
std::vector<std::string> ReadRecordedStarts(const std::string& file);

}  // namespace plat

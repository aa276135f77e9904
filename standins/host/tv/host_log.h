// The stand-in host's log: "<its own path>.log", one line per start and per
// command it carries out, "HH:MM:SS.mmm <pid> <event>", so tests and the
// demo see what the host did, in order, across its restarts.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Logs this process's start and returns its number (1 for the first start
// beside this executable).
int LogStart();

// Appends one event line.
void LogEvent(std::string_view event);

// The log file's path.
std::string HostLogPath();

}  // namespace host

// The serving loop of the programs built on the stand-in server (its own
// program and the demo's): run until SIGINT or SIGTERM, optionally keeping a
// log of the requests for the scripts that drive them.
#pragma once

#include <string>

#include "update_server/update_server.h"

namespace standin {

// Makes SIGINT and SIGTERM end ServeUntilSignal instead of the process.
// Call it before the port is printed, so no early signal is lost.
void InstallStopSignals();

// Returns once a stop signal came. With a log file, appends one line per
// request to it while serving: "METHOD TARGET".
void ServeUntilSignal(const UpdateServer& server, const std::string& logFile);

}  // namespace standin

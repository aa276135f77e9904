// The process calls of the end-process and run-program actions.
#pragma once

#include <cstdint>

#include "common/text_string.h"

// Id of the first running process with this executable name (local
// charset, exact case), 0 when none runs.
uint32_t FindProcessByName(const CTextString& name);
// Ends the process at once with exit code 0; failures are ignored.
void TerminateProcessById(uint32_t pid);
// Starts a command line (UTF-8) shown maximised, without waiting.
void RunCommandLine(const CTextString& commandLine);

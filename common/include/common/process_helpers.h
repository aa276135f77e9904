// Finding, ending and starting processes by executable name and command line.
// Safe from any thread; they keep no state.
#pragma once

#include <cstdint>

#include "common/text_string.h"

// Only the calling user's processes are ever found or ended
// (platform/process.h).

// Id of the first running process whose executable file name (no folder)
// equals `exeName` byte for byte, case-sensitive; 0 when none runs or the
// process list cannot be read. `exeName` is in the local charset.
uint32_t FindProcessId(const CTextString& exeName);

// The same, comparing with ASCII letters folded to lower case.
uint32_t FindProcessIdNoCase(const CTextString& exeName);

// Ends every process of the name (UTF-8): one process per attempt, 1000 ms
// after each, at most 100 attempts. Returns at once when none runs. Always 0.
int32_t KillProcess(const CTextString& exeName);

// KillProcess with the name compared ignoring case; 2 when no process of the
// name ran at the call, else 0.
int32_t KillProcessNoCase(const CTextString& exeName);

// Starts a command line (UTF-8): the program, in quotation marks when its
// path holds blanks, then its arguments. The program runs in its own folder.
// True when it was started; false for a blank command or a failed start.
bool RunProgram(const CTextString& commandLine);

// RunProgram that tells which process it started: its id, 0 when nothing
// was started. The id can be waited on with plat::WaitForProcessExit.
uint32_t StartProgram(const CTextString& commandLine);

// Starts a whole command line (UTF-8) as the simple program start does, shown
// maximised; a result above 31 means success (platform/process.h).
uint32_t RunCommand(const CTextString& commandLine);

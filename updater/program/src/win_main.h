// The updater's entry point: banner, command line, single instance, then the
// update manager, which ends the process itself.
#pragma once

#include "common/text_string.h"

inline constexpr const char* kUpdaterVersion = "AutoUpdate-Kavel-V0.7.2.0";
inline constexpr const char* kUpdaterMutexName = "AutoUpdate-5vxt-Mutex";
inline constexpr const char* kUpdaterWindowName = "AutoUpdate For Vextora";

// `commandLine`: the arguments without the program's own name, as one line.
int WinMain(const CTextString& commandLine);

// Shared pieces of the player tests: the in-process flavour, the fake
// Vireon's registration and call log, a message pump with a deadline.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The folder of the test programs (the build's bin folder).
std::string BinFolder();

// Loads the fake Vireon control from the build and registers it in this
// test's registry; sets VXT_VIREON_LOG to a file in the test root.
bool RegisterFakeVireon();
// The fake control's call log, one call a line; ClearVireonLog empties it.
std::vector<std::string> VireonLog();
void ClearVireonLog();

// Reads and dispatches this thread's messages until `done` holds or
// `timeoutMs` (real time) passed; true when it held.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs);

// The lines of a text file (none when missing).
std::vector<std::string> FileLines(const std::string& path);

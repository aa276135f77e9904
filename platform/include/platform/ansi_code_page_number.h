// The number of the process's ANSI code page, as the system's GetACP gives
// it (936 for the default CP936; 65001 for UTF-8), for texts that report it
// to a server.
#pragma once

namespace plat {

// The Windows number of AnsiCodePage(): "CP936", "WINDOWS-1252", "IBM437"
// and other names ending in digits give those digits; UTF-8 gives 65001;
// a name without a number gives 0.
unsigned GetACP();

}  // namespace plat

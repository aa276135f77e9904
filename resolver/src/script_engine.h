// The rule-script engine: the line parser `SpliteFn`, the command dispatcher
// `RunFuction` and the loop that runs row 0 of the script table into row 1.
#pragma once

#include <array>
#include <string>

#include "resolver_state.h"

namespace linkprobe {

using ArgList = std::array<std::string, kArgCount>;

// Parses one line into its command name and arguments. Returns false (with
// the error text and -5 set) for too many arguments or a bad key reference;
// throws for a line without "(".
bool SpliteFn(const std::string& line, std::string* name, ArgList* args);

// Runs one command; an unknown name gives an empty text. A failure inside the
// command is caught: -5, "RunFuction ERROR: ...", empty result.
std::string RunFuction(const std::string& name, ArgList& args);

// Runs the script in row 0 of the script table; the busy flag is up while it
// runs. False when the call must end at once (a line the parser rejected, or
// the log callback threw); the result code is then -5, or the callback's
// failure is left to the call's edge.
bool RunScript();

// The result of the last line that ran.
std::string ScriptAnswer();

}  // namespace linkprobe

// The call log of the stand-in player controls: each dispatch call a
// control receives, one line "<number> <method|get|put>[ <type>:<value>]..."
// (types I2, I4, BOOL, BSTR) appended to the file an environment variable
// names; and the members a test tells to fail ("22,50" in another one).
#pragma once

#include "platform/com/dispatch_table.h"

namespace standin {

void LogDispatchCall(const char* logVariable, plat::com::DispId id,
                     const plat::com::DispatchCall& call);
// Appends one free-form line to the same log.
void LogLine(const char* logVariable, const std::string& line);
bool MemberToldToFail(const char* failVariable, plat::com::DispId id);

}  // namespace standin

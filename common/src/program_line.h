// How a command line names the program to start and its arguments, as the
// simple program start reads it (RunProgram, the run-program action).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ProgramLine {
    std::string program;        // without quotation marks
    std::string arguments;      // the rest, split later by Windows rules
    std::string workingFolder;  // the program's folder, "" when it names none
};

// nullopt for a blank line. A quoted program ends at the next quotation
// mark, an unquoted one at the first blank after its first character.
std::optional<ProgramLine> SplitProgramLine(std::string_view command);

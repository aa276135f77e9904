#include "program_line.h"

#include <algorithm>

namespace {
constexpr const char* kBlanks = " \t\n\v\f\r";
}

std::optional<ProgramLine> SplitProgramLine(std::string_view command) {
    const size_t first = command.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // Trims blanks at both ends, e.g. '  "C:\a b\x.exe" -q ' becomes '"C:\a b\x.exe" -q'.
    command = command.substr(first, command.find_last_not_of(kBlanks) - first + 1);
    const size_t separator =
        command[0] == '"' ? command.find('"', 1) : command.find_first_of(kBlanks, 1);
    ProgramLine line;
    line.program = std::string(command.substr(0, separator));
    if (separator != std::string_view::npos) {
        line.arguments = std::string(command.substr(separator + 1));
    }
    std::erase(line.program, '"');
    const size_t lastSeparator = line.program.find_last_of("/\\");
    if (lastSeparator != std::string::npos) {
        // workingFolder keeps its trailing separator, e.g. "C:\a b\" for the line above.
        line.workingFolder = line.program.substr(0, lastSeparator + 1);
    }
    return line;
}

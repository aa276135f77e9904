// Splits a command line into tokens by the Windows rules for blanks,
// quotation marks and backslashes, keeping where each token lies in the line
// so that parts of it can be masked before the line is logged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CommandLineToken {
    std::u16string text;  // the token after quote and backslash rules
    size_t begin = 0;     // first unit of the token in the line
    size_t end = 0;       // one past its last unit
};

// The first token is read as a program name (quoted up to the next quotation
// mark, no escapes), every later one by the argument rules. An empty line
// gives no token.
std::vector<CommandLineToken> SplitCommandLine(std::u16string_view line);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

// Windows argument splitting: what the C runtime of a started program would
// make of its command line. Pure functions, so the rules are tested by table.
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace plat {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

// Reads one argument starting at `pos` (not a blank); returns the position
// after it.
size_t ReadArgument(std::string_view text, size_t pos, std::string& out) {
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (!quoted && IsBlank(c)) {
            break;
        }
        if (c == '\\') {
            size_t count = 0;
            while (pos < text.size() && text[pos] == '\\') {
                ++count;
                ++pos;
            }
            if (pos < text.size() && text[pos] == '"') {
                out.append(count / 2, '\\');
                if (count % 2 == 1) {
                    out += '"';
                    ++pos;
                }
            } else {
                out.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
                out += '"';
                pos += 2;
                continue;
            }
            quoted = !quoted;
            ++pos;
            continue;
        }
        out += c;
        ++pos;
    }
    return pos;
}

}  // namespace

std::vector<std::string> SplitArguments(std::string_view parameters) {
    std::vector<std::string> arguments;
    size_t pos = SkipBlanks(parameters, 0);
    while (pos < parameters.size()) {
        std::string argument;
        pos = ReadArgument(parameters, pos, argument);
        arguments.push_back(std::move(argument));
        pos = SkipBlanks(parameters, pos);
    }
    return arguments;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    size_t pos = SkipBlanks(commandLine, 0);
    if (pos >= commandLine.size()) {
        return {};
    }
    // The program name: quotation marks only group, backslashes are literal.
    std::string program;
    bool quoted = false;
    for (; pos < commandLine.size(); ++pos) {
        const char c = commandLine[pos];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsBlank(c)) {
            break;
        } else {
            program += c;
        }
    }
    std::vector<std::string> tokens{std::move(program)};
    for (std::string& argument : SplitArguments(commandLine.substr(pos))) {
        tokens.push_back(std::move(argument));
    }
    return tokens;
}

}  // namespace plat

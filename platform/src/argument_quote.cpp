// Quoting one argument so that the Windows argument rules (SplitArguments)
// give it back unchanged.
#include "platform/process.h"

namespace plat {

std::string EscapeQuotedArgument(std::string_view text) {
    std::string out;
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a mark are doubled, and the mark gets its own.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Before the closing mark, trailing backslashes are doubled too.
    out.append(backslashes * 2, '\\');
    return out;
}

std::string QuoteArgument(std::string_view text) {
    if (!text.empty() && text.find_first_of(" \t\"") == std::string_view::npos) {
        return std::string(text);
    }
    return "\"" + EscapeQuotedArgument(text) + "\"";
}

}  // namespace plat

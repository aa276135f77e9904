// The whole command line of a program started through LaunchProcess. The
// starter puts it in the environment; since a program started around the
// layer inherits that variable too, it counts only when its arguments are
// the ones this process really got.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/process.h"

namespace plat {
namespace {

std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

std::optional<std::string> LaunchedCommandLine() {
    const char* line = std::getenv(kCommandLineVariable);
    if (line == nullptr) {
        return std::nullopt;
    }
    const std::vector<std::string> own = OwnArguments();
    // The program token may hold blanks, so only the arguments after it are
    // compared: the tail of the line's words must be this process's argv.
    const std::vector<std::string> words = SplitArguments(line);
    if (own.empty() || words.size() < own.size()) {
        return std::nullopt;
    }
    const size_t offset = words.size() - (own.size() - 1);
    for (size_t i = 1; i < own.size(); ++i) {
        if (AnsiToUtf8(words[offset + i - 1]) != own[i]) {
            return std::nullopt;
        }
    }
    return std::string(line);
}

}  // namespace plat

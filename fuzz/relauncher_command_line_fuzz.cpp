// The restart helper's arguments (NUL-separated in the input), and the
// command line it builds to start the updater again: for a program name and
// configuration path that a command line can carry, that line splits back
// into exactly the program, "-config" and the path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process.h"
#include "relaunch_options.h"
#include "relauncher.h"

namespace {

bool Carriable(const std::string& text) {
    return text.find('"') == std::string::npos && text.find('\0') == std::string::npos &&
           (text.empty() || text.back() != '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            arguments.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    const RelaunchOptions options = ParseRelaunchOptions(arguments);
    const std::string folder = "/opt/vextora tv";
    const std::string command = BuildRestartCommand(folder, options.program, options.configPath);
    const std::vector<std::string> tokens = plat::SplitCommandLine(command);
    if (tokens.empty()) {
        std::abort();
    }
    if (Carriable(options.program) && Carriable(options.configPath)) {
        if (tokens.size() != 3 || tokens[0] != folder + "/" + options.program ||
            tokens[1] != "-config" || tokens[2] != options.configPath) {
            std::abort();
        }
    }
    return 0;
}

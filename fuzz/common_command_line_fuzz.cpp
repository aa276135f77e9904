// Command lines the suite starts programs with: the simple program start's
// program/arguments split (run-program lines, RunProgram), and the Windows
// splitting of a whole command line and of an argument text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/process.h"
#include "program_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto line = SplitProgramLine(text)) {
        if (line->program.find('"') != std::string::npos ||
            line->workingFolder.size() > line->program.size() ||
            line->program.size() + line->arguments.size() > text.size()) {
            std::abort();
        }
        plat::SplitArguments(line->arguments);
    }
    size_t total = 0;
    for (const std::string& token : plat::SplitCommandLine(text)) {
        total += token.size();
    }
    for (const std::string& argument : plat::SplitArguments(text)) {
        total += argument.size();
    }
    if (total > 2 * text.size()) {
        std::abort();  // a split never invents text
    }
    return 0;
}

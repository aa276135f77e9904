// Script lines from arbitrary bytes: the parser must refuse or parse every
// line, and key references must stay inside the script table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resolver_state.h"
#include "script_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace linkprobe;
    ResolverState& state = State();
    state = ResolverState{};
    state.inputAddress = "http://pages.test/v/i1.html";
    for (int i = 0; i < kScriptLines; ++i)
        state.script.results[i] = "r" + std::to_string(i) + "!x";

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int line = 0; line < kScriptLines && start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string current = text.substr(start, end - start);
        start = end + 1;
        std::string name;
        ArgList args;
        try {
            if (SpliteFn(current, &name, &args)) {
                // Only commands that never touch the network.
                if (name == "SubString" || name == "SubStringMulPattern" || name == "Format" ||
                    name == "MultiSubstring" || name == "Replace" || name == "ResetOrder") {
                    state.script.results[line] = RunFuction(name, args);
                }
            }
        } catch (const std::exception&) {
            // A line without "(" is the run loop's "SpliteFn error".
        }
    }
    return 0;
}

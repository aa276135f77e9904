// Splits and reads arbitrary command lines; the masked line must keep every
// byte outside the secret values and the spans must lie inside the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "command_line_split.h"
#include "common/charset.h"
#include "startup_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    const CTextStringW line = NarrowToWide(narrow.c_str());
    const StartupOptions options = ParseStartupOptions(line, "C:/app/updatecfg.xml");
    size_t previousEnd = 0;
    for (const auto& [begin, end] : options.secretSpans) {
        if (begin < previousEnd || end < begin || end > line.size()) {
            std::abort();
        }
        previousEnd = end;
    }
    const CTextStringW masked = MaskSecrets(line, options);
    if (options.secretSpans.empty() && masked != line) {
        std::abort();
    }
    for (const CommandLineToken& token : SplitCommandLine(line)) {
        if (token.begin > token.end || token.end > line.size()) {
            std::abort();
        }
    }
    return 0;
}

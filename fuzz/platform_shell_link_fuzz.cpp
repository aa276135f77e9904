// The shell-link reader: any bytes give the link's texts or a refusal, never
// a crash; texts it accepts are written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell_link_format.h"

using namespace plat::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LinkTexts texts;
    if (!DecodeLink(std::string_view(reinterpret_cast<const char*>(data), size), &texts)) {
        return 0;
    }
    LinkTexts again;
    if (!DecodeLink(EncodeLink(texts), &again) || again.path != texts.path ||
        again.workingDirectory != texts.workingDirectory ||
        again.description != texts.description || again.arguments != texts.arguments) {
        std::abort();
    }
    return 0;
}

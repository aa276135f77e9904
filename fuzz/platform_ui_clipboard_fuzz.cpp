// The per-user clipboard file (another process of the user writes it):
// whatever decodes must encode to the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/clipboard_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = plat::ui::detail::DecodeClipboard(bytes);
    if (!entries || bytes.empty()) {
        return 0;
    }
    if (plat::ui::detail::EncodeClipboard(*entries) != bytes) {
        std::abort();
    }
    return 0;
}

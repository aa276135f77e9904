// The file list another program hands over when files are dropped: every
// path it yields is absolute UTF-8 without a NUL.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/x11/x11_uri_list.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto files =
        plat::ui::x11::FilesOfUriList(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::string& path : files.paths) {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ||
            plat::Utf16ToUtf8(plat::Utf8ToUtf16(path)) != path) {
            std::abort();
        }
    }
    return 0;
}

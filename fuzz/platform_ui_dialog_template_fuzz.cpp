// Dialog templates in their text form (resources of program files): what
// parses must format and parse to the same template again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/dialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dialog =
        plat::ui::ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!dialog) {
        return 0;
    }
    const std::string text = plat::ui::FormatDialogTemplate(*dialog);
    const auto again = plat::ui::ParseDialogTemplate(text);
    if (!again || plat::ui::FormatDialogTemplate(*again) != text) {
        std::abort();
    }
    return 0;
}

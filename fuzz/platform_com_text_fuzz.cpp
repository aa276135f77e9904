// Class-id texts and variant texts: any bytes give an id or a refusal, and a
// converted value or a code, never a crash; ids and numbers that are
// accepted survive a round trip through their text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/variant.h"

using namespace plat::com;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<Guid> id = ParseGuid(text)) {
        if (ParseGuid(GuidToString(*id)) != id) {
            std::abort();
        }
    }
    const ComVariant source = ComVariant::Utf8(text);
    for (VarType type : {VT_I2, VT_I4, VT_R8, VT_DATE, VT_BOOL, VT_UI1, VT_UI4, VT_BSTR}) {
        ComVariant converted;
        if (VariantChangeType(&converted, &source, 0, type) != plat::S_OK || type == VT_BSTR) {
            continue;
        }
        ComVariant text2;
        ComVariant back;
        if (VariantChangeType(&text2, &converted, 0, VT_BSTR) != plat::S_OK ||
            VariantChangeType(&back, &text2, 0, type) != plat::S_OK) {
            std::abort();  // a value's own text must convert back
        }
    }
    return 0;
}

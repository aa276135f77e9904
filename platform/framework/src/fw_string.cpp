// Conversions and whitespace of the framework's strings, and the shared
// invalid-argument exception.
#include "platform/framework/fw_string.h"

namespace plat::fw {

void AfxThrowInvalidArgException() {
    static CInvalidArgException shared;
    throw &shared;
}

namespace string_detail {

std::u16string Widen(std::string_view ansi) {
    return plat::AnsiToUtf16(ansi);
}

std::string Narrow(std::u16string_view wide) {
    return plat::Utf16ToAnsi(wide);
}

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00A0 || c == 0x3000;
}

}  // namespace string_detail
}  // namespace plat::fw

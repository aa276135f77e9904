// Pinyin keys are made of media names and search keywords from any source:
// arbitrary UTF-16 and arbitrary ANSI bytes must give an ASCII key.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mls/text/pinyin.h"

namespace {

bool IsAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}
bool IsAscii(char16_t c) {
    return c < 0x80;
}

template <typename Text>
void RequireAscii(const Text& key) {
    for (const auto c : key) {
        if (!IsAscii(c)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::WString wide(size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    RequireAscii(ToPinYin(wide));
    RequireAscii(GetFirstLetters(wide));

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RequireAscii(ToPinYinA(bytes));
    RequireAscii(GetFirstLettersA(bytes));
    if (size >= 2) {
        (void)LookupSyllable(bytes.substr(0, 2));
    }
    return 0;
}

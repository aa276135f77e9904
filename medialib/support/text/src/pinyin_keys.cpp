// Pinyin keys: ToPinYin and its narrow form.
#include "mls/text/pinyin.h"
#include "pinyin_internal.h"

namespace {

void AppendSyllable(uint32_t code, std::string& key) {
    key += SyllableOfCode(code);
}

}  // namespace

plat::WString ToPinYin(plat::WStringView text) {
    return WideKey(text, AppendSyllable);
}

std::string ToPinYinA(std::string_view text) {
    return NarrowKey(text, AppendSyllable);
}

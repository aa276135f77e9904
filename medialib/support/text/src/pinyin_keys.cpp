// Pinyin keys: ToPinYin and its narrow form. Keys hold ASCII only, which
// every ANSI code page maps to the same characters, so the wide key is built
// directly instead of converting the narrow one back.
#include "mls/text/pinyin.h"
#include "pinyin_internal.h"

namespace {

// Appends the syllables of level-1 codes, nothing for other codes; reaches
// the table once per key.
template <typename Key>
struct SyllableAppender {
    const std::string* entries = nullptr;

    void operator()(uint32_t code, Key& key) {
        if (code < kFirstLevel1Code || code > kLastLevel1Code) {
            return;
        }
        if (entries == nullptr) {
            entries = FilledPinYinEntries();
        }
        for (const char letter : entries[code]) {
            key.push_back(static_cast<typename Key::value_type>(letter));
        }
    }
};

}  // namespace

plat::WString ToPinYin(plat::WStringView text) {
    return MakeKey<plat::WString>(text, SyllableAppender<plat::WString>());
}

std::string ToPinYinA(std::string_view text) {
    return MakeKey<std::string>(text, SyllableAppender<std::string>());
}

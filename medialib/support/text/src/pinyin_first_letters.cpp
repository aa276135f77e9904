// First letters of pinyin syllables.
#include "mls/text/pinyin.h"
#include "pinyin_internal.h"

namespace {

struct LetterRange {
    uint32_t first;
    uint32_t last;
    char letter;
};

// Inclusive code ranges of each first letter. CBF1-CBF9 and D189-D1B8 lie in
// none and give a blank, although the syllable rows have sun, suo, xuan, xue
// and xun there: first letters are kept as they are.
constexpr LetterRange kLetterRanges[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
    {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
    {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
    {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF0, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD188, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

char FirstLetterOfCode(uint32_t code) {
    for (const LetterRange& range : kLetterRanges) {
        if (code >= range.first && code <= range.last) {
            return range.letter;
        }
    }
    return ' ';
}

template <typename Key>
void AppendFirstLetter(uint32_t code, Key& key) {
    const char16_t pair[2] = {static_cast<char16_t>(code >> 8), static_cast<char16_t>(code & 0xFF)};
    key.push_back(GetPinYinFirstLetter(plat::WStringView(pair, 2)));
}

}  // namespace

char GetPinYinFirstLetter(plat::WStringView twoCharacters) {
    if (twoCharacters.size() != 2) {
        return ' ';
    }
    return FirstLetterOfCode(static_cast<uint32_t>(twoCharacters[0] & 0xFF) << 8 |
                             (twoCharacters[1] & 0xFF));
}

// Each non-ASCII character is looked up by its two bytes in the ANSI code
// page, so every Chinese character gives one letter.
plat::WString GetFirstLetters(plat::WStringView text) {
    return MakeKey<plat::WString>(text, AppendFirstLetter<plat::WString>);
}

std::string GetFirstLettersA(std::string_view text) {
    return MakeKey<std::string>(text, AppendFirstLetter<std::string>);
}

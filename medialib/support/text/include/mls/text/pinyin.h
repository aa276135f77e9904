// Pinyin keys: a name or search keyword written in pinyin letters, so the
// media library can sort and search Chinese names. Each GB2312 level-1
// character becomes its syllable in lower case ("中国" gives "zhongguo"),
// ASCII stays as it is, everything else is dropped.
//
// A character's code is its two bytes in the ANSI code page, first byte high
// (0xD6D0 for D6 D0); the ANSI code page is the simplified-Chinese one
// (CP936), where level 1 holds the codes 0xB0A1-0xD7F9 in pinyin order. The
// syllable of a code comes from a fixed table of 396 syllable ranges, and the
// keys already stored in the library's files were made with exactly these
// ranges, so they never change.
//
// Every function is safe from any number of threads at once: each call works
// on its own strings, and the one shared table is filled once, on first use,
// before anyone reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// The pinyin key of a wide text: trimmed of white space (the C library's wide
// set) at both ends, converted to the ANSI code page, then byte by byte: ASCII
// is kept (letters keep their case), a double-byte level-1 character becomes
// its syllable, any other double-byte character gives nothing. A character
// the code page lacks arrives as "?" and is kept. Syllables follow each other
// without separator. Empty when the text cannot be converted.
plat::WString ToPinYin(plat::WStringView text);

// The same from a narrow text in the ANSI code page to narrow bytes.
std::string ToPinYinA(std::string_view text);

// The syllable of a two-byte string with code c (first byte high): the input
// itself for c from 1 to 159, the syllable for 0xB0A1-0xD7F9 (also where the
// second byte is no GB2312 trail byte: such a code takes the syllable of the
// range it falls in), else an empty string. A string that is not two bytes
// long gives an empty string.
std::string LookupSyllable(std::string_view twoBytes);

// The first letter of the syllable of a code given as two wide characters
// whose low bytes are the code's bytes: a lower-case letter, or a blank when
// the text is not two characters long or the code lies in no letter's range.
char GetPinYinFirstLetter(plat::WStringView twoCharacters);

// A text reduced to first letters: trimmed like ToPinYin, ASCII kept, each
// non-ASCII character replaced by the first letter of its syllable (a blank
// for characters outside level 1). "中国abc" gives "zgabc".
plat::WString GetFirstLetters(plat::WStringView text);

// The same from a narrow text in the ANSI code page to narrow bytes.
std::string GetFirstLettersA(std::string_view text);

// Holds nothing: the conversions are the free functions above.
class CPinYin {
public:
    virtual ~CPinYin() = default;
};

// The process-wide syllable table, read through `thePinYinTable`: one narrow
// string per 16-bit code, indexes 0 to 65534. Once filled, the entries
// 0xB0A1-0xD7F9 hold their syllables and all others are empty; it is filled at
// most once, by the first lookup of a level-1 code or by Fill, and never
// changes afterwards.
class CPinYinTable {
public:
    static constexpr size_t kSize = 65535;

    // Fills the table unless that has been done; concurrent callers wait for
    // the one fill.
    void Fill() const;
    bool IsFilled() const;

    // The entry at `code`; an empty string for an index beyond the table.
    const std::string& operator[](size_t code) const;
};

inline constexpr CPinYinTable thePinYinTable;

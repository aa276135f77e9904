// Character and entity references: "&#65;", "&#x41;" and the HTML 4.01
// character entities plus "apos".
#include <string_view>
#include <unordered_map>

#include "xml_doc_lexer.h"

namespace mls::xml {
namespace {

// One entry of the included entity list: a reference name without "&" and ";" and the code point
// it stands for.
struct Entity {
    std::u16string_view name;
    char32_t code;
};

constexpr Entity kEntities[] = {
#include "xml_doc_entities.inc"
};

bool IsUpperAscii(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

// Folds only ASCII 'A' to 'Z', by adding 32 (65 for 'A' becomes 97 for 'a'). Every other unit,
// non-ASCII included, is copied unchanged.
plat::WString Lower(std::u16string_view name) {
    plat::WString lower(name);
    for (char16_t& c : lower) {
        if (IsUpperAscii(c)) {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return lower;
}

// Names are matched without ASCII case, except those that exist in two
// cases (Delta and delta, dArr and darr): they match only as written.
class EntityTable {
public:
    // Two passes over the list. The first counts how many entries share each lowered name. The
    // second puts only names whose lowered form occurs once into caseBlind_. Delta and delta both
    // count toward "delta", so neither enters it and "DELTA" finds nothing.
    EntityTable() {
        std::unordered_map<plat::WString, int> casings;
        for (const Entity& e : kEntities) {
            // The keys are views into kEntities, which is static constexpr, so they stay valid for
            // the whole program.
            exact_.emplace(e.name, e.code);
            ++casings[Lower(e.name)];
        }
        for (const Entity& e : kEntities) {
            plat::WString lower = Lower(e.name);
            if (casings[lower] == 1) {
                caseBlind_.emplace(std::move(lower), e.code);
            }
        }
    }

    // The exact map is tried first, so each casing of a two-case pair still resolves as written.
    // The lowered lookup follows. A result of 0 means the name is unknown.
    char32_t Find(std::u16string_view name) const {
        if (auto it = exact_.find(name); it != exact_.end()) {
            return it->second;
        }
        if (auto it = caseBlind_.find(Lower(name)); it != caseBlind_.end()) {
            return it->second;
        }
        return 0;
    }

private:
    std::unordered_map<std::u16string_view, char32_t> exact_;
    std::unordered_map<plat::WString, char32_t> caseBlind_;
};

// A function-local static, so the table is built once, on the first call; C++ runs that
// initialisation only once even with concurrent callers.
const EntityTable& Entities() {
    static const EntityTable table;
    return table;
}

// Returns 0 to 15 for a hex digit in either case, or -1 for any other unit.
int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// The code a reference name (between "&" and ";") stands for, 0 for none.
char32_t Resolve(std::u16string_view name) {
    if (name.empty() || name[0] != u'#') {
        return Entities().Find(name);
    }
    // "#x" or "#X" selects base 16, so "#x41" is read as 4*16+1 = 65. Any other "#..." name is
    // read in base 10.
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    char32_t value = 0;
    // Digits are read up to the first non-digit, and the digits before it are kept, so "#65z"
    // gives 65. "#" or "#x" alone gives 0, which callers treat as not a reference.
    for (size_t i = hex ? 2 : 1; i < name.size(); ++i) {
        const int digit = hex                                    ? HexDigit(name[i])
                          : (name[i] >= u'0' && name[i] <= u'9') ? name[i] - u'0'
                                                                 : -1;
        if (digit < 0) {
            break;
        }
        // Names are at most kMaxReferenceName (9) units long. That allows "#" plus 8 decimal
        // digits (at most 99999999) or "#x" plus 7 hex digits (at most 0xFFFFFFF), and both fit in
        // char32_t.
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);  // at most 8 digits
    }
    return value;
}

// The longest name accepted between "&" and ";".
constexpr int kMaxReferenceName = 9;

}  // namespace

plat::WString DecodeReferences(const char16_t* text, int32_t length) {
    // A negative length means text is NUL-terminated and is measured.
    if (length < 0) {
        length = static_cast<int32_t>(plat::WideLength(text));
    }
    const std::u16string_view source(text, static_cast<size_t>(length));
    // With no "&" at all the text is returned as one copy, without the unit-by-unit loop.
    size_t amp = source.find(u'&');
    if (amp == std::u16string_view::npos) {
        return plat::WString(source);
    }
    plat::WString out;
    out.reserve(source.size());
    out.append(source.substr(0, amp));
    for (size_t i = amp; i < source.size(); ++i) {
        const char16_t c = source[i];
        if (c != u'&') {
            out.push_back(c);
            continue;
        }
        // Scans the name. It stops at ";", at a unit of 128 or above, or once the name is longer
        // than kMaxReferenceName. For "&amp;" at i=0, end stops on ";" at 4, giving the name
        // "amp".
        size_t end = i + 1;
        while (end < source.size() && end - i - 1 <= kMaxReferenceName && source[end] != u';' &&
               source[end] < 128) {
            ++end;
        }
        char32_t code = 0;
        // Only a name closed by ";" within the length limit is looked up. Anything else leaves
        // code at 0.
        if (end < source.size() && source[end] == u';' && end - i - 1 <= kMaxReferenceName) {
            code = Resolve(source.substr(i + 1, end - i - 1));
        }
        if (code == 0 || code > 0x10FFFF) {
            out.push_back(c);  // not a reference: copying goes on after the "&"
            continue;
        }
        // Above 0xFFFF the code becomes a surrogate pair. For 0x1F600, subtracting 0x10000 gives
        // 0xF600. The high unit is 0xD800+0x3D = 0xD83D and the low unit is 0xDC00+0x200 = 0xDE00.
        if (code > 0xFFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));  // a surrogate number stays one unit
        }
        // Moving i to the ";" lets the loop's ++i step past it.
        i = end;
    }
    return out;
}

}  // namespace mls::xml

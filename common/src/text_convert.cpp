// Case-insensitive comparison and Latin-1 narrowing/widening. The C library's
// classic locale does not map bytes 128-255 one to one, so the mapping is
// written out here.
#include "common/text_string.h"

namespace {

template <typename Unit>
int LowerAscii(Unit c) {
    const int value = static_cast<int>(c);
    return value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value;
}

template <typename Unit>
int CompareNoCaseOf(const Unit* a, const Unit* b) {
    static constexpr Unit kEmpty[1] = {};
    a = a == nullptr ? kEmpty : a;
    b = b == nullptr ? kEmpty : b;
    int la = 0;
    int lb = 0;
    do {
        la = LowerAscii(*a++);
        lb = LowerAscii(*b++);
    } while (la != 0 && la == lb);
    return la - lb;
}

}  // namespace

int CompareNoCase(const char* a, const char* b) {
    // Bytes compare as unsigned values, as the C library's tolower sees them.
    return CompareNoCaseOf(reinterpret_cast<const unsigned char*>(a),
                           reinterpret_cast<const unsigned char*>(b));
}

int CompareNoCaseW(const char16_t* a, const char16_t* b) {
    return CompareNoCaseOf(a, b);
}

void WideToNarrow(const char16_t* text, CTextString& out) {
    out.clear();
    if (text == nullptr) {
        return;
    }
    for (const char16_t* unit = text; *unit != 0 && *unit <= 0xFF; ++unit) {
        out.push_back(static_cast<char>(static_cast<unsigned char>(*unit)));
    }
}

CTextString WideToNarrow(const char16_t* text) {
    CTextString out;
    WideToNarrow(text, out);
    return out;
}

void NarrowToWide(const char* text, CTextStringW& out) {
    out.clear();
    if (text == nullptr) {
        return;
    }
    for (const char* byte = text; *byte != '\0'; ++byte) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*byte)));
    }
}

CTextStringW NarrowToWide(const char* text) {
    CTextStringW out;
    NarrowToWide(text, out);
    return out;
}

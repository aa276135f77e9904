// Splitting the monitor's texts ("a.exe;b.exe", "user-42-1.0-2").
#pragma once

#include <string>
#include <vector>

#include "common/text_string.h"

// The pieces between separators, empty ones included; the text after the
// last separator is the last piece.
inline std::vector<CTextString> SplitAt(const CTextString& text, char separator) {
    std::vector<CTextString> pieces;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        pieces.push_back(text.substr(start, found == std::string::npos ? found : found - start));
        if (found == std::string::npos) {
            return pieces;
        }
        start = found + 1;
    }
}

// Letter case of UTF-16 text, the same whatever the process's locale: every
// character of the Basic Multilingual Plane with a simple one-to-one case
// mapping is converted; halves of surrogate pairs stay as they are.
#pragma once

#include "platform/codepage.h"

namespace plat {

char16_t LowerCaseUnit(char16_t unit);
char16_t UpperCaseUnit(char16_t unit);

// Converts every character of `text` in place.
void MakeLowerCase(WString& text);
void MakeUpperCase(WString& text);

// Lower-cases UTF-8 text character by character (invalid bytes stay).
std::string LowerCaseUtf8(std::string_view text);

}  // namespace plat

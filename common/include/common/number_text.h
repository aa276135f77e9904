// Numbers written as decimal text in configuration, language and descriptor
// files.
#pragma once

#include <cstdint>

// Reads a number as atoi does (blanks, a sign, digits up to the first other
// character; no digits or a null text give 0), but a value too large for 32
// bits is clamped instead of undefined.
int32_t ReadDecimalInt32(const char* text);

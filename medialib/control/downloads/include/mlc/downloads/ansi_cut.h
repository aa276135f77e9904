// Text for a fixed room in the ANSI code page: the longest prefix that fits
// without splitting a character (a double-byte character or a surrogate
// pair is kept whole or left out).
#pragma once

#include <cstddef>
#include <string>

#include "platform/codepage.h"

std::string AnsiPrefixWithin(plat::WStringView text, size_t maxBytes);

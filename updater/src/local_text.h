// Conversions between UTF-8 and the process's local charset, the way every
// path and command line of the updater reaches the system.
#pragma once

#include <string_view>

#include "common/text_string.h"

CTextString ToLocal(std::string_view utf8);
CTextString ToUtf8(std::string_view local);

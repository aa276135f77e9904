// Code pages of the encoding-name table that glibc's iconv has no converter
// for but ICU has: the ISCII pages (ICU's ISCII converter, by script), DOS
// Arabic (720), Mac Greek (10006) and Mac Turkish (10081), and the Thai
// (20838) and Icelandic (20873) EBCDIC pages. The conversions behave as the
// platform's (platform/multibyte.h): what does not decode becomes "?", and a
// character the page lacks is written as the page's "?" and reported lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace mls::xml {

// True when `codePage` is one of the pages above.
bool IsIcuCodePage(int codePage);

// nullopt when `codePage` is none of the pages above or ICU fails.
std::optional<plat::WString> IcuToWide(int codePage, std::string_view bytes);
std::optional<std::string> IcuFromWide(int codePage, plat::WStringView wide, bool* lost);

}  // namespace mls::xml

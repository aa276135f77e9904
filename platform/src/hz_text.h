// HZ (hz-gb-2312, code page 52936): GB2312 text in 7-bit form. Between "~{"
// and "~}" each character is its two EUC-CN bytes less their high bits; "~~"
// is "~" and "~" before a line end joins two lines. Converted here to and
// from EUC-CN, which iconv converts.
#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

inline constexpr unsigned kCodePageHz = 52936;
inline constexpr unsigned kCodePageEucCn = 51936;

// A pair that is no GB2312 character and a stray byte become "?".
std::string HzToEucCn(std::string_view hz);
std::string EucCnToHz(std::string_view euc);

}  // namespace plat::detail

// Font families: the alias table of the system's names and the check that
// a family is really installed (fontconfig).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::ui::detail {

// The installed family a requested name stands for (aliases first, then an
// installed family of that name ignoring case); empty when there is none.
std::string ResolveFontFamily(std::string_view utf8Name);

// Every installed family once, by its canonical name, sorted (a fixed order
// for a given font set).
std::vector<std::string> InstalledFamilyNames();

// Families tried after the requested one for characters it lacks: Chinese
// and Latin, then CJK Extension A and B (names carry rare characters). A
// family that is not installed is skipped. Emoji come from the colour emoji
// font through the font library's own fallback: named here, it would also
// take the digits and marks that have an emoji form.
inline constexpr const char* kFallbackFamilies =
    "WenQuanYi Micro Hei,Liberation Sans,HanaMinA,HanaMinB";

}  // namespace plat::ui::detail

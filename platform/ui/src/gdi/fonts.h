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

// Families tried after the requested one for characters it lacks.
inline constexpr const char* kFallbackFamilies = "WenQuanYi Micro Hei,Liberation Sans";

}  // namespace plat::ui::detail

// The installed font families, each once by its own name, in a fixed
// (sorted) order: what a font collection enumerates.
#pragma once

#include <string>
#include <vector>

namespace plat::ui {

std::vector<std::string> InstalledFontFamilies();

}  // namespace plat::ui

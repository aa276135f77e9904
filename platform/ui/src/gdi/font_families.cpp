// The installed font families.
#include "platform/ui/gdi/font_families.h"

#include "fonts.h"

namespace plat::ui {

std::vector<std::string> InstalledFontFamilies() {
    return detail::InstalledFamilyNames();
}

}  // namespace plat::ui

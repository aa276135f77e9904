// The monitor's build: the title line sits lower, in dark olive.
#include "build_flavour.h"

namespace osd {

TitleLineStyle BuildTitleLineStyle() {
    return TitleLineStyle{15.0f, 25.0f, 0xFF333300};
}

const char* BuildBoxClassName() {
    return "PanelwatchBox";
}

}  // namespace osd

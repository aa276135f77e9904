// The updater's build: a light grey title line at the top.
#include "build_flavour.h"

namespace osd {

TitleLineStyle BuildTitleLineStyle() {
    return TitleLineStyle{15.0f, 15.0f, 0xFFE3E3E3};
}

const char* BuildBoxClassName() {
    return "PanelkitBox";
}

}  // namespace osd

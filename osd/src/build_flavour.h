// What differs between the two builds of the library (Panelkit for the
// updater, Panelwatch for the monitor): the title line of every box, and the
// name under which the box window class is registered, so both builds can
// live in one process.
#pragma once

#include <cstdint>

namespace osd {

struct TitleLineStyle {
    float x = 15.0f;
    float y = 15.0f;
    uint32_t colour = 0xFFE3E3E3;
};

TitleLineStyle BuildTitleLineStyle();
const char* BuildBoxClassName();

}  // namespace osd

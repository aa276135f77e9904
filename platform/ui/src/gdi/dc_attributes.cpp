// A DC's text attributes.
#include "platform/ui/gdi/dc_attributes.h"

#include "gdi_internal.h"

namespace plat::ui {

// With no DC state attached, this getter and the two below return 0 instead of a stored attribute.
ColorRef GetTextColor(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->textColor : 0;
}

ColorRef GetBkColor(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->bkColor : 0;
}

int GetBkMode(const Dc& dc) {
    return dc.state() != nullptr ? dc.state()->bkMode : 0;
}

// Converts the UTF-16 text to UTF-8 and measures it with the UTF-8 overload, passing back its
// result and size unchanged.
bool GetTextExtentPointW(const Dc& dc, WStringView text, Size* size) {
    return GetTextExtentPoint(dc, Utf16ToUtf8(text), size);
}

}  // namespace plat::ui

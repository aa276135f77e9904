#include "pointer_rule.h"

#include "deck_module.h"
#include "platform/ui/input.h"

namespace ui = plat::ui;

void HidePlayerPointer() {
    int& count = CDeckModule::Get().pointerCount;
    if (count >= 0) {
        count = ui::ShowCursor(false);
    }
}

void ShowPlayerPointer() {
    int& count = CDeckModule::Get().pointerCount;
    if (count < 0) {
        count = ui::ShowCursor(true);
    } else {
        // Already shown: a balanced pair keeps the count where it is.
        ui::ShowCursor(false);
        ui::ShowCursor(true);
    }
}

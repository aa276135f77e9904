/*
 * Mirrors the system's pointer display count in the deck module's pointerCount: a hide calls the
 * system only while the copy is 0 or more, and a show raises the count only from below 0, each
 * storing the count the system returns.
 */
#include "pointer_rule.h"

#include "deck_module.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

void HidePlayerPointer() {
    int& count = CDeckModule::Get().pointerCount;
    if (count >= 0) {
        count = ui::ShowCursor(false);
    }
}

void HidePlayerPointerForKey(ui::Hwnd view) {
    if (CDeckModule::Get().pointerCount >= 0 && ui::IsWindow(view)) {
        HidePlayerPointer();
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

// A dialog window's state, kept by the dialog manager.
#pragma once

#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi/handles.h"
#include "platform/ui/modal_hook.h"

namespace plat::ui::detail {

struct DialogState {
    DialogProc proc = nullptr;
    LogFont font;
    HFONT fontHandle = nullptr;  // the template font as a handle, owned
    bool ownedByWindow = false;  // freed at WM_NCDESTROY once the window exists
    Size baseUnits{6, 13};
    int defaultId = 0;  // 0: the first default push button
    bool ended = false;
    intptr_t result = 0;
    Hwnd lastFocus;  // given back when the dialog is activated again
};

DialogState* DialogStateOf(Hwnd dialog);
// The push buttons of a dialog as prompt buttons, and its default id.
std::vector<PromptButton> PushButtonsOf(Hwnd dialog);
int DefaultButtonOf(Hwnd dialog);
// RunModalDialog telling the modal-start hook what kind of dialog runs.
intptr_t RunModalDialogAs(Hwnd dialog, ModalKind kind);

}  // namespace plat::ui::detail

// The dialog loop and its filter: every message the loop takes is offered to
// CWindowMessageFilter first, which handles the library's private messages
// and the Return, Left and Right keys on the top-most visible box. It never
// consumes a message.
#pragma once

#include "platform/ui/message.h"

namespace osd {

class CWindowMessageFilter : public plat::ui::MessageFilter {
public:
    bool PreTranslateMessage(plat::ui::Msg& msg) override;
};

// Runs the loop on the calling thread until WM_QUIT.
int RunDialogLoop();

}  // namespace osd

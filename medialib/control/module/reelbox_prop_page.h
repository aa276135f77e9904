// The control's one property page: dialog 200, captioned with string 200.
// It exchanges no data; the "Properties" verb shows it.
#pragma once

#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "platform/ui/types.h"

class CReelboxPropPage
    : public plat::com::TableDispatch<plat::com::ComObject<plat::com::IDispatch>> {
public:
    explicit CReelboxPropPage(plat::com::ServerModule& module) : reference_(module) {}

    // Runs the page as a modal dialog owned by `owner` (may be null).
    static int ShowModal(plat::ui::Hwnd owner);

private:
    plat::com::ModuleReference reference_;
};

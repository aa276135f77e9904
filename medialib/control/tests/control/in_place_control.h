// The control as a host embeds it, for the window tests: a visible 300 x 400
// container of the test's own, the control with its site, active in place.
#pragma once

#include "mlc/reelbox_ctrl.h"
#include "platform/com/control_site.h"
#include "platform/error_codes.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

struct InPlaceControl {
    plat::ui::Hwnd container{};
    CReelboxCtrl* control = nullptr;
    plat::com::ControlSite* site = nullptr;

    // Makes the container, the control and its site; the result is the
    // in-place activation's.
    plat::HResult Activate() {
        namespace ui = plat::ui;
        ui::CreateWindowOptions frame;
        frame.className = "Static";
        frame.style = ui::WS_POPUP | ui::WS_VISIBLE;
        frame.width = 300;
        frame.height = 400;
        container = ui::CreateWindowEx(frame);
        control = new CReelboxCtrl(nullptr);
        control->AddRef();
        site = new plat::com::ControlSite(container);
        site->AddRef();
        control->SetClientSite(site);
        const ui::Rect place{0, 0, 300, 400};
        return static_cast<plat::com::ControlBase*>(control)->DoVerb(
            plat::com::OLEIVERB_INPLACEACTIVATE, nullptr, site, container, &place);
    }
    // Closes the control and releases everything Activate made.
    void Close() {
        control->Close(0);
        Pump();
        control->SetClientSite(nullptr);
        control->Release();
        site->Release();
        plat::ui::DestroyWindow(container);
    }
    static void Pump() {
        plat::ui::Msg msg;
        while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
            plat::ui::TranslateMessage(msg);
            plat::ui::DispatchMessage(msg);
        }
    }
};

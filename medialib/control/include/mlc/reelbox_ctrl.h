// CReelboxCtrl: the control the player package embeds. Its client area
// holds the media tree window, the playlist tool bar and the info bar; the
// host's dispatch calls and data-copy messages reach it and it forwards
// them to the tree window, which does the media library's work.
#pragma once

#include "platform/com/server.h"
#include "platform/framework/fw_ole_control.h"

class CReelboxCtrl : public plat::fw::COleControl {
    DECLARE_DYNAMIC(CReelboxCtrl)

public:
    // `module` counts the control as one of its live objects.
    explicit CReelboxCtrl(plat::com::ServerModule* module);
    ~CReelboxCtrl() override;

private:
    static plat::com::ControlOptions Options(plat::com::ServerModule* module);
    void BuildDispatch();
};

#include "mlc/reelbox_ctrl.h"

#include "mlc/reelbox_ids.h"

using namespace plat;

IMPLEMENT_DYNAMIC(CReelboxCtrl, plat::fw::COleControl)

CReelboxCtrl::CReelboxCtrl(com::ServerModule* module) : COleControl(Options(module)) {
    BuildDispatch();
}

CReelboxCtrl::~CReelboxCtrl() = default;

com::ControlOptions CReelboxCtrl::Options(com::ServerModule* module) {
    com::ControlOptions options;
    options.clsid = reelbox::kControlClsid;
    options.miscStatus = reelbox::kMiscStatus;
    options.events = {reelbox::kEventsIid};
    options.module = module;
    return options;
}

void CReelboxCtrl::BuildDispatch() {}

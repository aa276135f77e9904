// The process-wide objects of the module, in the order they are made.
//
// Objects the support and service libraries define themselves (the path
// settings, the skin, the skin resources, the thread pool, the bus module
// and the pinyin table) are made with their libraries, which the loader
// initialises after this file; the module's start step therefore runs at
// the first call of an export, when all of them exist, and its end step
// when this file's objects go, at unload.
#include "reelbox_module.h"

#include <mutex>

#include "mlc/reelbox_ctrl.h"
#include "mlc/reelbox_ids.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mlsv/bus/message_bus_lib.h"
#include "mlsv/media/media_info.h"
#include "reelbox_prop_page.h"

namespace {

plat::com::ClassEntry ControlEntry(plat::com::ServerModule& (*module)()) {
    plat::com::ClassEntry entry;
    entry.clsid = reelbox::kControlClsid;
    entry.progId = reelbox::kControlProgId;
    entry.description = reelbox::kControlTypeName;
    entry.control = true;
    entry.miscStatus = reelbox::kMiscStatus;
    entry.typeLib = reelbox::kTypeLibId;
    entry.typeLibVersion = "1.0";
    entry.toolboxBitmap = reelbox::kIdbToolbox;
    entry.create = [module](const plat::com::Iid& iid, void** object) {
        EnsureReelboxStarted();
        return plat::com::CreateAndQuery(new CReelboxCtrl(&module()), iid, object);
    };
    return entry;
}

plat::com::ClassEntry PropPageEntry(plat::com::ServerModule& (*module)()) {
    plat::com::ClassEntry entry;
    entry.clsid = reelbox::kPropPageClsid;
    entry.progId = reelbox::kPropPageProgId;
    entry.description = reelbox::kPropPageTypeName;
    entry.create = [module](const plat::com::Iid& iid, void** object) {
        return plat::com::CreateAndQuery(new CReelboxPropPage(module()), iid, object);
    };
    return entry;
}

// The module's own objects; destroyed in the reverse order at unload.
struct ReelboxModuleState {
    ReelboxModuleState();
    ~ReelboxModuleState();

    CReelboxApp app;
    // Binds the player package's message bus while the module loads.
    CMessageBusLib busLibrary;
    plat::com::ServerModule server;
    std::once_flag startOnce;
    bool started = false;
};

ReelboxModuleState theModuleState;

ReelboxModuleState::ReelboxModuleState()
    : server({ControlEntry(&ReelboxServerModule), PropPageEntry(&ReelboxServerModule)}) {}

ReelboxModuleState::~ReelboxModuleState() {
    if (started) {
        app.ExitInstance();
    }
}

}  // namespace

BOOL CReelboxApp::InitInstance() {
    const BOOL base = COleControlModule::InitInstance();
    if (!base) {
        return base;
    }
    theSetting.Init();
    theSkin.Load();
    LoadWmvCore();
    return base;
}

int CReelboxApp::ExitInstance() {
    FreeWmvCore();
    return COleControlModule::ExitInstance();
}

plat::com::ServerModule& ReelboxServerModule() {
    return theModuleState.server;
}

void EnsureReelboxStarted() {
    std::call_once(theModuleState.startOnce,
                   [] { theModuleState.started = theModuleState.app.InitInstance() != FALSE; });
}

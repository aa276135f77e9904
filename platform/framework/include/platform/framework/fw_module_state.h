// Module state switching: a library's exported entry points name their
// module's state first. Each module here finds its own resources by address
// (fw_dialog.h, platform/module_resources.h), so there is nothing to switch
// and the statement does nothing.
#pragma once

namespace plat::fw {

struct AFX_MODULE_STATE {};
inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state;
    return &state;
}
inline AFX_MODULE_STATE* AfxGetAppModuleState() {
    return AfxGetStaticModuleState();
}

}  // namespace plat::fw

#define AFX_MANAGE_STATE(state) ((void)(state))

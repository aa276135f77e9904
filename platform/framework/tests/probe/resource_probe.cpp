// A library with resources of its own, for the per-module resource tests.
#include "platform/module_resources.h"

extern "C" __attribute__((visibility("default"))) plat::HINSTANCE ResourceProbeInstance() {
    return plat::AfxGetInstanceHandle();
}

// The tuning library's exports as dtv_host finds them in the loaded library.
#pragma once

#include <cstdio>

#include "airtuner/airtuner.h"
#include "platform/library.h"

namespace dtv_host {

// One function pointer per export, each typed from that export's own declaration so a call through
// it is checked against the library's signature. No library handle is kept here, so the pointers
// are usable only while the library stays loaded.
struct Exports {
    decltype(&vxt_dtv_version) version;
    decltype(&vxt_dtv_init) init;
    decltype(&vxt_dtv_reset) reset;
    decltype(&vxt_dtv_is_removed) isRemoved;
    decltype(&vxt_dtv_process_pause) pause;
    decltype(&vxt_dtv_process_resume) resume;
    decltype(&vxt_dtv_process_pes_pause) pesPause;
    decltype(&vxt_dtv_process_pes_resume) pesResume;
    decltype(&vxt_dtv_settuner) setTuner;
    decltype(&vxt_dtv_switchchannel) switchChannel;
    decltype(&vxt_dtv_filter_create) filterCreate;
    decltype(&vxt_dtv_filter_close) filterClose;
    decltype(&vxt_dtv_filter_addpid) filterAddPid;
    decltype(&vxt_dtv_filter_read) filterRead;
    decltype(&vxt_dtv_filter_clear) filterClear;
    decltype(&vxt_dtv_filter_enable) filterEnable;
    decltype(&vxt_dtv_filter_disable) filterDisable;
    decltype(&vxt_dtv_get_current_tsid) currentTsid;
    decltype(&vxt_dtv_get_current_serviceid) currentServiceId;
};

// Stores the looked-up address, cast to the member's pointer type, through the output parameter in
// every case, null included. On null it prints the missing name to stderr and returns false.
template <typename Function>
inline bool Find(plat::LibraryHandle library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(plat::GetProcAddress(library, name));
    if (*function == nullptr) {
        std::fprintf(stderr, "dtv_host: Airtuner.dll has no %s\n", name);
    }
    return *function != nullptr;
}

// Binds the members in declaration order. The && chain stops at the first missing export, so only
// that name is reported and the members after it keep whatever they held. Callers should use the
// Exports only when this returns true.
inline bool Bind(plat::LibraryHandle library, Exports* e) {
    return Find(library, "vxt_dtv_version", &e->version) &&
           Find(library, "vxt_dtv_init", &e->init) && Find(library, "vxt_dtv_reset", &e->reset) &&
           Find(library, "vxt_dtv_is_removed", &e->isRemoved) &&
           Find(library, "vxt_dtv_process_pause", &e->pause) &&
           Find(library, "vxt_dtv_process_resume", &e->resume) &&
           Find(library, "vxt_dtv_process_pes_pause", &e->pesPause) &&
           Find(library, "vxt_dtv_process_pes_resume", &e->pesResume) &&
           Find(library, "vxt_dtv_settuner", &e->setTuner) &&
           Find(library, "vxt_dtv_switchchannel", &e->switchChannel) &&
           Find(library, "vxt_dtv_filter_create", &e->filterCreate) &&
           Find(library, "vxt_dtv_filter_close", &e->filterClose) &&
           Find(library, "vxt_dtv_filter_addpid", &e->filterAddPid) &&
           Find(library, "vxt_dtv_filter_read", &e->filterRead) &&
           Find(library, "vxt_dtv_filter_clear", &e->filterClear) &&
           Find(library, "vxt_dtv_filter_enable", &e->filterEnable) &&
           Find(library, "vxt_dtv_filter_disable", &e->filterDisable) &&
           Find(library, "vxt_dtv_get_current_tsid", &e->currentTsid) &&
           Find(library, "vxt_dtv_get_current_serviceid", &e->currentServiceId);
}

}  // namespace dtv_host

// The 19 exports: each one forwards to the process-wide state block and lets
// no exception out.
#include "airtuner/airtuner.h"

#include <cstdlib>
#include <mutex>

#include "dvb_context.h"

// Each export gets C linkage and default visibility, so it is reachable outside the library by its
// plain name.
#define AIRTUNER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made when the library is loaded; never destroyed by a static destructor,
// which could run while the library's threads still use it.
CDVBContext& Context() {
    static CDVBContext* const context = new CDVBContext();
    return *context;
}
// Calling Context() during static initialization builds the state when the library loads, not on
// the first export call.
[[maybe_unused]] const bool g_madeAtLoad = (Context(), true);

// The library's threads end before the process exits or the library is
// unloaded. Registered after the first init has loaded the plug-in, so it
// runs before the plug-in's own clean-up.
void StopAtExit() {
    Context().Shutdown();
}

void RegisterStopAtExit() {
    // Only the first init registers the handler, whether or not it succeeded; an init that throws
    // skips registration.
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(StopAtExit); });
}

// The fallback has the call's own return type, so one template serves the int and the bool
// exports.
template <typename Call>
auto Guarded(Call call, decltype(call()) onFailure) -> decltype(call()) {
    try {
        return call();
    } catch (...) {
        return onFailure;
    }
}

}  // namespace

// A string literal, so the pointer stays valid while the library is loaded.
AIRTUNER_EXPORT const char* vxt_dtv_version() {
    return "VXT-DVB-V0.6.0";
}

AIRTUNER_EXPORT int vxt_dtv_init() {
    return Guarded(
        [] {
            const int result = Context().Init();
            RegisterStopAtExit();
            return result;
        },
        -1);
}

AIRTUNER_EXPORT int vxt_dtv_reset() {
    return Guarded([] { return Context().Reset(); }, 0);
}

AIRTUNER_EXPORT bool vxt_dtv_is_removed() {
    // A throwing check reports the tuner as removed.
    return Guarded([] { return Context().IsRemoved(); }, true);
}

AIRTUNER_EXPORT int vxt_dtv_process_pause() {
    // The four pause and resume exports call the context without Guarded and always return 0.
    Context().SetDeviceReadPaused(true);
    return 0;
}

AIRTUNER_EXPORT int vxt_dtv_process_resume() {
    Context().SetDeviceReadPaused(false);
    return 0;
}

AIRTUNER_EXPORT int vxt_dtv_process_pes_pause() {
    Context().SetPipeFeedPaused(true);
    return 0;
}

AIRTUNER_EXPORT int vxt_dtv_process_pes_resume() {
    Context().SetPipeFeedPaused(false);
    return 0;
}

AIRTUNER_EXPORT int vxt_dtv_settuner(int frequency) {
    return Guarded([&] { return Context().SetTuner(frequency); }, -1);
}

AIRTUNER_EXPORT int vxt_dtv_switchchannel(int frequency, int serviceId, int caWordA, int caWordB,
                                          int transportStreamId, int pid1, int pid2, int pid3,
                                          int pid4) {
    // A throwing switch reports 0.
    return Guarded(
        [&] {
            return Context().SwitchChannel(frequency, serviceId, caWordA, caWordB,
                                           transportStreamId, pid1, pid2, pid3, pid4);
        },
        0);
}

AIRTUNER_EXPORT int vxt_dtv_filter_create(int type, int mode, int pidCount, const uint16_t* pids) {
    // Create and read fall back to -1 on an exception; close, addpid, clear, enable and disable
    // fall back to 0.
    return Guarded([&] { return Context().FilterCreate(type, mode, pidCount, pids); }, -1);
}

AIRTUNER_EXPORT int vxt_dtv_filter_close(unsigned index) {
    return Guarded([&] { return Context().FilterClose(index); }, 0);
}

AIRTUNER_EXPORT int vxt_dtv_filter_addpid(unsigned index, int pidCount, const uint16_t* pids) {
    return Guarded([&] { return Context().FilterAddPids(index, pidCount, pids); }, 0);
}

AIRTUNER_EXPORT int vxt_dtv_filter_read(unsigned index, void* buffer, int length) {
    return Guarded(
        [&] { return Context().FilterRead(index, static_cast<uint8_t*>(buffer), length); }, -1);
}

AIRTUNER_EXPORT int vxt_dtv_filter_clear(unsigned index) {
    return Guarded([&] { return Context().FilterClear(index); }, 0);
}

AIRTUNER_EXPORT int vxt_dtv_filter_enable(unsigned index) {
    return Guarded([&] { return Context().FilterEnable(index); }, 0);
}

AIRTUNER_EXPORT int vxt_dtv_filter_disable(unsigned index) {
    return Guarded([&] { return Context().FilterDisable(index); }, 0);
}

// The two getters call the context without Guarded.
AIRTUNER_EXPORT int vxt_dtv_get_current_tsid() {
    return Context().GetCurrentTsid();
}

AIRTUNER_EXPORT int vxt_dtv_get_current_serviceid() {
    return Context().GetCurrentServiceId();
}

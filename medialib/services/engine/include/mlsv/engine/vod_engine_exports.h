// The download engine library's entry points, as C function types, in the
// order the control binds them. Texts are ANSI. The stand-in engine
// (standins/vodengine) checks its exports against these.
#pragma once

#include <cstdint>

extern "C" {
// Never called by the control; bound only.
typedef int32_t (*VodCreateVodInstanceFn)();
// (instance): at the window's destruction.
typedef int32_t (*VodDestroyVodInstanceFn)(int32_t instance);
// (instance, command address): stop a download (URLAction 40).
typedef int32_t (*VodStopFileFn)(int32_t instance, const char* command);
// Never called.
typedef int32_t (*VodPlayURLForTestFn)(int32_t instance, const char* command);
// (instance, command address, 0): start a download (URLAction 51).
typedef int32_t (*VodPlayURLFn)(int32_t instance, const char* command, int32_t flags);
// (instance, tree window, 1): the engine's own settings dialog.
typedef int32_t (*VodShowPropertyDlgFn)(int32_t instance, uint32_t window, int32_t mode);
// Never called.
typedef int32_t (*VodSetEchoSvrFn)(int32_t instance, const char* server);
typedef int32_t (*VodGetPlayingURLFn)(int32_t instance, char* out, int32_t size);
typedef int32_t (*VodGetHttpURLFn)(int32_t instance, const char* address, char* out, int32_t size);
typedef int32_t (*VodEventNotifyFn)(int32_t instance, int32_t event, intptr_t data);
typedef int32_t (*VodSetParamFn)(int32_t instance, const char* name, int32_t value);
// (instance, "BtMsgTID", the engine message thread's id in decimal).
typedef int32_t (*VodSetParamExFn)(int32_t instance, const char* name, const char* value);
// Required; never called.
typedef uint32_t (*VodGetRecvWndMsgThreadIDFn)(int32_t instance);
// () -> the instance.
typedef int32_t (*VodCreatePublicVodInstanceFn)();
}

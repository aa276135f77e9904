// The C interface of the player libraries, Tunedeck.dll and Castdeck.dll:
// 24 exports each, named with the build's word ("TunedeckShow",
// "CastdeckShow", "isTunedeckMsg" ...), and the host's callbacks. A host
// loads a library, finds the exports by name and calls them through these
// types.
//
// Threading: `Show` blocks and runs the player's own message loop on the
// calling thread (the view's thread) until the player closes; while it runs
// a second `Show`, from any thread, is refused. The view, its windows, the
// hosted control and the host's callbacks live on the view's thread. Every
// export may be called from any of the host's threads, also while a view
// runs:
// - Stop, Play, ShowWindow, SetPos, GetWndHandle, GetParentHandle, EPGInit,
//   EPGShow, EPGReSetPos, EPGHide and isVisible reach the view: on the
//   view's thread (from the host's window procedures, which the player's
//   loop dispatches, or from a player callback) they run at once; from
//   another thread they are sent to the view's window and the caller waits
//   until the loop has carried them out (a view closing meanwhile answers as
//   no view). While it waits the caller serves messages sent to it, but the
//   view's thread must not block on that caller otherwise.
// - Destroy only posts the close message.
// - SetLocalizeStringPath loads on the view's thread while a view runs, so
//   its windows never read the texts half loaded. Its one overlap not
//   allowed: with the start or the end of a `Show` on another thread.
// - SetChannel, the three RegisterCallBack..., ShowOSDWindow, InitMsgVctor,
//   InitManagerVctor, isMsg, isPlaying and IsOCXRegisted touch only values
//   kept for that purpose (or the registry) and may overlap any call.
//
// Window handles cross as 32-bit numbers; texts are narrow, in the ANSI code
// page. Results: 0 or 1 as stated, -1 for "no view" or a refusal.
#pragma once

#include <cstdint>

extern "C" {

typedef uint32_t DeckWindow;

// Left, top, right, bottom.
struct DeckRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// What the player asks the host (1 top-most, 2 full screen, 3 volume 0-100,
// 256 a notice; the answer to 256 is not used).
typedef int32_t (*CallBackGetState)(int32_t what);
// What the player reports (1 toggle top-most, 3 new volume, 4 toggle mute,
// 0xFF00 the user confirmed shutting down).
typedef void (*CallBackSetState)(int32_t what, float value);
// The current and next programme of a channel, written by the host into the
// two buffers of `size` bytes as terminated texts; 0 or more when written.
typedef int32_t (*CallBackGetEPG)(char* channel, char* current, char* next, int32_t size);

// The exports' types, in the order of the build's export list.
typedef int32_t (*DeckShowFn)(DeckWindow parent, const char* channel, const char* url,
                              const DeckRect* rect);
typedef int32_t (*DeckVoidFn)();  // Destroy, Stop
typedef int32_t (*DeckPlayFn)(const char* url);
typedef int32_t (*DeckShowWindowFn)(int32_t command);
typedef int32_t (*DeckSetPosFn)(int32_t unused, const DeckRect* rect);
typedef DeckWindow (*DeckGetWindowFn)();  // GetWndHandle, GetParentHandle
typedef int32_t (*DeckSetChannelFn)(const char* name);
typedef int32_t (*DeckEpgTextFn)(const char* text, int32_t seconds);  // EPGInit, EPGShow
typedef int32_t (*DeckRegisterGetStateFn)(CallBackGetState callback);
typedef int32_t (*DeckRegisterSetStateFn)(CallBackSetState callback);
typedef int32_t (*DeckRegisterGetEpgFn)(CallBackGetEPG callback);
typedef int32_t (*DeckShowOsdFn)(int32_t on);
typedef void (*DeckInitFn)();  // InitMsgVctor, InitManagerVctor
typedef int32_t (*DeckSetStringPathFn)(const char* path);
typedef int32_t (*DeckIsMsgFn)(int32_t unused, uint32_t message, uintptr_t wParam);

}  // extern "C"

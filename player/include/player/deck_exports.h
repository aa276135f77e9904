// The C interface of the player libraries, Tunedeck.dll and Castdeck.dll:
// 24 exports each, named with the build's word ("TunedeckShow",
// "CastdeckShow", "isTunedeckMsg" ...), and the host's callbacks. A host
// loads a library, finds the exports by name and calls them through these
// types.
//
// Threading: `Show` blocks and runs the player's own message loop on the
// calling thread until the player closes. Every other export that reaches
// the view belongs on that same thread (the hosted control lives in its
// apartment): the host calls them from its window procedures, which the
// player's loop dispatches, or from a callback of the player. Only `Destroy`
// may come from any thread; it posts the close message.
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

// Glintcast.dll: Flash movies in a transparent pop-up above the taskbar and
// in numbered child windows of the caller's windows.
//
// Every call runs on the caller's window thread, which also runs the loop of
// the library's windows and passes each message through
// DllPreTranslateMessage before dispatching it (true: consumed). That thread
// must have started COM. Texts are narrow, in the ANSI code page; a null
// movie or click address is an empty one. Order of use: InitFlashDLL, then
// pop-ups and child windows in any order, Exit at the end.
//
// Threads: the library and its windows belong to one thread, the first that
// calls it. A call from any other thread does nothing and returns false (0
// from DllWndMsg; InitFlashDLL, StopPlay and Exit, true on the library's
// thread, are false there too), so no two calls ever overlap. Exit, when no
// child window is left, frees the library for whichever thread calls next.
// DllRegisterServer and DllUnregisterServer touch only the registry and may
// come from any thread at any time.
//
// The pop-up's notify window gets GLINTCAST_WM_FLASH_CLICKED when the movie
// is clicked; a child's notify window gets the message its caller chose.
// Texts longer than 1000 characters are refused (false, or 0).
#pragma once

#include <cstdint>

#include "platform/ui/message.h"
#include "platform/ui/types.h"

#define GLINTCAST_API extern "C" __attribute__((visibility("default")))

inline constexpr plat::ui::MessageId GLINTCAST_WM_FLASH_CLOSE = 1127;
inline constexpr plat::ui::MessageId GLINTCAST_WM_FLASH_CLICKED = 2031;

// Creates the hidden control window (once); always true.
GLINTCAST_API bool InitFlashDLL(void* instance);
// The pop-up (one at a time): false when one is shown or the control fails.
GLINTCAST_API bool PlayFile(const char* movie, plat::ui::Hwnd notify);
GLINTCAST_API bool PlayFile1(const char* movie, plat::ui::Hwnd notify, const char* clickAddress);
// Then `threadId` (unless 0 or -1) gets WM_QUIT when the pop-up closes.
GLINTCAST_API bool PlayFile2(const char* movie, plat::ui::Hwnd notify, const char* clickAddress,
                             uint32_t threadId);
// Closes the pop-up and tells the registered thread; always true.
GLINTCAST_API bool StopPlay();
// As StopPlay, then the hidden control window goes; always true.
GLINTCAST_API bool Exit();
// A child window in `parent`: its number (1, 2, ...), 0 on failure.
GLINTCAST_API int32_t DllWndMsg(const char* movie, plat::ui::Hwnd notify,
                                plat::ui::MessageId notifyMessage, const char* clickAddress, int x,
                                int y, int cx, int cy, plat::ui::Hwnd parent);
// Moves and shows a child window; cx = cy = 0 hides it.
GLINTCAST_API bool DllMoveWindow(int32_t number, int x, int y, int cx, int cy, bool repaint);
// Destroys a child window; numbers are never given out again.
GLINTCAST_API bool DllOnCmdMsg(int32_t number);
GLINTCAST_API bool DllPreTranslateMessage(const plat::ui::Msg* message);
// The class-root key "Glintreg" with "playflash" = the library's path, and
// its removal; both 0 whatever happened.
GLINTCAST_API int32_t DllRegisterServer();
GLINTCAST_API int32_t DllUnregisterServer();

// The exports of Glintcast.dll: each runs the application object's call on
// the library's one window thread; nothing thrown inside leaves the library.
#include <atomic>
#include <cstdint>
#include <string>

#include "flash_play_app.h"
#include "glintcast/glintcast.h"
#include "platform/codepage.h"
#include "platform/debug_output.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/ui/window.h"
#include "registration.h"

using glintcast::TheApp;

namespace {

template <typename Result, typename Call>
Result Guarded(Result failure, Call call) {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

// The thread the library works on (GetCurrentThreadId form), 0 while free.
std::atomic<uint32_t> g_windowThread{0};

// Runs a call of the library's windows and objects on the one thread they
// belong to: the first thread that calls takes the library; a call from any
// other thread does nothing and gives `refused`.
template <typename Result, typename Call>
Result OnWindowThread(Result refused, Call call) {
    const uint32_t self = plat::ui::GetCurrentThreadId();
    uint32_t owner = 0;
    if (!g_windowThread.compare_exchange_strong(owner, self) && owner != self) {
        return refused;
    }
    return Guarded(refused, call);
}

}  // namespace

GLINTCAST_API bool InitFlashDLL(void* instance) {
    return OnWindowThread(
        false, [&] { return Guarded(true, [&] { return TheApp().InitFlashDLL(instance); }); });
}

GLINTCAST_API bool PlayFile(const char* movie, plat::ui::Hwnd notify) {
    return OnWindowThread(false,
                          [&] { return TheApp().PlayFile(movie, notify, nullptr, 0, false); });
}

GLINTCAST_API bool PlayFile1(const char* movie, plat::ui::Hwnd notify, const char* clickAddress) {
    return OnWindowThread(false,
                          [&] { return TheApp().PlayFile(movie, notify, clickAddress, 0, false); });
}

GLINTCAST_API bool PlayFile2(const char* movie, plat::ui::Hwnd notify, const char* clickAddress,
                             uint32_t threadId) {
    return OnWindowThread(
        false, [&] { return TheApp().PlayFile(movie, notify, clickAddress, threadId, true); });
}

GLINTCAST_API bool StopPlay() {
    return OnWindowThread(false, [] { return Guarded(true, [] { return TheApp().StopPlay(); }); });
}

GLINTCAST_API bool Exit() {
    return OnWindowThread(false, [] {
        Guarded(true, [] { return TheApp().Exit(); });
        if (TheApp().childCount() == 0) {
            g_windowThread = 0;  // nothing of the library's is left: free for any thread
        }
        return true;
    });
}

GLINTCAST_API int32_t DllWndMsg(const char* movie, plat::ui::Hwnd notify,
                                plat::ui::MessageId notifyMessage, const char* clickAddress, int x,
                                int y, int cx, int cy, plat::ui::Hwnd parent) {
    return OnWindowThread(int32_t{0}, [&] {
        return TheApp().DllWndMsg(movie, notify, notifyMessage, clickAddress, x, y, cx, cy, parent);
    });
}

GLINTCAST_API bool DllMoveWindow(int32_t number, int x, int y, int cx, int cy, bool repaint) {
    return OnWindowThread(false,
                          [&] { return TheApp().DllMoveWindow(number, x, y, cx, cy, repaint); });
}

GLINTCAST_API bool DllOnCmdMsg(int32_t number) {
    return OnWindowThread(false, [&] { return TheApp().DllOnCmdMsg(number); });
}

GLINTCAST_API bool DllPreTranslateMessage(const plat::ui::Msg* message) {
    return OnWindowThread(false, [&] { return TheApp().DllPreTranslateMessage(message); });
}

GLINTCAST_API int32_t DllRegisterServer() {
    return Guarded(int32_t{0}, [] {
        const std::string native =
            plat::ModulePathOfAddress(reinterpret_cast<const void*>(&DllRegisterServer));
        if (native.empty()) {
            return RegisterGlintcast(std::string());
        }
        // The entry is narrow text: a path the ANSI code page cannot hold
        // would name no file, so the entry there stays as it was.
        bool lossy = false;
        const std::string path = plat::Utf8ToAnsi(plat::ToWindowsPathUtf8(native), &lossy);
        if (lossy) {
            plat::OutputDebugString("Glintcast: not registered, the ANSI code page cannot hold " +
                                    plat::ToWindowsPathUtf8(native) + "\n");
            return int32_t{0};
        }
        return RegisterGlintcast(path);
    });
}

GLINTCAST_API int32_t DllUnregisterServer() {
    return Guarded(int32_t{0}, [] { return UnregisterGlintcast(); });
}

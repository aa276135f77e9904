// The library as the registrar and the host load it: its twelve exports,
// registration without a window system, and its shut-down.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exported_symbols.h"
#include "glintcast/glintcast.h"
#include "glintcast_ids.h"
#include "platform/com/apartment.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace {

using namespace plat;

TEST(Library, ExportsExactlyTheTwelveFunctions) {
    const std::set<std::string> expected = {
        "InitFlashDLL",      "PlayFile",
        "PlayFile1",         "PlayFile2",
        "StopPlay",          "Exit",
        "DllWndMsg",         "DllMoveWindow",
        "DllOnCmdMsg",       "DllPreTranslateMessage",
        "DllRegisterServer", "DllUnregisterServer",
    };
    EXPECT_EQ(DefinedDynamicSymbols(GLINTCAST_LIBRARY), expected);
}

template <typename F>
F Export(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

// The registrar's case: load, register, unload, with no window system.
TEST(Library, RegistersItsPathAndRemovesTheKey) {
    void* library = dlopen(GLINTCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(Export<int32_t (*)()>(library, "DllRegisterServer")(), 0);
    HKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Glintreg", KEY_READ, &key), ERROR_SUCCESS);
    uint32_t type = 0;
    char data[1100] = {};
    uint32_t size = sizeof(data);
    ASSERT_EQ(RegQueryValueExA(key, "playflash", &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(std::string(data, size), ToWindowsPath(GLINTCAST_LIBRARY) + '\0');
    EXPECT_EQ(Export<int32_t (*)()>(library, "DllUnregisterServer")(), 0);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Glintreg", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    dlclose(library);
}

// The stand-in Flash control from the build, registered; null when missing.
void* LoadRegisteredStandin() {
    const std::string self = GetModuleFileNameA();
    void* standin =
        dlopen(ToNativePath(self.substr(0, self.find_last_of('\\') + 1) + "FlashControlStandin.dll")
                   ->c_str(),
               RTLD_NOW | RTLD_LOCAL);
    if (standin != nullptr && Export<HResult (*)()>(standin, "DllRegisterServer")() != S_OK) {
        dlclose(standin);
        return nullptr;
    }
    return standin;
}

// A shown pop-up of 400 x 400 for the child windows.
ui::Hwnd MakeParent(const char* className) {
    ui::WindowClassOptions parentClass;
    parentClass.name = className;
    ui::RegisterClass(parentClass);
    ui::CreateWindowOptions options;
    options.className = parentClass.name;
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.x = options.y = 0;
    options.width = options.height = 400;
    return ui::CreateWindowEx(options);
}

// Child windows still open when the library goes are destroyed with it, and
// its window classes unregistered: neither is left with a window procedure
// whose code is gone.
TEST(Library, UnloadingDestroysTheChildWindowsStillOpen) {
    ASSERT_EQ(com::CoInitialize(), S_OK);
    void* standin = LoadRegisteredStandin();
    ASSERT_NE(standin, nullptr);
    const ui::Hwnd parent = MakeParent("GlintUnloadParent");

    // A second load finds no class left behind with the first load's code.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        void* library = dlopen(GLINTCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_TRUE(Export<decltype(&InitFlashDLL)>(library, "InitFlashDLL")(nullptr));
        auto wndMsg = Export<decltype(&DllWndMsg)>(library, "DllWndMsg");
        ASSERT_EQ(wndMsg("a.swf", parent, 0x8001, nullptr, 0, 0, 200, 100, parent), 1);
        ui::Hwnd child;
        ui::EnumChildWindows(parent, [&](ui::Hwnd h) {
            child = h;
            return false;
        });
        ASSERT_TRUE(ui::IsWindow(child));
        dlclose(library);
        EXPECT_FALSE(ui::IsWindow(child));
        EXPECT_FALSE(ui::ClassExists(glintcast::kFlashWindowClass));
        EXPECT_FALSE(ui::ClassExists(glintcast::kHiddenWindowClass));
    }
    ui::DestroyWindow(parent);
    dlclose(standin);
    com::CoUninitialize();
}

// The library belongs to the first thread that calls it: while that thread
// makes, moves and destroys child windows and serves their messages, host
// threads calling every export at the same time get nothing done and break
// nothing; once Exit leaves nothing behind, another thread may take it.
TEST(Library, CallsFromOtherThreadsAreRefusedWhileTheLibrarysThreadWorks) {
    ASSERT_EQ(com::CoInitialize(), S_OK);
    void* standin = LoadRegisteredStandin();
    ASSERT_NE(standin, nullptr);
    void* library = dlopen(GLINTCAST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto init = Export<decltype(&InitFlashDLL)>(library, "InitFlashDLL");
    const auto play = Export<decltype(&PlayFile)>(library, "PlayFile");
    const auto stop = Export<decltype(&StopPlay)>(library, "StopPlay");
    const auto exit = Export<decltype(&Exit)>(library, "Exit");
    const auto wndMsg = Export<decltype(&DllWndMsg)>(library, "DllWndMsg");
    const auto move = Export<decltype(&DllMoveWindow)>(library, "DllMoveWindow");
    const auto destroy = Export<decltype(&DllOnCmdMsg)>(library, "DllOnCmdMsg");
    const auto preTranslate =
        Export<decltype(&DllPreTranslateMessage)>(library, "DllPreTranslateMessage");
    const ui::Hwnd parent = MakeParent("GlintThreadsParent");
    ASSERT_TRUE(init(nullptr));

    std::atomic<bool> done{false};
    std::atomic<int> accepted{0};
    std::atomic<uint32_t> lastChild{0};
    std::vector<std::thread> others;
    for (int i = 0; i < 3; ++i) {
        others.emplace_back([&] {
            while (!done.load()) {
                ui::Msg msg;
                msg.hwnd = ui::Hwnd{lastChild.load()};
                msg.message = ui::WM_LBUTTONDOWN;
                const int got = (init(nullptr) ? 1 : 0) + (play("b.swf", parent) ? 1 : 0) +
                                (wndMsg("b.swf", parent, 0x8001, nullptr, 0, 0, 50, 50, parent)) +
                                (move(1, 0, 0, 80, 80, true) ? 1 : 0) + (destroy(1) ? 1 : 0) +
                                (preTranslate(&msg) ? 1 : 0) + (stop() ? 1 : 0) + (exit() ? 1 : 0);
                accepted += got;
            }
        });
    }
    for (int round = 0; round < 100; ++round) {
        const int32_t number = wndMsg("a.swf", parent, 0x8001, nullptr, 0, 0, 200, 100, parent);
        ASSERT_GT(number, 0);
        ui::EnumChildWindows(parent, [&](ui::Hwnd h) {
            lastChild = h.value;
            return false;
        });
        EXPECT_TRUE(move(number, 10, 10, 120, 60, true));
        for (ui::Msg msg; ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE);) {
            if (!preTranslate(&msg)) {
                ui::DispatchMessage(msg);
            }
        }
        EXPECT_TRUE(destroy(number));
    }
    done = true;
    for (std::thread& other : others) {
        other.join();
    }
    EXPECT_EQ(accepted.load(), 0);

    // Exit leaves nothing: the next thread to call takes the library.
    EXPECT_TRUE(exit());
    bool taken = false;
    std::thread([&] {
        com::CoInitialize();
        taken = init(nullptr) && exit();
        com::CoUninitialize();
    }).join();
    EXPECT_TRUE(taken);
    ui::DestroyWindow(parent);
    dlclose(library);
    dlclose(standin);
    com::CoUninitialize();
}

}  // namespace

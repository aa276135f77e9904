// The library as the registrar and the host load it: its twelve exports,
// registration without a window system, and its shut-down.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exported_symbols.h"
#include "glintcast/glintcast.h"
#include "glintcast_ids.h"
#include "platform/com/apartment.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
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

// Child windows still open when the library goes are destroyed with it, and
// its window classes unregistered: neither is left with a window procedure
// whose code is gone.
TEST(Library, UnloadingDestroysTheChildWindowsStillOpen) {
    ASSERT_EQ(com::CoInitialize(), S_OK);
    void* standin = dlopen(
        ToNativePath(GetModuleFileNameA().substr(0, GetModuleFileNameA().find_last_of('\\') + 1) +
                     "FlashControlStandin.dll")
            ->c_str(),
        RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(standin, nullptr);
    ASSERT_EQ(Export<HResult (*)()>(standin, "DllRegisterServer")(), S_OK);
    ui::WindowClassOptions parentClass;
    parentClass.name = "GlintUnloadParent";
    ui::RegisterClass(parentClass);
    ui::CreateWindowOptions options;
    options.className = parentClass.name;
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.x = options.y = 0;
    options.width = options.height = 400;
    const ui::Hwnd parent = ui::CreateWindowEx(options);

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

}  // namespace

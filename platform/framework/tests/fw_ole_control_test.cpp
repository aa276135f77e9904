// A control built on the framework, created through the component layer in
// a control host: its window is a CWnd (message map, child, the
// pre-translate walk), and its library's start and end steps frame the
// library's load and unload.
#include <gtest/gtest.h>

#include <string>

#include "control_probe/control_probe_ids.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/folders.h"
#include "platform/framework/fw_ole_control.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

using namespace plat;
using namespace plat::com;

namespace {

std::string ProbePath() {
    const std::string self = GetModuleFileNameA();
    return self.substr(0, self.find_last_of('\\') + 1) + "FwControlProbe.dll";
}

uint32_t StepCount(const char* name) {
    HKey key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, control_probe::kStepsKey, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return 0;
    }
    uint32_t count = 0;
    uint32_t size = sizeof(count);
    uint32_t type = 0;
    RegQueryValueExA(key, name, &type, &count, &size);
    RegCloseKey(key);
    return count;
}

void PumpMessages() {
    ui::Msg msg;
    while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
        ui::DispatchMessage(msg);
    }
}

class OleControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(), S_OK);
        // Register through the library's own export (one load and unload).
        LibraryHandle library = LoadLibrary(ProbePath());
        ASSERT_NE(library, nullptr);
        auto doRegister = reinterpret_cast<DllRegisterServerFunction>(
            GetProcAddress(library, "DllRegisterServer"));
        ASSERT_NE(doRegister, nullptr);
        ASSERT_EQ(doRegister(), S_OK);
        FreeLibrary(library);
        RegDeleteTreeA(HKEY_CURRENT_USER, control_probe::kStepsKey);
        ASSERT_TRUE(RegisterControlHostClass());
    }
    void TearDown() override { CoUninitialize(); }

    static ui::Hwnd Host() {
        ui::CreateWindowOptions o;
        o.className = kControlHostClassName;
        o.title = control_probe::kProgId;
        o.style = ui::WS_POPUP | ui::WS_VISIBLE;
        o.width = 200;
        o.height = 100;
        return ui::CreateWindowEx(o);
    }
};

TEST_F(OleControlTest, AHostedControlsWindowIsACWndAndItsLibraryStartsAndEndsOnce) {
    ASSERT_EQ(StepCount("starts"), 0u);
    const ui::Hwnd host = Host();
    ASSERT_TRUE(host);
    EXPECT_EQ(StepCount("starts"), 1u) << "the start step runs when the library is loaded";
    EXPECT_EQ(StepCount("ends"), 0u);

    ASSERT_NE(GetHostSite(host), nullptr);
    const ui::Hwnd window = GetHostSite(host)->ControlWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(ui::GetParent(window), host);

    // The window is bound to the control as a CWnd of its run-time class.
    fw::CWnd* wnd = fw::CWnd::FromHandlePermanent(window);
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->IsKindOf(RUNTIME_CLASS(fw::COleControl)));
    ComPtr<IOleObject> control = GetHostedControl<IOleObject>(host);
    ASSERT_TRUE(control);
    ComPtr<IOleInPlaceObject> inPlace = QueryAs<IOleInPlaceObject>(control.Get());
    ui::Hwnd reported;
    ASSERT_EQ(inPlace->GetWindow(&reported), S_OK);
    EXPECT_EQ(reported, window);

    // Its message map answers; its child is found by id and by the walk.
    EXPECT_EQ(ui::SendMessage(window, control_probe::kPing, 41, 0), 1041);
    EXPECT_EQ(ui::SendMessage(window, control_probe::kChildFound, 0, 0), 1);
    const ui::Hwnd child = ui::GetDlgItem(window, control_probe::kChildId);
    ASSERT_TRUE(child);
    EXPECT_NE(fw::CWnd::FromHandlePermanent(child), nullptr);
    ASSERT_TRUE(ui::PostMessage(child, control_probe::kToChild, 0, 0));
    PumpMessages();
    EXPECT_EQ(ui::SendMessage(window, control_probe::kWalked, 0, 0), 1);

    // What no map takes goes on to the control base: WM_PAINT draws
    // through its OnDraw.
    ui::UpdateWindow(window);
    PumpMessages();
    ui::BitmapPtr picture = ui::ComposeWindow(host);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixel(100, 50) & 0xFFFFFF,
              ui::ColorFromRef(control_probe::kColor).argb & 0xFFFFFF);

    // Deactivation unbinds the window; then the library may go.
    inPlace.Reset();
    control.Reset();
    ASSERT_TRUE(ui::DestroyWindow(host));
    EXPECT_FALSE(ui::IsWindow(window));
    EXPECT_EQ(fw::CWnd::FromHandlePermanent(window), nullptr);
    CoFreeUnusedLibraries();
    EXPECT_EQ(LoadedServerCount(), 0u);
    EXPECT_EQ(StepCount("starts"), 1u);
    EXPECT_EQ(StepCount("ends"), 1u) << "the end step runs when the library is unloaded";
}

}  // namespace

// Hosts the probe component's two controls and shows a shaped child on the
// headless display, then saves the composited screen as a PNG.
//
//   host_demo screen.png
//
// The probe (ComProbe.dll beside this program) registers itself into a
// registry of its own under a temporary root, as a component does at
// install time. The frame holds: a control-host window with the windowed
// probe control (a child window of its own), one with the windowless probe
// control (drawn by the host through the control's view object; transparent
// around its square, so the frame shows through and a click there falls
// through to the frame), and a child shaped by a window region.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "com_probe_ids.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/ui.h"
#include "platform/ui/window_region.h"

namespace {

using namespace plat::ui;

void Label(Dc& dc, const Rect& rect, const char* text, ColorRef color) {
    LogFont font;
    font.face = "Arial";
    font.height = -14;
    font.weight = FW_BOLD;
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    Rect r = rect;
    DrawText(dc, text, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

LResult FrameProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_PAINT) {
        PaintStruct ps;
        Dc dc = BeginPaint(hwnd, &ps);
        Rect client;
        GetClientRect(hwnd, &client);
        FillRect(dc, client, Brush{Rgb(226, 230, 238)});
        FillRect(dc, Rect{0, 0, client.right, 36}, Brush{Rgb(45, 85, 150)});
        Label(dc, Rect{0, 0, client.right, 36}, "Control hosting and window shapes",
              Rgb(255, 255, 255));
        // Stripes under the windowless control show that it is transparent.
        for (int x = 230; x < 430; x += 20) {
            FillRect(dc, Rect{x, 60, x + 10, 260}, Brush{Rgb(150, 160, 180)});
        }
        Label(dc, Rect{20, 280, 220, 320}, "windowed control", Rgb(40, 40, 40));
        Label(dc, Rect{230, 280, 430, 320}, "windowless control", Rgb(40, 40, 40));
        Label(dc, Rect{440, 280, 620, 320}, "region-shaped child", Rgb(40, 40, 40));
        EndPaint(hwnd, ps, dc);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LResult ShapeProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_PAINT) {
        PaintStruct ps;
        Dc dc = BeginPaint(hwnd, &ps);
        Rect client;
        GetClientRect(hwnd, &client);
        FillRect(dc, client, Brush{Rgb(180, 40, 120)});
        Label(dc, client, "shaped", Rgb(255, 255, 255));
        EndPaint(hwnd, ps, dc);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

Hwnd Child(const char* cls, const std::string& text, Hwnd parent, Rect r) {
    CreateWindowOptions o;
    o.className = cls;
    o.title = text;
    o.style = WS_CHILD | WS_VISIBLE;
    o.x = r.left;
    o.y = r.top;
    o.width = r.Width();
    o.height = r.Height();
    o.parent = parent;
    return CreateWindowEx(o);
}

// A diamond made of one-pixel rows.
Region Diamond(int size) {
    Region shape;
    const int half = size / 2;
    for (int y = 0; y < size; ++y) {
        const int reach = y < half ? y : size - 1 - y;
        shape.Combine(Region(Rect{half - reach, y, half + reach + 1, y + 1}), RGN_OR);
    }
    return shape;
}

void Pump() {
    Msg msg;
    while (PeekMessage(&msg, kNoWindow, 0, 0, PM_REMOVE)) {
        DispatchMessage(msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: host_demo screen.png\n");
        return 2;
    }
    if (std::getenv("VXT_ROOT") == nullptr) {
        const std::string root =
            (std::filesystem::temp_directory_path() / "vxt-host-demo").string();
        setenv("VXT_ROOT", root.c_str(), 1);
    }
    namespace com = plat::com;
    com::CoInitialize();
    const std::string self = plat::GetModuleFileNameA();
    plat::LibraryHandle probe =
        plat::LoadLibrary(self.substr(0, self.find_last_of('\\') + 1) + "ComProbe.dll");
    auto registerServer = reinterpret_cast<com::DllRegisterServerFunction>(
        plat::GetProcAddress(probe, "DllRegisterServer"));
    if (registerServer == nullptr || registerServer() != plat::S_OK) {
        std::fprintf(stderr, "host_demo: the probe did not register: %s\n",
                     plat::LastLibraryError().c_str());
        return 1;
    }
    plat::FreeLibrary(probe);

    SetScreenSize(Size{640, 360});
    com::RegisterControlHostClass();
    RegisterClass(WindowClassOptions{"DemoFrame", FrameProc, 0, std::nullopt});
    RegisterClass(WindowClassOptions{"DemoShape", ShapeProc, 0, std::nullopt});
    CreateWindowOptions frameOptions;
    frameOptions.className = "DemoFrame";
    frameOptions.style = WS_POPUP | WS_VISIBLE;
    frameOptions.x = 0;
    frameOptions.y = 0;
    frameOptions.width = 640;
    frameOptions.height = 360;
    const Hwnd frame = CreateWindowEx(frameOptions);

    const Hwnd windowed =
        Child(com::kControlHostClassName, probe::kWindowedProgId, frame, Rect{20, 60, 220, 260});
    const Hwnd windowless =
        Child(com::kControlHostClassName, probe::kWindowlessProgId, frame, Rect{230, 60, 430, 260});
    const Hwnd shaped = Child("DemoShape", "", frame, Rect{450, 70, 610, 230});
    SetWindowRgn(shaped, Diamond(160), true);
    if (!windowed || !windowless || !com::GetHostSite(windowed) || !com::GetHostSite(windowless)) {
        std::fprintf(stderr, "host_demo: a control was not created\n");
        return 1;
    }
    // The windowless host shows only what the control draws: make it a
    // layered child over the frame's stripes.
    SetWindowLongPtr(windowless, GWL_EXSTYLE, WS_EX_LAYERED);
    RedrawWindow(frame, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    UpdateWindow(windowless);
    UpdateWindow(com::GetHostSite(windowed)->ControlWindow());
    Pump();

    const bool saved = SaveScreenPng(argv[1]);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", argv[1]);
    DestroyWindow(frame);
    com::CoUninitialize();
    return saved ? 0 : 1;
}

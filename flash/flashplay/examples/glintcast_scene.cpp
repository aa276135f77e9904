#include "glintcast_scene.h"

#include <cstdio>

#include "flash_control_standin/flash_control_standin.h"
#include "flash_play_app.h"
#include "platform/com/apartment.h"
#include "platform/com/server.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace glintcast_demo {

using namespace plat;

namespace {

constexpr ui::Rect kPlayer{300, 200, 1020, 640};
constexpr ui::Rect kChild{40, 60, 680, 420};  // in the player window

ui::LResult DesktopProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                        ui::LParam lParam) {
    if (message != ui::WM_PAINT) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    ui::PaintStruct ps;
    ui::Dc dc = ui::BeginPaint(hwnd, &ps);
    ui::Rect client;
    ui::GetClientRect(hwnd, &client);
    // Squares of 40 pixels; since x and y step by 40, ((x + y) / 40) % 2 is the parity of column
    // plus row, e.g. x = 40, y = 0 gives 1, the darker colour.
    for (int y = 0; y < client.bottom; y += 40) {
        for (int x = 0; x < client.right; x += 40) {
            const bool light = ((x + y) / 40) % 2 == 0;
            ui::FillRect(dc, ui::Rect{x, y, x + 40, y + 40},
                         ui::Brush{light ? ui::Rgb(96, 120, 150) : ui::Rgb(70, 90, 120)});
        }
    }
    ui::EndPaint(hwnd, ps, dc);
    return 0;
}

// A plain window that fills itself with one colour and writes its title.
ui::LResult PanelProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    if (message != ui::WM_PAINT) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    ui::PaintStruct ps;
    ui::Dc dc = ui::BeginPaint(hwnd, &ps);
    ui::Rect client;
    ui::GetClientRect(hwnd, &client);
    // The taskbar is recognised by its class name: it gets a darker fill and its title centred
    // over its full height, while other panels write it in a 40-pixel band at the top.
    const bool taskbar = ui::GetClassName(hwnd) == "Shell_TrayWnd";
    ui::FillRect(dc, client, ui::Brush{taskbar ? ui::Rgb(28, 28, 36) : ui::Rgb(52, 52, 58)});
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::Rgb(230, 230, 230));
    ui::Rect text{12, 0, client.right, taskbar ? client.bottom : 40};
    ui::DrawText(dc, ui::GetWindowText(hwnd), &text, ui::DT_SINGLELINE | ui::DT_VCENTER);
    ui::EndPaint(hwnd, ps, dc);
    return 0;
}

ui::Hwnd MakeWindow(const char* className, ui::WindowProc proc, const char* title,
                    const ui::Rect& rect, uint32_t exStyle) {
    // A class is registered only the first time its name is used; every window is a visible
    // WS_POPUP placed in screen coordinates.
    if (!ui::ClassExists(className)) {
        ui::WindowClassOptions options;
        options.name = className;
        options.procedure = proc;
        ui::RegisterClass(options);
    }
    ui::CreateWindowOptions options;
    options.className = className;
    options.title = title;
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.exStyle = exStyle;
    options.x = rect.left;
    options.y = rect.top;
    options.width = rect.Width();
    options.height = rect.Height();
    return ui::CreateWindowEx(options);
}

void Pump() {
    for (int round = 0; round < 3; ++round) {
        ui::Msg msg;
        // Each message goes to the app first and is dispatched only when the app did not consume
        // it; after three rounds of draining it returns without waiting for more.
        while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
            if (!glintcast::TheApp().DllPreTranslateMessage(&msg)) {
                ui::DispatchMessage(msg);
            }
        }
    }
}

bool RegisterStandin() {
    const std::string self = GetModuleFileNameA();
    // The folder of this program up to its last backslash; with no backslash, npos + 1 wraps to 0
    // and the bare library name is used.
    const std::string path =
        self.substr(0, self.find_last_of('\\') + 1) + "FlashControlStandin.dll";
    LibraryHandle library = LoadLibrary(path);
    if (library == nullptr) {
        std::fprintf(stderr, "glintcast demo: %s is missing\n", path.c_str());
        return false;
    }
    auto registerServer = reinterpret_cast<com::DllRegisterServerFunction>(
        GetProcAddress(library, "DllRegisterServer"));
    // Registration counts only when the export is found and returns S_OK; the library is freed
    // either way.
    const bool registered = registerServer != nullptr && registerServer() == S_OK;
    FreeLibrary(library);
    return registered;
}

}  // namespace

ui::BitmapPtr Crop(const ui::Bitmap& source, const ui::Rect& rect) {
    ui::BitmapPtr out = ui::Bitmap::Create(rect.Width(), rect.Height());
    if (!out) {
        return nullptr;
    }
    const std::vector<uint32_t> pixels = source.CopyPixels();
    const auto stride = static_cast<size_t>(source.Width());
    // Starts at the rect's top-left pixel and steps by a full source row: for the 1920-wide screen
    // and kPlayer that is 200 * 1920 + 300 pixels in and 7680 bytes per row.
    out->WritePixels(pixels.data() + rect.top * stride + rect.left, stride * 4);
    return out;
}

ScenePictures RunScene() {
    ScenePictures pictures;
    ui::SetScreenSize(ui::Size{1920, 1080});
    // COM is started before registration and before any app call; on failure the pictures stay
    // empty.
    if (Failed(com::CoInitialize()) || !RegisterStandin()) {
        return pictures;
    }
    const ui::Hwnd desktop = MakeWindow("GlintDemoDesktop", DesktopProc, "", {0, 0, 1920, 1080}, 0);
    const ui::Hwnd taskbar =
        MakeWindow("Shell_TrayWnd", PanelProc, "  Start", {0, 1040, 1920, 1080}, ui::WS_EX_TOPMOST);
    const ui::Hwnd player = MakeWindow("GlintDemoPlayer", PanelProc, "Player", kPlayer, 0);
    glintcast::CFlashPlayApp& app = glintcast::TheApp();
    app.InitFlashDLL(nullptr);
    const bool popup =
        app.PlayFile("C:\\movies\\popup.swf", player, "http://example.com/", 0, false);
    const int32_t child =
        app.DllWndMsg("C:\\movies\\child.swf", player, 0x8001, nullptr, kChild.left, kChild.top,
                      kChild.Width(), kChild.Height(), player);
    Pump();
    if (!popup || child == 0) {
        std::fprintf(stderr, "glintcast demo: the Flash windows could not be made\n");
    } else {
        pictures.screen = ui::ComposeScreen();
        ui::Rect popupRect;
        ui::GetWindowRect(app.popup()->hwnd(), &popupRect);
        pictures.popup = Crop(*pictures.screen, popupRect);
        // The child's picture is the whole player window, so the child shows at (40, 60) inside
        // it.
        pictures.child = Crop(*pictures.screen, kPlayer);
    }
    // The child goes before Exit, since Exit frees the library only when no child window is left.
    app.DllOnCmdMsg(child);
    app.Exit();
    for (const ui::Hwnd window : {player, taskbar, desktop}) {
        ui::DestroyWindow(window);
    }
    Pump();
    com::CoUninitialize();
    return pictures;
}

}  // namespace glintcast_demo

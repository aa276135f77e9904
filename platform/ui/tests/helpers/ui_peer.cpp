// A second process for the cross-process tests. Modes:
//   ui_peer serve <class> <title> [<rrggbb>] <log>
//                                         a window with a message loop (filled
//                                         with that colour)
//   ui_peer ask <log>                     a message box; its answer is logged
//   ui_peer bar <log>                     a window and an owned pop-up whose
//                                         button-down gives the focus back
//                                         to the window; a loop that peeks
// Lines written to <log>: "ready <handle>" ("ready <window> <pop-up>" for
// bar), "posted <w> <l>", "hotkey <id>", "blocking", "answer <id>",
// "settled <foreground>" (bar: once the messages of a press are handled).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/ui.h"

namespace {

using namespace plat::ui;

std::string g_log;

void Log(const std::string& line) {
    std::ofstream(g_log, std::ios::app) << line << "\n";
}

constexpr MessageId kAsk = WM_USER + 1;
constexpr MessageId kRecord = WM_USER + 3;
constexpr MessageId kBlock = WM_USER + 4;
constexpr MessageId kTakeHotKey = WM_USER + 5;

LResult PeerProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    switch (message) {
        case kAsk:
            return static_cast<LResult>(wParam * 2);
        case kRecord:
            Log("posted " + std::to_string(wParam) + " " + std::to_string(lParam));
            return 0;
        case kBlock:
            Log("blocking");
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(wParam)));
            return 0;
        case kTakeHotKey:
            return RegisterHotKey(hwnd, 7, MOD_SHIFT | MOD_ALT, VK_F3) ? 1 : 0;
        case WM_HOTKEY:
            Log("hotkey " + std::to_string(wParam));
            return 0;
        case WM_COPYDATA: {
            const auto* cd = reinterpret_cast<const CopyData*>(lParam);
            LResult sum = static_cast<LResult>(cd->data);
            for (uint32_t i = 0; i < cd->size; ++i) {
                sum += static_cast<const unsigned char*>(cd->bytes)[i];
            }
            return sum;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int Serve(const std::string& cls, const std::string& title, const std::string& colour) {
    WindowClassOptions options;
    options.name = cls;
    options.procedure = PeerProc;
    if (!colour.empty()) {
        const auto rgb = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
        options.background = Rgb(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb));
    }
    RegisterClass(options);
    CreateWindowOptions create;
    create.className = cls;
    create.title = title;
    create.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    create.x = 20;
    create.y = 20;
    create.width = 300;
    create.height = 200;
    const Hwnd hwnd = CreateWindowEx(create);
    if (!hwnd) {
        return 2;
    }
    Log("ready " + std::to_string(hwnd.value));
    Msg msg;
    while (GetMessage(&msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    return 0;
}

int Ask() {
    // The box needs a loop thread with a socket: a hidden window first.
    WindowClassOptions options;
    options.name = "PeerHost";
    RegisterClass(options);
    CreateWindowOptions create;
    create.className = "PeerHost";
    create.title = "peer host";
    create.style = WS_POPUP;
    const Hwnd host = CreateWindowEx(create);
    Log("ready " + std::to_string(host.value));
    MessageBoxOptions box;
    box.text = "Go on with the update?";
    box.caption = "Peer question";
    box.type = MB_YESNO | MB_ICONQUESTION;
    const int answer = MessageBox(box);
    Log("answer " + std::to_string(answer));
    return 0;
}

bool g_pressed = false;

LResult BarProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_LBUTTONDOWN) {
        g_pressed = true;
        SetFocus(GetWindow(hwnd, GW_OWNER));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int Bar() {
    WindowClassOptions hostClass;
    hostClass.name = "PeerBarHost";
    hostClass.procedure = PeerProc;
    RegisterClass(hostClass);
    WindowClassOptions barClass;
    barClass.name = "PeerBar";
    barClass.procedure = BarProc;
    RegisterClass(barClass);
    CreateWindowOptions create;
    create.className = "PeerBarHost";
    create.title = "bar host";
    create.style = WS_POPUP | WS_VISIBLE;
    create.x = 20;
    create.y = 20;
    create.width = 300;
    create.height = 200;
    const Hwnd host = CreateWindowEx(create);
    create.className = "PeerBar";
    create.title = "bar";
    create.style = WS_POPUP;
    create.x = 100;
    create.y = 100;
    create.width = 40;
    create.height = 20;
    create.parent = host;
    const Hwnd bar = CreateWindowEx(create);
    if (!host || !bar) {
        return 2;
    }
    ShowWindow(bar, SW_SHOWNOACTIVATE);
    SetForegroundWindow(host);
    Log("ready " + std::to_string(host.value) + " " + std::to_string(bar.value));
    // As a player's view loop does: only peeks, so requests from other
    // processes are served inside PeekMessage.
    for (;;) {
        Msg msg;
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) {
                return 0;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        if (g_pressed) {
            g_pressed = false;
            Log("settled " + std::to_string(GetForegroundWindow().value));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "serve") {
        g_log = argv[argc - 1];
        return Serve(argv[2], argv[3], argc >= 6 ? argv[4] : "");
    }
    if (argc >= 3 && std::string(argv[1]) == "ask") {
        g_log = argv[2];
        return Ask();
    }
    if (argc >= 3 && std::string(argv[1]) == "bar") {
        g_log = argv[2];
        return Bar();
    }
    std::fprintf(stderr,
                 "usage: ui_peer serve <class> <title> [<rrggbb>] <log> | ask <log> | bar <log>\n");
    return 1;
}

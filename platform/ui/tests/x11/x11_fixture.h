// Fixture of the X11 display tests: an X server of the test's own, the
// window system pointed at it, a plain client to type, click and look, and
// windows that record the messages they get.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "helpers/xvfb_server.h"
#include "platform/ui/display_x11.h"
#include "platform/ui/ui.h"
#include "saved_environment.h"

namespace x11_test {

using namespace plat::ui;

struct Seen {
    Hwnd hwnd;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

inline std::vector<Seen>& Messages() {
    static std::vector<Seen> seen;
    return seen;
}

inline bool Saw(Hwnd hwnd, MessageId message, WParam wParam) {
    for (const Seen& s : Messages()) {
        if (s.hwnd == hwnd && s.message == message && s.wParam == wParam) {
            return true;
        }
    }
    return false;
}

inline const Seen* First(Hwnd hwnd, MessageId message) {
    for (const Seen& s : Messages()) {
        if (s.hwnd == hwnd && s.message == message) {
            return &s;
        }
    }
    return nullptr;
}

// Records every message; paints the client area in the colour kept in
// GWLP_USERDATA (0x00BBGGRR) with a line of text.
inline LResult RecordingProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    Messages().push_back(Seen{hwnd, message, wParam, lParam});
    if (message == WM_PAINT) {
        PaintStruct ps;
        Dc dc = BeginPaint(hwnd, &ps);
        Rect client;
        GetClientRect(hwnd, &client);
        FillRect(dc, client, Brush{static_cast<ColorRef>(GetWindowLongPtr(hwnd, GWLP_USERDATA))});
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Rgb(255, 255, 255));
        Rect text{8, 8, client.right, 40};
        DrawText(dc, "Vextora 更新", &text, DT_LEFT | DT_SINGLELINE);
        EndPaint(hwnd, ps, dc);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Reads and dispatches this thread's messages until `done` holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Msg msg;
        while (PeekMessage(&msg, kNoWindow, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Each test has a server of its own: the window system is put on it in the
// set-up (the display chosen at first use would stay on the first test's
// server), and the test's windows and environment go with it.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        server_.UseForThisProcess();  // for the peers a test starts
        std::string error;
        X11DisplayOptions options;
        options.display = server_.display();
        std::unique_ptr<DisplayBackend> display = CreateX11DisplayBackend(options, &error);
        ASSERT_TRUE(display) << error;
        InstallDisplayBackend(std::move(display));
        Messages().clear();
        client_ = std::make_unique<ui_test::XClient>(server_.display());
        WindowClassOptions cls;
        cls.name = "X11Test";
        cls.procedure = RecordingProc;
        cls.style = CS_DBLCLKS;
        RegisterClass(cls);
    }

    // The test's windows go, and the display leaves the server before the
    // server goes.
    void TearDown() override {
        EnumThreadWindows(GetCurrentThreadId(), [](Hwnd hwnd) {
            DestroyWindow(hwnd);
            return true;
        });
        InstallDisplayBackend(nullptr);
    }

    // A shown, painted window of this thread.
    Hwnd Open(const std::string& title, const Rect& rect, ColorRef colour,
              uint32_t style = WS_POPUP, uint32_t exStyle = 0, Hwnd owner = kNoWindow) {
        CreateWindowOptions o;
        o.className = "X11Test";
        o.title = title;
        o.style = style;
        o.exStyle = exStyle;
        o.parent = owner;
        o.x = rect.left;
        o.y = rect.top;
        o.width = rect.Width();
        o.height = rect.Height();
        const Hwnd hwnd = CreateWindowEx(o);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, colour);
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        Pump(50);
        return hwnd;
    }

    const vxt_test::SavedEnvironment environment_{"DISPLAY", "VXT_DISPLAY"};
    ui_test::XvfbServer server_;
    std::unique_ptr<ui_test::XClient> client_;
};

}  // namespace x11_test

// Tests of Glintcast: a window thread that started COM, the stand-in Flash
// control registered by its own export, a 1920 x 1080 screen with a
// 40-pixel taskbar, and the library's application object, left as it was
// found (pop-up closed, hidden window gone, child windows destroyed, window
// numbers starting at 1 again).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "flash_control_standin/flash_control_standin.h"
#include "flash_play_app.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "settings_tools.h"

namespace glintcast {

// The window numbers are one counter for the process; a case that made
// child windows gives the next case the counter a process starts with.
struct CFlashPlayAppProbe {
    static void RestartNumbers(CFlashPlayApp& app) { app.m_nextNumber = 1; }
};

}  // namespace glintcast

namespace glintcast_test {

// The build's program folder (a test running from a copy of its program
// is told it in GLINTCAST_TEST_BIN).
inline std::string BinFolder() {
    if (const char* bin = std::getenv("GLINTCAST_TEST_BIN"); bin != nullptr) {
        return bin;
    }
    const std::string self = plat::GetModuleFileNameA();
    return self.substr(0, self.find_last_of('\\') + 1);
}

// The stand-in's test functions, from the loaded library.
struct Standin {
    plat::LibraryHandle library = nullptr;
    FlashStandinSetVersionFunction setVersion = nullptr;
    FlashStandinSetFailCreateFunction setFailCreate = nullptr;
    FlashStandinSetWindowlessFunction setWindowless = nullptr;
    FlashStandinSetFailDocumentFunction setFailDocument = nullptr;
    FlashStandinSetColumnFunction setColumn = nullptr;
    FlashStandinFireFSCommandFunction fireFSCommand = nullptr;
    FlashStandinLogFunction log = nullptr;
    FlashStandinClearLogFunction clearLog = nullptr;
    FlashStandinLiveCountFunction liveCount = nullptr;

    bool Load() {
        library = plat::LoadLibrary(BinFolder() + "FlashControlStandin.dll");
        if (library == nullptr) {
            return false;
        }
        auto get = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                plat::GetProcAddress(library, name));
            return function != nullptr;
        };
        auto registerServer = reinterpret_cast<plat::com::DllRegisterServerFunction>(
            plat::GetProcAddress(library, "DllRegisterServer"));
        return registerServer != nullptr && registerServer() == plat::S_OK &&
               get(setVersion, "FlashStandinSetVersion") &&
               get(setFailCreate, "FlashStandinSetFailCreate") &&
               get(setWindowless, "FlashStandinSetWindowless") &&
               get(setFailDocument, "FlashStandinSetFailDocument") &&
               get(setColumn, "FlashStandinSetColumn") &&
               get(fireFSCommand, "FlashStandinFireFSCommand") && get(log, "FlashStandinLog") &&
               get(clearLog, "FlashStandinClearLog") && get(liveCount, "FlashStandinLiveCount");
    }
    void Reset() {
        setVersion(10);
        setFailCreate(0);
        setWindowless(1);
        setFailDocument(0);
        setColumn(0, 0);
        clearLog();
    }
    // The log's lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        const std::string text = log();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// Handles every waiting message as the host's loop does: through the
// library's pre-translation first.
inline void Pump() {
    plat::ui::Msg msg;
    while (plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_REMOVE)) {
        if (!glintcast::TheApp().DllPreTranslateMessage(&msg)) {
            plat::ui::DispatchMessage(msg);
        }
    }
}

// Messages posted to a window, recorded by its procedure.
struct PostedLog {
    static std::vector<plat::ui::MessageId>& Messages() {
        static std::vector<plat::ui::MessageId> messages;
        return messages;
    }
    static plat::ui::LResult Proc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                  plat::ui::WParam wParam, plat::ui::LParam lParam) {
        if (message >= plat::ui::WM_USER) {
            Messages().push_back(message);
            return 0;
        }
        return plat::ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
};

class GlintcastTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::SetScreenSize(plat::ui::Size{1920, 1080});
        ASSERT_EQ(plat::com::CoInitialize(), plat::S_OK);
        ASSERT_TRUE(standin_.Load());
        standin_.Reset();
        glintcast::ForgetKeptSettings();
        taskbar_ = MakeWindow("Shell_TrayWnd", {0, 1040, 1920, 1080});
        notify_ = MakeWindow("GlintTestNotify", {100, 100, 900, 700});
        PostedLog::Messages().clear();
    }
    void TearDown() override {
        glintcast::CFlashPlayApp& app = glintcast::TheApp();
        for (int32_t number = 1; number < 1000; ++number) {
            app.DllOnCmdMsg(number);
        }
        app.Exit();
        glintcast::CFlashPlayAppProbe::RestartNumbers(app);
        plat::ui::DestroyWindow(notify_);
        plat::ui::DestroyWindow(taskbar_);
        Pump();
        plat::com::CoUninitialize();
    }

    static plat::ui::Hwnd MakeWindow(const char* className, const plat::ui::Rect& rect) {
        if (!plat::ui::ClassExists(className)) {
            plat::ui::WindowClassOptions options;
            options.name = className;
            options.procedure = &PostedLog::Proc;
            plat::ui::RegisterClass(options);
        }
        plat::ui::CreateWindowOptions options;
        options.className = className;
        options.style = plat::ui::WS_POPUP | plat::ui::WS_VISIBLE;
        options.x = rect.left;
        options.y = rect.top;
        options.width = rect.Width();
        options.height = rect.Height();
        return plat::ui::CreateWindowEx(options);
    }

    Standin standin_;
    plat::ui::Hwnd taskbar_;
    plat::ui::Hwnd notify_;
};

}  // namespace glintcast_test

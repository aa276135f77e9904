/*
 * Start loads Reelbox.OCX from the program's own folder and registers it through its exported
 * DllRegisterServer. It then builds a frame with the control's host window on the left, a
 * 160-pixel player window on the right and a hidden vendor list window in the same place. Finally
 * it connects logging handlers to the control's events and hands both window handles to the
 * control. The player and list windows share LoggingProc, which logs each data-copy message
 * through the global host pointer. Stop undoes Start in reverse order, and Wait drives the message
 * loop in real or virtual time.
 */
#include "reelbox_host.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "mlc/reelbox_ids.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/control_host.h"
#include "platform/com/variant.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/message.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/window.h"

using namespace plat;
using namespace plat::com;

namespace reelbox_host {
namespace {

constexpr char kFrameClass[] = "ReelboxHostFrame";
constexpr char kPlayerClass[] = "ReelboxHostPlayer";
constexpr char kListClass[] = "ReelboxHostVendorList";

// Window procedures carry no context, so LoggingProc reaches the host through this pointer; the
// constructor sets it and the destructor clears it, so a second host would replace the first.
ReelboxHost* g_host = nullptr;

std::string OcxPath() {
    const std::string self = GetModuleFileNameA();
    // With no backslash, find_last_of gives npos and npos + 1 wraps to 0, so only the bare file
    // name is returned.
    return self.substr(0, self.find_last_of('\\') + 1) + "Reelbox.OCX";
}

// What the data-copy message carried, for the log: ANSI text for the codes
// that carry text, nothing else.
std::string Payload(const ui::CopyData& copy) {
    // The text gets a leading space so it follows the code and size on the same log line.
    if (copy.bytes == nullptr || copy.size == 0) {
        return {};
    }
    const auto* bytes = static_cast<const char*>(copy.bytes);
    std::string ansi(bytes, copy.size);
    // A single trailing NUL is dropped so the terminator does not reach the converted text.
    if (!ansi.empty() && ansi.back() == '\0') {
        ansi.pop_back();
    }
    return " " + AnsiToUtf8(ansi);
}

ui::LResult LoggingProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                        ui::LParam lParam) {
    if (message == ui::WM_COPYDATA && g_host != nullptr) {
        const auto* copy = reinterpret_cast<const ui::CopyData*>(lParam);
        // Only the player and vendor list classes use this procedure, so any window that is not
        // the player is logged as "list".
        const char* who = hwnd == g_host->player() ? "player" : "list";
        std::ostringstream line;
        line << "copydata " << who << " " << copy->data << " " << copy->size;
        if (copy->data == 2225 || copy->data == 2924) {
            line << Payload(*copy);
        }
        g_host->Log(line.str());
        // Returns 1 to tell the sender the message was handled.
        return 1;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

std::string Text(const Variant& value) {
    // Non-string values come out as an empty string, so event arguments of other types log as
    // blanks.
    return value.vt == VT_BSTR ? BstrToUtf8(value.bstrVal) : std::string();
}

}  // namespace

ReelboxHost::ReelboxHost(LogSink log) : log_(std::move(log)) {
    g_host = this;
}

ReelboxHost::~ReelboxHost() {
    Stop();
    // CoUninitialize is only called when CoInitialize returned S_OK.
    if (comStarted_) {
        CoUninitialize();
    }
    g_host = nullptr;
}

void ReelboxHost::Log(const std::string& line) const {
    if (log_) {
        log_(line);
    }
}

bool ReelboxHost::Start(int width, int height) {
    comStarted_ = CoInitialize() == S_OK;
    LibraryHandle library = LoadLibrary(OcxPath());
    if (library == nullptr) {
        Log("error cannot load Reelbox.OCX: " + LastLibraryError());
        return false;
    }
    auto doRegister =
        reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(library, "DllRegisterServer"));
    const HResult registered = doRegister != nullptr ? doRegister() : E_FAIL;
    // The module is only needed for registration here; the control is created later from the
    // ProgID given as the host window's title.
    FreeLibrary(library);
    if (registered != S_OK) {
        Log("error DllRegisterServer " + std::to_string(registered));
        return false;
    }
    Log("registered");

    RegisterControlHostClass();
    for (const char* name : {kFrameClass, kPlayerClass, kListClass}) {
        ui::WindowClassOptions options;
        options.name = name;
        // The frame class gets no logging procedure, so only the player and vendor list log
        // data-copy messages.
        options.procedure = name == kFrameClass ? nullptr : &LoggingProc;
        options.background = ui::Rgb(32, 32, 32);
        ui::RegisterClass(options);
    }
    ui::CreateWindowOptions frame;
    frame.className = kFrameClass;
    frame.title = "Reelbox host";
    frame.style = ui::WS_POPUP | ui::WS_VISIBLE;
    frame.x = 0;
    frame.y = 0;
    // The frame is 160 pixels wider than the control so the player column fits to its right.
    frame.width = width + 160;
    frame.height = height;
    frame_ = ui::CreateWindowEx(frame);

    ui::CreateWindowOptions player;
    player.className = kPlayerClass;
    player.title = "Player";
    player.style = ui::WS_CHILD | ui::WS_VISIBLE;
    player.parent = frame_;
    player.x = width;
    player.y = 0;
    player.width = 160;
    player.height = height;
    player_ = ui::CreateWindowEx(player);

    // Copying the player's options gives the list the same parent, place and size; dropping
    // WS_VISIBLE keeps it hidden.
    ui::CreateWindowOptions list = player;
    list.className = kListClass;
    list.title = "Vendor list";
    list.style = ui::WS_CHILD;
    vendorList_ = ui::CreateWindowEx(list);

    ui::CreateWindowOptions host;
    host.className = kControlHostClassName;
    host.title = reelbox::kControlProgId;
    host.style = ui::WS_CHILD | ui::WS_VISIBLE;
    host.parent = frame_;
    host.x = 0;
    host.y = 0;
    host.width = width;
    host.height = height;
    host_ = ui::CreateWindowEx(host);
    if (!host_) {
        Log("error the control was not created");
        return false;
    }
    control_ = GetHostedControl<IDispatch>(host_);
    if (!control_) {
        Log("error the host window holds no control");
        return false;
    }
    events_ = ComPtr<DispatchEventSink>(new DispatchEventSink(reelbox::kEventsIid));
    events_->On(reelbox::kEventMLEvent, [this](const DispatchArgs& args) {
        std::ostringstream line;
        line << "event MLEvent";
        for (size_t i = 0; i < args.size(); ++i) {
            line << " " << (args[i].vt == VT_I4 ? std::to_string(args[i].lVal) : Text(args[i]));
        }
        Log(line.str());
    });
    events_->On(reelbox::kEventOnClick, [this](const DispatchArgs& args) {
        std::ostringstream line;
        line << "event OnClick";
        for (size_t i = 0; i < args.size(); ++i) {
            // Each OnClick argument is bracketed so that empty strings still show in the log.
            line << " [" << (args[i].vt == VT_I4 ? std::to_string(args[i].lVal) : Text(args[i]))
                 << "]";
        }
        Log(line.str());
    });
    events_->Connect(control_.Get());

    // The window handles are passed to the control as I4 arguments.
    const ComVariant playerArg[] = {ComVariant::I4(static_cast<int32_t>(player_.value))};
    CallMethod(control_.Get(), reelbox::kDispSetPlayerWnd, Args(playerArg));
    const ComVariant listArg[] = {ComVariant::I4(static_cast<int32_t>(vendorList_.value))};
    CallMethod(control_.Get(), reelbox::kDispSetTessalyWnd, Args(listArg));
    Log("created");
    return true;
}

void ReelboxHost::Stop() {
    if (events_) {
        events_->Disconnect();
        events_ = {};
    }
    // Events are disconnected and the control released before its host window is destroyed; the
    // pump then handles the messages the destruction leaves.
    control_ = {};
    if (host_) {
        ui::DestroyWindow(host_);
        host_ = {};
        Pump();
    }
    if (frame_) {
        ui::DestroyWindow(frame_);
        // The player and vendor list are children of the frame and go with it, so their handles
        // are only cleared.
        frame_ = {};
        player_ = {};
        vendorList_ = {};
    }
    // Lets COM unload the control's library once nothing uses it.
    CoFreeUnusedLibraries();
}

ui::Hwnd ReelboxHost::FindChild(const std::string& title) const {
    ui::Hwnd found{};
    const WString wanted = Utf8ToUtf16(title);
    // Depth-first search below host_; host_ itself is never compared, returning false stops the
    // current enumeration, and the first match in enumeration order wins.
    std::function<bool(ui::Hwnd)> visit = [&](ui::Hwnd child) {
        if (ui::GetWindowTextW(child) == wanted) {
            found = child;
            return false;
        }
        ui::EnumChildWindows(child, visit);
        return !found;
    };
    if (host_) {
        ui::EnumChildWindows(host_, visit);
    }
    return found;
}

HResult ReelboxHost::SetKeyword(const std::u16string& keyword) {
    return PutProperty(control_.Get(), reelbox::kDispKeyword, ComVariant::Wide(keyword));
}

HResult ReelboxHost::SetAddMedia(const std::u16string& path) {
    const ComVariant args[] = {ComVariant::Wide(path), ComVariant::Wide(u""),
                               ComVariant::Wide(u"")};
    return CallMethod(control_.Get(), reelbox::kDispSetAddMedia, Args(args));
}

HResult ReelboxHost::CommonInterface(int32_t id) {
    const ComVariant args[] = {ComVariant::I4(id), ComVariant::I4(0), ComVariant::I4(0),
                               ComVariant::Wide(u""), ComVariant::Wide(u"")};
    return CallMethod(control_.Get(), reelbox::kDispCommonInterface, Args(args));
}

void ReelboxHost::SendCopyData(uint32_t code, const void* data, uint32_t size) {
    ui::Hwnd control{};
    // The hosted control's own window receives the message; the player's handle goes in wParam as
    // the sender.
    GetHostedControl<IOleWindow>(host_)->GetWindow(&control);
    ui::CopyData copy;
    copy.data = code;
    copy.size = size;
    copy.bytes = data;
    ui::SendMessage(control, ui::WM_COPYDATA, static_cast<ui::WParam>(player_.value),
                    reinterpret_cast<ui::LParam>(&copy));
}

void ReelboxHost::Resize(int width, int height) {
    // Only the host window moves; the frame and player keep their sizes.
    ui::MoveWindow(host_, ui::Rect{0, 0, width, height}, true);
}

void ReelboxHost::Pump() {
    ui::Msg msg;
    // Removes and dispatches every waiting message without blocking, then returns.
    while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

void ReelboxHost::Wait(uint32_t ms) {
    // Virtual time advances in 10 ms steps with a pump after each, so ms = 25 advances 30 ms and
    // ms = 0 pumps nothing; real time pumps every 5 ms until the deadline and once more after it.
    if (GetClockMode() != ClockMode::Real) {
        for (uint32_t step = 0; step < ms; step += 10) {
            AdvanceClock(10);
            Pump();
        }
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    Pump();
}

}  // namespace reelbox_host

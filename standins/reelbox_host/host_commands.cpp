// The host's test commands (main.cpp lists them).
#include <sstream>

#include "mlsv/bus/message_bus.h"
#include "platform/codepage.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/shell_drop.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {
namespace {

// Returns "hidden" when the window is null, destroyed, invisible or has no rectangle; otherwise it
// gives the top-left corner in the client coordinates of `relativeTo`, plus the size. For example,
// a 300x200 window at screen 110,220, measured against a client area whose origin is at 100,200,
// gives "10,20 300x200".
std::string RectText(ui::Hwnd window, ui::Hwnd relativeTo) {
    ui::Rect r;
    if (!window || !ui::IsWindow(window) || !ui::IsWindowVisible(window) ||
        !ui::GetWindowRect(window, &r)) {
        return "hidden";
    }
    ui::Point topLeft{r.left, r.top};
    ui::ScreenToClient(relativeTo, &topLeft);
    std::ostringstream text;
    text << topLeft.x << "," << topLeft.y << " " << (r.right - r.left) << "x" << (r.bottom - r.top);
    return text.str();
}

// A module that answers nothing: the probe of a name on the bus.
int32_t ProbeRef(IModule*) {
    // Every entry ignores its arguments and returns 1, because the probe only needs to hold a name
    // on the bus for a moment.
    return 1;
}
int32_t ProbeQuery(IModule*, int32_t, IModule**) {
    return 1;
}
int32_t ProbeMessage(IModule*, const void*, void**) {
    return 1;
}
const IModuleVtbl kProbeVtbl = {&ProbeRef, &ProbeRef, &ProbeQuery, &ProbeMessage};
IModule g_probe = {&kProbeVtbl};

// "taken" when a module is registered under `name` on the package's bus
// (the bus library beside the program), "free" when not, "none" without a
// bus.
std::string BusNameState(const std::string& name) {
    // The path is the program's folder, trailing backslash included, followed by "deroz.dll"; with
    // no backslash, find_last_of gives npos, npos + 1 wraps to 0, and the bare name is loaded.
    const std::string self = GetModuleFileNameA();
    LibraryHandle library = LoadLibrary(self.substr(0, self.find_last_of('\\') + 1) + "deroz.dll");
    if (library == nullptr) {
        return "none";
    }
    auto get = reinterpret_cast<DllGetOrvObjectFunc>(GetProcAddress(library, BUS_EXPORT_NAME));
    IMessageBus* bus = nullptr;
    // The result stays "none" when the export is missing, the call fails or no bus comes back.
    std::string state = "none";
    if (get != nullptr && get(BUS_OBJECT_MESSAGE_BUS, reinterpret_cast<void**>(&bus)) == 0 &&
        bus != nullptr) {
        // Registration succeeds only for a name no module holds, so the probe is unregistered at
        // once and the check leaves the bus as it found it.
        if (bus->lpVtbl->RegisterModule(bus, name.c_str(), &g_probe) == 0) {
            bus->lpVtbl->UnregisterModule(bus, name.c_str());
            state = "free";
        } else {
            state = "taken";
        }
    }
    // The library is released on every path that loaded it.
    FreeLibrary(library);
    return state;
}

}  // namespace

bool RunCommand(ReelboxHost& host, const std::string& line) {
    // The line splits at its first colon, so "resize:800x600" gives name "resize" and value
    // "800x600"; a line without a colon is all name, with an empty value.
    const size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    // Local-media commands are tried first, and any answer they give is final.
    if (const auto result = RunLocalMediaCommand(host, name, value)) {
        return *result;
    }
    if (name == "keyword") {
        return host.SetKeyword(Utf8ToUtf16(value)) == S_OK;
    }
    if (name == "addmedia") {
        return host.SetAddMedia(Utf8ToUtf16(value)) == S_OK;
    }
    if (name == "common") {
        // std::stoi throws when the value does not start with a number.
        return host.CommonInterface(std::stoi(value)) == S_OK;
    }
    if (name == "copydata") {
        host.SendCopyData(static_cast<uint32_t>(std::stoul(value)), nullptr, 0);
        return true;
    }
    if (name == "login") {
        const WString text = Utf8ToUtf16(value);
        // The size counts bytes: two per UTF-16 unit, with no terminator.
        host.SendCopyData(2243, text.data(), static_cast<uint32_t>(text.size() * 2));
        return true;
    }
    if (name == "drop") {
        ui::Rect r;
        ui::GetWindowRect(host.FindChild("OrvReelbox"), &r);
        // The drop lands 40,60 pixels inside the tree's top-left corner on screen, and pumping
        // afterwards lets the tree handle it before the result returns.
        const bool dropped = ui::DropFiles(ui::Point{r.left + 40, r.top + 60}, {value});
        host.Pump();
        return dropped;
    }
    if (name == "resize") {
        const size_t x = value.find('x');
        // For "800x600", the width is 800 and the height is 600.
        host.Resize(std::stoi(value.substr(0, x)), std::stoi(value.substr(x + 1)));
        host.Pump();
        return true;
    }
    if (name == "wait") {
        host.Wait(static_cast<uint32_t>(std::stoul(value)));
        return true;
    }
    if (name == "widths") {
        const ui::Hwnd tree = host.FindChild("OrvReelbox");
        // The header is found by class among the tree's children, and the widths of its first two
        // columns are logged, as in "widths 120 80".
        ui::Hwnd header = ui::GetWindow(tree, ui::GW_CHILD);
        while (header && ui::GetClassName(header) != "SysHeader32") {
            header = ui::GetWindow(header, ui::GW_HWNDNEXT);
        }
        std::ostringstream text;
        text << "widths";
        for (int i = 0; i < 2; ++i) {
            ui::Rect r;
            ui::SendMessage(header, ui::HDM_GETITEMRECT, static_cast<ui::WParam>(i),
                            reinterpret_cast<ui::LParam>(&r));
            text << " " << (r.right - r.left);
        }
        host.Log(text.str());
        return true;
    }
    if (name == "layout") {
        // All three rectangles are measured against the host window's first child.
        const ui::Hwnd control = ui::GetWindow(host.hostWindow(), ui::GW_CHILD);
        host.Log("layout tree " + RectText(host.FindChild("OrvReelbox"), control) + " info " +
                 RectText(host.FindChild("List InfoBar"), control) + " toolbar " +
                 RectText(host.FindChild("List ToolBar"), control));
        return true;
    }
    if (name == "bus") {
        host.Log("bus " + value + " " + BusNameState(value));
        return true;
    }
    if (name == "snapshot") {
        return ui::SaveWindowPng(host.frame(), value);
    }
    if (name == "destroy") {
        host.Stop();
        host.Log("destroyed");
        return true;
    }
    // An unknown name answers false.
    return false;
}

}  // namespace reelbox_host

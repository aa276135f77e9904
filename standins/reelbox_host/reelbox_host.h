// The player package as the media-library control sees it (test
// equipment): a frame with the control in a control-host window, the
// host's player window and the vendor list window. Both windows log every
// data-copy message they receive; the control's events are logged too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/event_sink.h"
#include "platform/com/unknown.h"
#include "platform/ui/types.h"

namespace reelbox_host {

// One line of the host's log: "copydata player 2225 12", "event OnClick ..".
using LogSink = std::function<void(const std::string& line)>;

class ReelboxHost {
public:
    explicit ReelboxHost(LogSink log);
    ~ReelboxHost();
    ReelboxHost(const ReelboxHost&) = delete;
    ReelboxHost& operator=(const ReelboxHost&) = delete;

    // Registers Reelbox.OCX through its own export (the module beside the
    // program), makes the windows, creates "REELBOX.ReelboxCtrl.1" in the
    // host window, connects the events and hands the control the player
    // and vendor list windows. False (and a log line) on any failure.
    bool Start(int width, int height);
    // Destroys the control's host window and the frame.
    void Stop();

    plat::com::IDispatch* control() const { return control_.Get(); }
    plat::ui::Hwnd frame() const { return frame_; }
    plat::ui::Hwnd hostWindow() const { return host_; }
    plat::ui::Hwnd player() const { return player_; }
    plat::ui::Hwnd vendorList() const { return vendorList_; }
    // The control's tree window ("OrvReelbox"), its tool bar and info bar.
    plat::ui::Hwnd FindChild(const std::string& title) const;

    // Dispatch calls; the result of the call.
    plat::HResult SetKeyword(const std::u16string& keyword);
    plat::HResult SetAddMedia(const std::u16string& path);
    plat::HResult CommonInterface(int32_t id);
    // A data-copy command from the player window to the control's window.
    void SendCopyData(uint32_t code, const void* data, uint32_t size);
    // Resizes the control's host window.
    void Resize(int width, int height);
    // Handles the messages waiting for this thread.
    void Pump();
    // Pumps for `ms` of real time (or advances a virtual clock by it).
    void Wait(uint32_t ms);

    void Log(const std::string& line) const;

private:
    LogSink log_;
    plat::ui::Hwnd frame_{};
    plat::ui::Hwnd host_{};
    plat::ui::Hwnd player_{};
    plat::ui::Hwnd vendorList_{};
    plat::com::ComPtr<plat::com::IDispatch> control_;
    plat::com::ComPtr<plat::com::DispatchEventSink> events_;
    bool comStarted_ = false;
};

// Runs the host's test commands, one per line (see main.cpp); false at the
// first command that fails.
bool RunCommand(ReelboxHost& host, const std::string& line);
// The local media commands (host_local_commands.cpp); nullopt for a name
// that is none of them.
std::optional<bool> RunLocalMediaCommand(ReelboxHost& host, const std::string& name,
                                         const std::string& value);

}  // namespace reelbox_host

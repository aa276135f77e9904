// The "new frame" event of a client: named "vqevent-" + the client's IPC
// name, auto-reset, made with the client and kept for its whole life. The
// player opens it by that name and sets it after each frame.
#pragma once

#include <string>

#include "platform/ipc_event.h"

namespace swfbridge {

class FlashFrameEvent {
public:
    // Creates (or opens, when it exists) "vqevent-" + `name`.
    bool Create(const std::string& name);
    // Opens the existing event "vqevent-" + `name`.
    bool Open(const std::string& name);
    // 0 when the event came within `microseconds` / 1000 ms, 1 on a time-out,
    // 2 when there is no event or the wait failed.
    int Wait(int microseconds);
    // 0 when set; 1 when there is no event.
    int Set();
    void Close();

    const std::string& name() const { return name_; }

private:
    std::string name_;
    plat::IpcEvent event_;
};

}  // namespace swfbridge

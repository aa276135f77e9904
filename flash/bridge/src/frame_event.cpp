/*
 * Wraps one named cross-process event and reports results as small integers: Create or Open binds
 * the prefixed name, Wait maps the platform's wait result to 0, 1 or 2, and Set signals it.
 */
#include "frame_event.h"

namespace swfbridge {

bool FlashFrameEvent::Create(const std::string& name) {
    name_ = "vqevent-" + name;
    event_ = plat::IpcEvent::Create(name_);
    return static_cast<bool>(event_);
}

bool FlashFrameEvent::Open(const std::string& name) {
    name_ = "vqevent-" + name;
    event_ = plat::IpcEvent::Open(name_);
    return static_cast<bool>(event_);
}

int FlashFrameEvent::Wait(int microseconds) {
    if (!event_) {
        return 2;
    }
    // A negative time-out would be an endless wait: it waits not at all.
    const uint32_t milliseconds = microseconds > 0 ? static_cast<uint32_t>(microseconds / 1000) : 0;
    switch (event_.Wait(milliseconds)) {
        case plat::WaitResult::Signaled:
            return 0;
        case plat::WaitResult::TimedOut:
            return 1;
        default:
            return 2;
    }
}

int FlashFrameEvent::Set() {
    if (!event_) {
        return 1;
    }
    event_.Set();
    return 0;
}

void FlashFrameEvent::Close() {
    event_.Close();
}

}  // namespace swfbridge

// The frame geometry the host is told. The player process shares the frame
// header and may write anything into it at any time, and the host copies
// pitch x height bytes from the sizes the getters gave it: so the getters
// answer from one width-height pair checked against the pixel area (the last
// pair that fitted), never from the raw fields.
//
// While the host holds the frame lock the pair stays as it was when the lock
// was taken, so sizes from separate calls of one locked copy always come from
// the same pair. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "frame_header.h"

namespace swfbridge {

class FrameGeometry {
public:
    // Starts from the open frame, which fits (Open checked it).
    void Reset(int32_t width, int32_t height);
    // Takes the header's pair when it fits, unless the pair is held.
    void Refresh(const FrameHeader& header);
    // Refreshes, then keeps the pair until Release (the host took the lock).
    void Hold(const FrameHeader& header);
    void Release();

    int32_t width() const;
    int32_t height() const;

private:
    static uint64_t Pack(int32_t width, int32_t height);

    void RefreshLocked(const FrameHeader& header);

    // Changes of the pair and of its hold are serialised, so no refresh
    // lands after a hold has begun; reading the pair takes no lock.
    std::mutex mutex_;
    std::atomic<uint64_t> pair_{0};
    bool held_ = false;
};

}  // namespace swfbridge

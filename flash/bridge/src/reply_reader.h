// The reply reader of one open client: a thread that reads the player's
// standard output, cuts it into lines and turns each into a callback, in the
// order the player wrote them. One reader per open; it owns its buffer, so a
// client opened again never shares one with a reader still ending.
//
// Stop wakes the reader wherever it waits (for a callback, for bytes), and
// the reader makes no further callback once it has seen the stop. The
// reader keeps the frame buffer mapped until it has ended, so no reply ever
// writes into a released header.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "callback_slot.h"
#include "frame_header.h"
#include "platform/sync.h"
#include "reply_buffer.h"

namespace swfbridge {

class ReplyReader : public std::enable_shared_from_this<ReplyReader> {
public:
    // Takes both ends of the reply pipe: the read end to read, the write end
    // held so that a player that ended leaves the reader waiting, not
    // spinning on an ended stream. `keepAlive` holds the frame buffer that
    // `header` points into (may be null).
    ReplyReader(int readFd, int writeFd, CallbackSlot& callback, std::atomic<int32_t>& movieCount,
                std::shared_ptr<void> keepAlive, FrameHeader* header);
    ~ReplyReader();
    ReplyReader(const ReplyReader&) = delete;
    ReplyReader& operator=(const ReplyReader&) = delete;

    // Starts the thread; false when there is none to be had.
    bool Start();
    // Asks the reader to end and waits up to `waitMs` for it. True when it
    // has ended. On the reader's own thread (a callback that closes the
    // client) it only asks.
    bool Stop(uint32_t waitMs);

private:
    void Run();
    // Blocks until the pipe has bytes or a stop came; true for bytes.
    bool WaitForBytes();

    int readFd_;
    int writeFd_;
    int wakeFd_ = -1;
    CallbackSlot& callback_;
    std::atomic<int32_t>& movieCount_;
    std::shared_ptr<void> keepAlive_;
    FrameHeader* header_;
    ReplyBuffer buffer_;
    std::atomic<bool> stop_{false};
    std::atomic<std::thread::id> thread_{};
    plat::Event ended_{plat::EventReset::Manual};
};

}  // namespace swfbridge

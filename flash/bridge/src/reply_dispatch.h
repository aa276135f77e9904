// What a reply does: the movie count, the frame header for CONFIG, and the
// matching callback of the host.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame_header.h"
#include "reply_parser.h"
#include "swfbridge/swfbridge.h"

namespace swfbridge {

// `header` may be null (nothing mapped). A CONFIG whose frame does not fit
// the pixel area is dropped like a line that matches no word: the host would
// otherwise copy rows past the mapping.
void DispatchReply(const Reply& reply, FlashClientCallback& callback,
                   std::atomic<int32_t>& movieCount, FrameHeader* header);

}  // namespace swfbridge

// The verification poll (type 16): the media tree's timer asks the user-
// video client, once per upload in verification, how far the check of that
// upload has come. Made directly on the bus, on the window's thread.
#pragma once

#include <string_view>

#include "mlsv/bus/message_bus.h"
#include "platform/win_types.h"

// Sends "reelbox" type 16 with the key to "orvclipcore" and frees the
// request. When a reply with a data stream (subtype 6, length above 0)
// comes, its value (0.0 when the reply lacks it) goes to `*value` and the
// answer is TRUE. The reply is freed in every case. FALSE, without a call
// on the bus, when there is no bus or the key is empty.
BOOL PollUploadVerifyValue(IMessageBus* bus, std::u16string_view key, float* value);

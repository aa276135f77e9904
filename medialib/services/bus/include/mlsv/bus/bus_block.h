// Filling request and reply blocks on the bus and reading them back.
//
// A request block: sender name (0-259), type (260), subtype (264), payload
// length (268), payload (272). A reply block: subtype (268), length (272),
// payload (276); see message_bus.h. Fields are read and written by offset,
// so a block needs no particular alignment.
#pragma once

#include <cstdint>
#include <string_view>

#include "mlsv/bus/message_bus.h"

// What goes into a block.
struct BusBlockOptions {
    // The sending (or replying) module's name; longer names are cut to 259.
    std::string_view sender = "reelbox";
    int32_t type = 0;
    int32_t subtype = 0;
    // Bytes copied to the payload's place.
    const void* payload = nullptr;
    uint32_t payloadBytes = 0;
    // The length field; texts count it their own way (see the text senders).
    int32_t length = 0;
    // Bytes to allocate; 0 means 276 + payload bytes (a request's rule, and
    // just enough for a reply).
    uint32_t blockSize = 0;
};

// Allocates a zero-filled block through `bus` and fills it in the request
// layout. Null when there is no bus, the allocation fails or the payload
// does not fit the block.
void* AllocBusMessage(IMessageBus* bus, const BusBlockOptions& options);
// The same in the reply layout (type at 260, subtype 268, length 272,
// payload 276).
void* AllocBusReply(IMessageBus* bus, const BusBlockOptions& options);

// A request block's fields, read in place.
struct BusMessageView {
    std::string_view sender;  // up to the first zero within the 260 bytes
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t length = 0;
    const uint8_t* payload = nullptr;
};
BusMessageView ReadBusMessage(const void* block);

// A reply block's fields, read in place. Replies are read within the length
// they state: the bus gives no block size.
struct BusReplyView {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t length = 0;
    const uint8_t* payload = nullptr;
};
BusReplyView ReadBusReply(const void* block);

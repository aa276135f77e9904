/*
 * Builds bus blocks through the bus's allocator and reads their fixed fields back. AllocFilled
 * does the common part: it checks the sizes, zero-fills the block, puts the sender name at its
 * start and copies the payload to an offset chosen by the caller. AllocBusMessage and
 * AllocBusReply differ only in the offsets they use for the payload and for the type, subtype and
 * length words. ReadBusMessage and ReadBusReply return views into a block the caller still holds,
 * and only the message view carries the sender name.
 */
#include "mlsv/bus/bus_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// With no explicit block size, the block is this many bytes plus the payload; for example, a
// 10-byte payload gives a 286-byte block.
constexpr uint32_t kHeadAndSlack = 276;

// memcpy writes at any offset without needing alignment, and the value keeps the host's byte
// order.
void PutInt32(uint8_t* block, uint32_t offset, int32_t value) {
    std::memcpy(block + offset, &value, sizeof value);
}

int32_t GetInt32(const uint8_t* block, uint32_t offset) {
    int32_t value = 0;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

uint8_t* AllocFilled(IMessageBus* bus, const BusBlockOptions& o, uint32_t payloadOffset) {
    // Refuses when there is no bus, when a non-zero payload count comes with no pointer, and when
    // the count is so large that adding the default head would overflow uint32.
    if (bus == nullptr || (o.payload == nullptr && o.payloadBytes != 0) ||
        o.payloadBytes > UINT32_MAX - kHeadAndSlack) {
        return nullptr;
    }
    const uint32_t size = o.blockSize != 0 ? o.blockSize : kHeadAndSlack + o.payloadBytes;
    // An explicit block size must still hold the payload after its offset; the test is a
    // subtraction so that it cannot wrap.
    if (size < payloadOffset || size - payloadOffset < o.payloadBytes) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(bus->lpVtbl->AllocMessage(bus, size));
    if (block == nullptr) {
        return nullptr;
    }
    // The zero fill gives the name its terminator, gives text payloads the terminator that follows
    // them, and leaves every unset field at 0.
    std::memset(block, 0, size);
    // At most BUS_MODULE_NAME_SIZE - 1 bytes of the name are copied, so the name field keeps at
    // least one zero byte.
    const size_t nameBytes = std::min<size_t>(o.sender.size(), BUS_MODULE_NAME_SIZE - 1);
    if (nameBytes != 0) {
        std::memcpy(block, o.sender.data(), nameBytes);
    }
    if (o.payloadBytes != 0) {
        std::memcpy(block + payloadOffset, o.payload, o.payloadBytes);
    }
    return block;
}

}  // namespace

void* AllocBusMessage(IMessageBus* bus, const BusBlockOptions& options) {
    uint8_t* block = AllocFilled(bus, options, BUS_PAYLOAD_OFFSET);
    if (block != nullptr) {
        PutInt32(block, offsetof(tagBusMessage, type), options.type);
        PutInt32(block, offsetof(tagBusMessage, subtype), options.subtype);
        PutInt32(block, offsetof(tagBusMessage, length), options.length);
    }
    return block;
}

void* AllocBusReply(IMessageBus* bus, const BusBlockOptions& options) {
    uint8_t* block = AllocFilled(bus, options, BUS_REPLY_PAYLOAD_OFFSET);
    if (block != nullptr) {
        PutInt32(block, BUS_REPLY_TYPE_OFFSET, options.type);
        PutInt32(block, BUS_REPLY_SUBTYPE_OFFSET, options.subtype);
        PutInt32(block, BUS_REPLY_LENGTH_OFFSET, options.length);
    }
    return block;
}

BusMessageView ReadBusMessage(const void* block) {
    BusMessageView view;
    // A null block gives a default-constructed view.
    if (block == nullptr) {
        return view;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    const auto* name = reinterpret_cast<const char*>(bytes);
    // strnlen keeps the name within its field even when no zero byte ends it.
    view.sender = std::string_view(name, strnlen(name, BUS_MODULE_NAME_SIZE));
    view.type = GetInt32(bytes, offsetof(tagBusMessage, type));
    view.subtype = GetInt32(bytes, offsetof(tagBusMessage, subtype));
    view.length = GetInt32(bytes, offsetof(tagBusMessage, length));
    // The payload pointer stays valid only as long as the block; the caller bounds its reads with
    // the stored length.
    view.payload = bytes + BUS_PAYLOAD_OFFSET;
    return view;
}

BusReplyView ReadBusReply(const void* block) {
    BusReplyView view;
    if (block == nullptr) {
        return view;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    view.type = GetInt32(bytes, BUS_REPLY_TYPE_OFFSET);
    view.subtype = GetInt32(bytes, BUS_REPLY_SUBTYPE_OFFSET);
    view.length = GetInt32(bytes, BUS_REPLY_LENGTH_OFFSET);
    view.payload = bytes + BUS_REPLY_PAYLOAD_OFFSET;
    return view;
}

// Request blocks for the bus module made by hand, as another module's
// would arrive: exactly the head and the payload, no byte more, so a read
// past the payload shows under AddressSanitizer.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mlsv/bus/message_bus.h"
#include "mlsv/bus/upload_records.h"

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};
using BlockPtr = std::unique_ptr<void, FreeBlock>;

// `length` is the length field; by default the payload's size.
inline BlockPtr MakeBlock(const std::string& sender, int32_t type, int32_t subtype,
                          const std::vector<uint8_t>& payload, std::optional<int32_t> length = {}) {
    void* block = std::calloc(1, BUS_PAYLOAD_OFFSET + payload.size());
    auto* head = static_cast<tagBusMessage*>(block);
    std::memcpy(head->sender, sender.data(), std::min<size_t>(sender.size(), 259));
    head->type = type;
    head->subtype = subtype;
    head->length = length.value_or(static_cast<int32_t>(payload.size()));
    if (!payload.empty()) {
        std::memcpy(static_cast<uint8_t*>(block) + BUS_PAYLOAD_OFFSET, payload.data(),
                    payload.size());
    }
    return BlockPtr(block);
}

inline std::vector<uint8_t> Ascii(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
inline std::vector<uint8_t> Utf16(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

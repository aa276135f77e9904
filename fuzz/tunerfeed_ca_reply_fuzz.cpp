// A CA reply comes from a driver: its length word may say anything. The
// parser must keep to the block it was given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ca_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so reading past it is caught.
    std::vector<uint8_t> block(data, data + size);
    const auto reply = ParseCaReply(block.data(), static_cast<uint32_t>(block.size()));
    if (reply && reply->bytes.size() + 8 > block.size()) {
        std::abort();
    }
    ParseCaStatus(block.data(), static_cast<uint32_t>(block.size()));
    return 0;
}

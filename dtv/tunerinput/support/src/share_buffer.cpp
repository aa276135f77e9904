// Blocks of the memory rings: one allocation of header, data and spare bytes.
#include "tunerinput/share_buffer.h"

#include <cstdint>
#include <cstdlib>

#include "tunerinput/share_buffer64.h"

namespace {

// calloc leaves the zero pages untouched until the ring writes them.
template <typename Header>
Header* AllocateBlock(uint64_t capacity, uint64_t spare) {
    if (capacity > SIZE_MAX - sizeof(Header) - spare) {
        return nullptr;
    }
    void* memory = std::calloc(1, sizeof(Header) + static_cast<size_t>(capacity + spare));
    auto* block = static_cast<Header*>(memory);
    if (block != nullptr) {
        block->capacity = static_cast<decltype(Header::capacity)>(capacity);
    }
    return block;
}

}  // namespace

void ShareBlockFree::operator()(void* block) const {
    std::free(block);
}

ShareBlockPtr MakeShareBlock(uint32_t capacity) {
    return ShareBlockPtr(AllocateBlock<ShareBlock>(capacity, kShareBlockSpareBytes));
}

ShareBlock64Ptr MakeShareBlock64(uint64_t capacity) {
    return ShareBlock64Ptr(AllocateBlock<ShareBlock64>(capacity, 0));
}

// Global memory blocks in a handle table with generations.
#include "platform/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// A slot stays in the table after it is freed, and its generation is kept. A freed slot's
// generation is one higher than before, so handles to the earlier block no longer match it.
struct Block {
    bool used = false;
    uint8_t generation = 0;
    uint32_t flags = 0;
    uint32_t locks = 0;
    std::vector<uint8_t> bytes;
};

struct Table {
    std::mutex mutex;
    std::vector<Block> blocks;
    std::vector<uint32_t> free;
};

Table& Blocks() {
    // The table is allocated and never deleted, so the functions still find it during static
    // destruction.
    static Table* table = new Table;
    return *table;
}

constexpr uintptr_t kTag = 0xB;

HGLOBAL Encode(size_t index, uint8_t generation) {
    // Index plus one goes in bits 12 and up, the generation in bits 4 to 11, and the tag in the
    // low nibble. For example, index 0 with generation 0 gives 0x100B, and index 2 with generation
    // 3 gives 0x3000 | 0x30 | 0xB = 0x303B. A handle from this function is therefore never null.
    return reinterpret_cast<HGLOBAL>(((index + 1) << 12) | (uintptr_t{generation} << 4) | kTag);
}

Block* FindLocked(Table& t, HGLOBAL h) {
    const auto v = reinterpret_cast<uintptr_t>(h);
    const uintptr_t indexPlusOne = v >> 12;
    // Rejects a value with the wrong tag, a zero index field, or an index past the table.
    if ((v & 0xF) != kTag || indexPlusOne == 0 || indexPlusOne > t.blocks.size()) {
        return nullptr;
    }
    Block& b = t.blocks[indexPlusOne - 1];
    // A stale handle fails here because GlobalFree raised the slot's generation.
    return b.used && ((v >> 4) & 0xFF) == b.generation ? &b : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    if (bytes > kMaxGlobalBlock) {
        return nullptr;
    }
    // The block is built and zeroed before the mutex is taken, so a large allocation does not hold
    // up other callers.
    Block block;
    block.used = true;
    block.flags = flags;
    try {
        block.bytes.assign(bytes, 0);  // always zeroed: no stale data leaks
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    size_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = t.blocks.size();
        t.blocks.emplace_back();
    }
    // The fresh Block has generation 0. Copying the slot's generation first keeps it from being
    // lost in the move.
    block.generation = t.blocks[index].generation;
    t.blocks[index] = std::move(block);
    return Encode(index, t.blocks[index].generation);
}

void* GlobalLock(HGLOBAL h) {
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    if (b == nullptr) {
        return nullptr;
    }
    // The count stops rising at GMEM_LOCKCOUNT.
    if (b->locks < GMEM_LOCKCOUNT) {
        ++b->locks;
    }
    // A block of 0 bytes still gives a pointer (to nothing).
    static uint8_t empty;
    return b->bytes.empty() ? &empty : b->bytes.data();
}

bool GlobalUnlock(HGLOBAL h) {
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    if (b == nullptr || b->locks == 0) {
        return false;
    }
    // Returns true only while the block stays locked after this unlock. Unlocking to zero,
    // unlocking an unlocked block, or passing a bad handle gives false.
    return --b->locks > 0;
}

size_t GlobalSize(HGLOBAL h) {
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    return b != nullptr ? b->bytes.size() : 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, size_t bytes, uint32_t flags) {
    if (bytes > kMaxGlobalBlock) {
        return nullptr;
    }
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    if (b == nullptr) {
        return nullptr;
    }
    if ((flags & GMEM_MODIFY) != 0) {
        // With GMEM_MODIFY, only the GMEM_MOVEABLE bit is replaced; `bytes` is ignored.
        b->flags = (b->flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
        return h;
    }
    // A locked block would move under its pointer: only a movable block
    // that nobody holds may change size.
    if (b->locks > 0 && bytes != b->bytes.size()) {
        return nullptr;
    }
    try {
        // Bytes added by growing the block are zero, and the handle stays the same.
        b->bytes.resize(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    // Declared before the lock guard, so it is destroyed after the mutex is released, and the
    // freed bytes go outside the lock.
    std::vector<uint8_t> gone;
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    if (b == nullptr) {
        return h;
    }
    gone.swap(b->bytes);
    const uint8_t next = static_cast<uint8_t>(b->generation + 1);
    *b = Block{};
    b->generation = next;
    // The slot index is recovered from the handle's high bits, so the next GlobalAlloc may reuse
    // the slot.
    t.free.push_back(static_cast<uint32_t>((reinterpret_cast<uintptr_t>(h) >> 12) - 1));
    // Gives null on success and returns the handle unchanged when it was not valid.
    return nullptr;
}

uint32_t GlobalFlags(HGLOBAL h) {
    Table& t = Blocks();
    std::lock_guard<std::mutex> lock(t.mutex);
    Block* b = FindLocked(t, h);
    // A valid handle gives its lock count masked to GMEM_LOCKCOUNT; any other handle gives
    // GMEM_INVALID_HANDLE.
    return b != nullptr ? (b->locks & GMEM_LOCKCOUNT) : GMEM_INVALID_HANDLE;
}

}  // namespace plat

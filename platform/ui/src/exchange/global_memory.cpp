// Global memory blocks in a checked handle table.
#include "platform/ui/global_memory.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/types.h"

namespace plat::ui {

namespace {

struct Blocks {
    std::mutex mutex;
    std::map<HGlobal, std::unique_ptr<std::vector<unsigned char>>> live;
    HGlobal next = 0x1000;
};

Blocks& Table() {
    static auto* table = new Blocks;
    return *table;
}

std::vector<unsigned char>* FindLocked(HGlobal block) {
    auto it = Table().live.find(block);
    return it == Table().live.end() ? nullptr : it->second.get();
}

constexpr size_t kMaxBlock = size_t{1} << 30;

}  // namespace

// The flags argument is not read. The byte vector is built and zero-filled before the table mutex
// is taken, so a large allocation does not hold up other callers.
HGlobal GlobalAlloc(uint32_t, size_t bytes) {
    // Caps a block at 2^30 bytes (1 GiB). A larger request returns handle 0 with the out-of-memory
    // error set.
    if (bytes > kMaxBlock) {
        SetLastError(kErrorNotEnoughMemory);
        return 0;
    }
    auto data = std::make_unique<std::vector<unsigned char>>(bytes);
    std::lock_guard<std::mutex> lock(Table().mutex);
    // Handles start at 0x1000 and each new one is 4 above the last. A freed handle therefore
    // misses in the table instead of reaching a newer block.
    const HGlobal handle = Table().next;
    Table().next += 4;
    Table().live.emplace(handle, std::move(data));
    return handle;
}

void* GlobalLock(HGlobal block) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto* data = FindLocked(block);
    if (data == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // A zero-byte block still locks to a valid address.
    return data->empty() ? static_cast<void*>(data) : data->data();
}

// There is no lock count. Any live handle unlocks successfully, and an unknown handle returns
// false.
bool GlobalUnlock(HGlobal block) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    return FindLocked(block) != nullptr;
}

// Returns 0 both for an unknown handle and for a zero-byte block, so 0 alone does not tell the two
// apart.
size_t GlobalSize(HGlobal block) {
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto* data = FindLocked(block);
    return data == nullptr ? 0 : data->size();
}

HGlobal GlobalFree(HGlobal block) {
    // Declared before the lock guard so it is destroyed after the guard. The freed block's memory
    // is therefore released outside the mutex.
    std::unique_ptr<std::vector<unsigned char>> freed;
    std::lock_guard<std::mutex> lock(Table().mutex);
    auto it = Table().live.find(block);
    if (it == Table().live.end()) {
        SetLastError(kErrorInvalidHandle);
        // On an unknown handle this returns the handle itself, not 0, which is how a caller
        // detects the failure.
        return block;
    }
    freed = std::move(it->second);
    Table().live.erase(it);
    return 0;
}

HGlobal GlobalFromBytes(const void* bytes, size_t size) {
    const HGlobal copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy != 0 && size != 0) {
        std::memcpy(GlobalLock(copy), bytes, size);
    }
    return copy;
}

HGlobal GlobalDuplicate(HGlobal block) {
    // The bytes are copied under the lock and the lock is released before GlobalFromBytes runs.
    // GlobalAlloc takes the same non-recursive mutex, so calling it with the lock held would
    // deadlock.
    std::vector<unsigned char> bytes;
    {
        std::lock_guard<std::mutex> lock(Table().mutex);
        auto* data = FindLocked(block);
        if (data == nullptr) {
            SetLastError(kErrorInvalidHandle);
            return 0;
        }
        bytes = *data;
    }
    return GlobalFromBytes(bytes.data(), bytes.size());
}

}  // namespace plat::ui

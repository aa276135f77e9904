#include "flash_names.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <random>

namespace swfbridge {

std::string NextIpcName() {
    static std::mutex mutex;
    static bool issued = false;
    static uint32_t last = 0;
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t value = static_cast<uint32_t>(std::time(nullptr));
    // A second client in the same second takes the next free number.
    if (issued && static_cast<int32_t>(value - last) <= 0) {
        value = last + 1;
    }
    issued = true;
    last = value;
    return "vq-" + std::to_string(value);
}

ObjectNames NextObjectNames() {
    // Starts at a number of the size rand() gives, and counts on from there.
    static std::atomic<uint32_t> next{std::random_device{}() & 0x7FFF};
    const uint32_t first = next.fetch_add(2);
    const std::string pid = std::to_string(static_cast<uint32_t>(getpid()));
    return {"vq-sem-" + pid + "-" + std::to_string(first),
            "vq-file-" + pid + "-" + std::to_string(first + 1)};
}

}  // namespace swfbridge

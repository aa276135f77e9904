/*
 * Keeps one process-wide table of strings by numeric id, stored in UTF-8 and handed out as UTF-16
 * or in the ANSI code page. Every access to the table happens under one mutex. RegisterStringTable
 * replaces the whole table at once, and StringBlockSize reports the size of the 16-id block that
 * holds an id.
 */
#include "platform/resources.h"
#include "platform/text_cut.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex g_mutex;
// A function-local static, so the table is built on first use.
std::map<uint32_t, std::string>& Table() {
    static std::map<uint32_t, std::string> table;
    return table;
}

}  // namespace

void RegisterStringTable(std::map<uint32_t, std::string> table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Table() = std::move(table);
}

uint32_t StringBlockSize(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // For id 37 the block is 32 to 47. If only 35 holds "abc" (3 units), the 15 empty slots give 2
    // bytes each and 35 gives (1+3)*2, so the size is 38.
    const uint32_t first = id / 16 * 16;
    bool any = false;
    uint32_t bytes = 0;
    for (uint32_t n = first; n < first + 16; ++n) {
        auto it = Table().find(n);
        const size_t units = it == Table().end() ? 0 : Utf8ToUtf16(it->second).size();
        any = any || it != Table().end();
        bytes += static_cast<uint32_t>((1 + units) * 2);  // count unit + text
    }
    // A block with no registered id reports 0 rather than 32.
    return any ? bytes : 0;
}

int LoadStringW(uint32_t id, char16_t* buffer, int size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Table().find(id);
    // A null buffer, no room, or an unknown id all return 0 and leave the buffer untouched.
    if (buffer == nullptr || size <= 0 || it == Table().end()) {
        return 0;
    }
    const WString text = Utf8ToUtf16(it->second);
    // size - 1 leaves room for the terminator written below.
    const auto n = static_cast<int>(Utf16CutLength(text, static_cast<size_t>(size - 1)));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

int LoadStringA(uint32_t id, char* buffer, int size) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Table().find(id);
        if (buffer == nullptr || size <= 0 || it == Table().end()) {
            return 0;
        }
        // Only the conversion is done under the lock; the copy into the caller's buffer is done
        // after the lock is released.
        text = Utf8ToAnsi(it->second);
    }
    // Cut in bytes: with size 4, "hello" gives "hel" and returns 3.
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

}  // namespace plat

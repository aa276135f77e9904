// Names in fixed fields and held thread starts for the thread bases.
#include "thread_start.h"

#include <algorithm>

namespace mls_detail {

void CopyThreadName(char16_t* field, int size, const char16_t* name) {
    int length = 0;
    // At most size - 1 characters, so the terminator always fits: size 4 and "abcdef" give "abc".
    // A null name leaves an empty field.
    while (name != nullptr && length < size - 1 && name[length] != 0) {
        ++length;
    }
    std::copy(name, name + length, field);
    field[length] = 0;
}

bool CreateHeldThread(std::function<uint32_t()> body, std::atomic<uint32_t>& id,
                      std::atomic<plat::ThreadHandle>& handle) {
    plat::ThreadOptions options;
    // Held, so id and handle are stored before the body can read them; on failure both stay as
    // they were.
    options.held = true;
    const plat::ThreadStart started = plat::CreateThread(std::move(body), options);
    if (!started) {
        return false;
    }
    id = started.threadId;
    handle = started.handle;
    return true;
}

}  // namespace mls_detail

// What the two thread bases share: names in fixed fields, and threads that
// start held, so their id and handle are recorded before the body runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/thread.h"

namespace mls_detail {

// Copies `name` into `field` of `size` characters (terminator included), cut
// to fit.
void CopyThreadName(char16_t* field, int size, const char16_t* name);

// Creates a held thread running `body` and records its id and handle; the
// caller releases it (plat::ReleaseThread). False when no thread was made.
bool CreateHeldThread(std::function<uint32_t()> body, std::atomic<uint32_t>& id,
                      std::atomic<plat::ThreadHandle>& handle);

}  // namespace mls_detail

// Named mutex shared between processes, with the meaning programs written
// for Windows expect of one: waits with a time-out, recursive for the thread
// that owns it, and "abandoned" when its owner thread ended without releasing
// it (the next waiter then owns it, and it works on as before).
//
// The object lives in the per-user objects folder (docs/architecture.md,
// "Named objects"), so only this user's processes can open it. A handle may be
// used from any thread; ownership belongs to the thread that waited.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/named_object_handle.h"
#include "platform/wait_result.h"

namespace plat {

class IpcMutex : public NamedObjectHandle {
public:
    IpcMutex() = default;
    // Creates the mutex `name` (ANSI code page), not owned, or opens it when
    // it exists already (existed() tells which).
    static IpcMutex Create(std::string_view name);
    // Opens an existing mutex; fails with ENOENT when there is none.
    static IpcMutex Open(std::string_view name);

    // Waits up to `timeoutMs` (kInfinite: for ever; 0: just tries) on the
    // platform clock. Signaled or Abandoned: the calling thread owns it and
    // must Release it once per successful wait.
    WaitResult Wait(uint32_t timeoutMs);
    // False when the calling thread does not own the mutex.
    bool Release();

private:
    using NamedObjectHandle::NamedObjectHandle;
};

}  // namespace plat

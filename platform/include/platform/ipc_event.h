// Named auto-reset event shared between processes: one Set releases one
// waiter (or the next one to wait), and a Set while it is already set changes
// nothing. Used where one program tells another "a new frame is ready".
//
// The object lives in the per-user objects folder (docs/architecture.md,
// "Named objects"). A handle may be used from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/named_object_handle.h"
#include "platform/wait_result.h"

namespace plat {

class IpcEvent : public NamedObjectHandle {
public:
    IpcEvent() = default;
    // Creates the event `name` (ANSI code page), not set, or opens it when it
    // exists already (existed() tells which).
    static IpcEvent Create(std::string_view name);
    // Opens an existing event; fails with ENOENT when there is none.
    static IpcEvent Open(std::string_view name);

    // Sets the event: one waiter, now or later, takes it.
    bool Set();
    // Waits up to `timeoutMs` (kInfinite: for ever; 0: just tests) on the
    // platform clock: Signaled (and the event is clear again) or TimedOut.
    WaitResult Wait(uint32_t timeoutMs);

private:
    using NamedObjectHandle::NamedObjectHandle;
};

}  // namespace plat

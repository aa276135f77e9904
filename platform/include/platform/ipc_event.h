// Named auto-reset event shared between processes: one Set releases one
// waiter (or the next one to wait), and a Set while it is already set changes
// nothing. Used where one program tells another "a new frame is ready".
//
// The object lives in the per-user objects folder (docs/architecture.md,
// "Named objects"). A handle may be used from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/wait_result.h"

namespace plat {

namespace detail {
class ObjectFile;
}

class IpcEvent {
public:
    IpcEvent() = default;
    // Creates the event `name` (ANSI code page), not set, or opens it when it
    // exists already (existed() tells which).
    static IpcEvent Create(std::string_view name);
    // Opens an existing event; fails with ENOENT when there is none.
    static IpcEvent Open(std::string_view name);

    explicit operator bool() const { return file_ != nullptr; }
    bool existed() const { return existed_; }
    int error() const { return error_; }

    // Sets the event: one waiter, now or later, takes it.
    bool Set();
    // Waits up to `timeoutMs` (kInfinite: for ever; 0: just tests) on the
    // platform clock: Signaled (and the event is clear again) or TimedOut.
    WaitResult Wait(uint32_t timeoutMs);

    void Close();

private:
    std::shared_ptr<detail::ObjectFile> file_;
    bool existed_ = false;
    int error_ = 0;
};

}  // namespace plat

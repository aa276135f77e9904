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
#include <memory>
#include <string_view>

#include "platform/wait_result.h"

namespace plat {

namespace detail {
class ObjectFile;
}

class IpcMutex {
public:
    IpcMutex() = default;
    // Creates the mutex `name` (ANSI code page), not owned, or opens it when
    // it exists already (existed() tells which).
    static IpcMutex Create(std::string_view name);
    // Opens an existing mutex; fails with ENOENT when there is none.
    static IpcMutex Open(std::string_view name);

    explicit operator bool() const { return file_ != nullptr; }
    bool existed() const { return existed_; }
    // errno of a failed Create or Open (EACCES: not this user's own).
    int error() const { return error_; }

    // Waits up to `timeoutMs` (kInfinite: for ever; 0: just tries) on the
    // platform clock. Signaled or Abandoned: the calling thread owns it and
    // must Release it once per successful wait.
    WaitResult Wait(uint32_t timeoutMs);
    // False when the calling thread does not own the mutex.
    bool Release();

    // Closes the handle; the object ends with its last handle in any process.
    void Close();

private:
    std::shared_ptr<detail::ObjectFile> file_;
    bool existed_ = false;
    int error_ = 0;
};

}  // namespace plat

// What every handle of a named cross-process object has (IpcMutex, IpcEvent,
// SharedMapping): whether it is open, whether Create found the object there
// already, the errno of a failed Create or Open, and Close. The objects live
// in the per-user objects folder (docs/architecture.md, "Named objects").
#pragma once

#include <memory>

namespace plat {

namespace detail {
class ObjectFile;
struct ObjectHandle;
}  // namespace detail

class NamedObjectHandle {
public:
    explicit operator bool() const { return file_ != nullptr; }
    // Create found the object made by someone else before.
    bool existed() const { return existed_; }
    // errno of a failed Create or Open: ENOENT (Open: no such object),
    // EACCES (not this user's own), EPROTO (not an object of this kind).
    int error() const { return error_; }

    // Closes the handle; the object ends with its last handle in any process.
    void Close();

protected:
    NamedObjectHandle() = default;
    explicit NamedObjectHandle(detail::ObjectHandle&& handle);

    std::shared_ptr<detail::ObjectFile> file_;

private:
    bool existed_ = false;
    int error_ = 0;
};

}  // namespace plat

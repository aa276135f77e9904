/*
 * Wraps a detail object handle as the public handle, taking its shared file, existed flag and
 * errno.
 */
#include "platform/named_object_handle.h"

#include <utility>

#include "named_object.h"

namespace plat {

NamedObjectHandle::NamedObjectHandle(detail::ObjectHandle&& handle)
    : file_(std::move(handle.file)), existed_(handle.existed), error_(handle.error) {}

void NamedObjectHandle::Close() {
    // Drops only this handle's reference; the shared ObjectFile is destroyed once its last owner
    // releases it.
    file_.reset();
    existed_ = false;
}

}  // namespace plat

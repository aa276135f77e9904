/*
 * Shares memory between processes through a named object. Create refuses a zero size and otherwise
 * asks CreateObject for a mapping of that size, Open finds an existing one by name, and Map maps
 * the object's whole file read-write and shared. Failures are not thrown but kept as an errno
 * value in error_. A MappedView holds the mapped address and length together with the mapping's
 * file, and gives up both in Unmap, which its destructor and move assignment call.
 */
#include "platform/shared_mapping.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

#include "named_object.h"

namespace plat {

MappedView::~MappedView() {
    Unmap();
}

// The moved-from view is left with no address and size zero, so its destructor's Unmap calls no
// munmap.
MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      error_(other.error_),
      file_(std::move(other.file_)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        // The view's own mapping is released before it takes the other's, so it is not left
        // mapped.
        Unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        error_ = other.error_;
        file_ = std::move(other.file_);
    }
    return *this;
}

void MappedView::Unmap() {
    if (data_ != nullptr) {
        munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    file_.reset();
}

SharedMapping SharedMapping::Create(std::string_view name, uint64_t size) {
    if (size == 0) {
        detail::ObjectHandle refused;
        refused.error = EINVAL;
        return SharedMapping(std::move(refused));
    }
    return SharedMapping(detail::CreateObject(detail::ObjectKind::Mapping, name, size, nullptr));
}

SharedMapping SharedMapping::Open(std::string_view name) {
    return SharedMapping(detail::OpenObject(detail::ObjectKind::Mapping, name));
}

uint64_t SharedMapping::size() const {
    return file_ ? file_->size() : 0;
}

MappedView SharedMapping::Map() const {
    MappedView view;
    // EBADF when there is no object; EINVAL when it is empty or larger than size_t can hold.
    if (!file_ || file_->size() == 0 || file_->size() > SIZE_MAX) {
        view.error_ = file_ ? EINVAL : EBADF;
        return view;
    }
    const size_t size = static_cast<size_t>(file_->size());
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file_->fd(), 0);
    if (data == MAP_FAILED) {
        view.error_ = errno;
        return view;
    }
    view.data_ = data;
    view.size_ = size;
    view.file_ = file_;
    return view;
}

}  // namespace plat

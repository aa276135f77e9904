// Named memory shared between processes, as a page-file-backed file mapping
// is on Windows: made of zeros at creation, of a fixed size, and mapped by
// each process that opens it by name.
//
// The object lives in the per-user objects folder (docs/architecture.md,
// "Named objects"); a view keeps the object alive after its handle closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/named_object_handle.h"

namespace plat {

// A read-write view of a whole mapping; unmapped when it goes.
class MappedView {
public:
    MappedView() = default;
    ~MappedView();
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    void* data() const { return data_; }
    size_t size() const { return size_; }
    int error() const { return error_; }

    void Unmap();

private:
    friend class SharedMapping;
    void* data_ = nullptr;
    size_t size_ = 0;
    int error_ = 0;
    std::shared_ptr<detail::ObjectFile> file_;
};

class SharedMapping : public NamedObjectHandle {
public:
    SharedMapping() = default;
    // Creates the mapping `name` (ANSI code page) of `size` bytes, or opens
    // it when it exists already (existed() tells which; it keeps its size).
    static SharedMapping Create(std::string_view name, uint64_t size);
    // Opens an existing mapping; fails with ENOENT when there is none.
    static SharedMapping Open(std::string_view name);

    uint64_t size() const;

    // Maps the whole mapping, readable and writable.
    MappedView Map() const;

private:
    using NamedObjectHandle::NamedObjectHandle;
};

}  // namespace plat

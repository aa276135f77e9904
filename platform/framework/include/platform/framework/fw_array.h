// `CArray`: a growable array of values with the framework's members. Growth
// reserves `growBy` more elements at a time (by default an eighth of the
// size, at least 4 and at most 1024), so appending one by one does not copy
// the array each time. An index outside the array raises the
// invalid-argument exception, as does a size past INT_MAX.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/framework/fw_exception.h"
#include "platform/framework/fw_types.h"

namespace plat::fw {

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(data_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return data_.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }

    // New size; growBy -1 keeps the current rule.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        if (newSize < 0 || newSize > INT_MAX) {
            AfxThrowInvalidArgException();
        }
        if (growBy >= 0) {
            growBy_ = growBy;
        }
        Reserve(newSize);
        data_.resize(static_cast<size_t>(newSize));
    }
    void RemoveAll() { data_.clear(); }
    void FreeExtra() { data_.shrink_to_fit(); }

    const TYPE& GetAt(INT_PTR i) const { return data_[Checked(i)]; }
    TYPE& GetAt(INT_PTR i) { return data_[Checked(i)]; }
    void SetAt(INT_PTR i, ARG_TYPE value) { data_[Checked(i)] = value; }
    TYPE& ElementAt(INT_PTR i) { return data_[Checked(i)]; }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    const TYPE* GetData() const { return data_.data(); }
    TYPE* GetData() { return data_.data(); }

    // Sets an element, growing the array to reach it.
    void SetAtGrow(INT_PTR i, ARG_TYPE value) {
        if (i < 0) {
            AfxThrowInvalidArgException();
        }
        if (i >= GetSize()) {
            SetSize(i + 1);
        }
        data_[static_cast<size_t>(i)] = value;
    }
    // Returns the index of the new element.
    INT_PTR Add(ARG_TYPE value) {
        const INT_PTR at = GetSize();
        SetAtGrow(at, value);
        return at;
    }
    INT_PTR Append(const CArray& other) {
        const INT_PTR at = GetSize();
        Reserve(at + other.GetSize());
        data_.insert(data_.end(), other.data_.begin(), other.data_.end());
        return at;
    }
    void Copy(const CArray& other) { data_ = other.data_; }

    // `count` copies of the value at `index` (past the end: the array grows
    // with default elements up to it).
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index < 0 || count <= 0) {
            if (index < 0 || count < 0) {
                AfxThrowInvalidArgException();
            }
            return;
        }
        if (index >= GetSize()) {
            SetSize(index + count);
            std::fill(data_.begin() + index, data_.end(), value);
            return;
        }
        const TYPE copy = value;  // the value may live in the array
        Reserve(GetSize() + count);
        data_.insert(data_.begin() + index, static_cast<size_t>(count), copy);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize()) {
            AfxThrowInvalidArgException();
        }
        data_.erase(data_.begin() + index, data_.begin() + index + count);
    }

private:
    size_t Checked(INT_PTR i) const {
        if (i < 0 || i >= GetSize()) {
            AfxThrowInvalidArgException();
        }
        return static_cast<size_t>(i);
    }
    void Reserve(INT_PTR needed) {
        if (needed > INT_MAX) {
            AfxThrowInvalidArgException();
        }
        const size_t want = static_cast<size_t>(needed);
        if (want <= data_.capacity()) {
            return;
        }
        INT_PTR grow = growBy_;
        if (grow <= 0) {
            grow = std::clamp<INT_PTR>(GetSize() / 8, 4, 1024);
        }
        data_.reserve(std::max(want, data_.size() + static_cast<size_t>(grow)));
    }

    std::vector<TYPE> data_;
    INT_PTR growBy_ = -1;
};

}  // namespace plat::fw

// The root of every component interface: reference counting and asking an
// object for another of its interfaces by interface id.
//
// Interfaces are abstract classes whose first three functions are those of
// IUnknown; each names its id as `kIid` and the interface it extends as
// `Base`, so an object answers for an interface and for everything it
// extends. An object lives while it has references; the last Release
// deletes it. Interface pointers handed out (through a `void**`) carry one
// reference that the receiver releases.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/com/guid.h"
#include "platform/error_codes.h"

namespace plat::com {

class IUnknown {
public:
    static constexpr Iid kIid = MakeGuid("00000000-0000-0000-C000-000000000046");
    using Base = void;

    // S_OK with an added reference in *object, or E_NOINTERFACE with null.
    virtual HResult QueryInterface(const Iid& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

template <typename I>
constexpr const Iid& IidOf() {
    return I::kIid;
}

// True when `iid` names interface I or one it extends.
template <typename I>
constexpr bool AnswersFor(const Iid& iid) {
    if (iid == I::kIid) {
        return true;
    }
    if constexpr (!std::is_void_v<typename I::Base>) {
        return AnswersFor<typename I::Base>(iid);
    } else {
        return false;
    }
}

// An owning interface pointer: releases its reference when it goes.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes an added reference of its own.
    explicit ComPtr(T* p) : p_(p) {
        if (p_ != nullptr) {
            p_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }
    // Gives up the reference to the caller.
    T* Detach() { return std::exchange(p_, nullptr); }
    // For calls that hand out a pointer: releases the old one first.
    T** Put() {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // Asks the object for interface U.
    template <typename U>
    HResult As(ComPtr<U>* out) const {
        if (p_ == nullptr) {
            return E_POINTER;
        }
        return p_->QueryInterface(U::kIid, out->PutVoid());
    }
    // Copies the pointer out with a reference for the receiver.
    HResult CopyTo(T** out) const {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = p_;
        if (p_ != nullptr) {
            p_->AddRef();
        }
        return S_OK;
    }

private:
    T* p_ = nullptr;
};

// Asks `unknown` for interface I.
template <typename I>
ComPtr<I> QueryAs(IUnknown* unknown) {
    ComPtr<I> out;
    if (unknown != nullptr) {
        unknown->QueryInterface(I::kIid, out.PutVoid());
    }
    return out;
}

}  // namespace plat::com

// A component object made of C++ interfaces: ComObject<I1, I2, ...> gives an
// object its reference count (thread-safe) and a QueryInterface that answers
// for IUnknown, each listed interface and every interface they extend. A
// derived object adds interfaces known only at run time (a site's service
// provider) through QueryExtraInterface.
//
// Objects are made with `new` and start with no reference: hand the first
// one out with ComPtr (or AddRef). The last Release deletes the object.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

namespace plat::com {

template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    HResult QueryInterface(const Iid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == IUnknown::kIid) {
            *object = FirstInterface();
        } else {
            (MatchInterface<Interfaces>(iid, object) || ...);
        }
        if (*object == nullptr) {
            return QueryExtraInterface(iid, object);
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // The object's identity (its IUnknown).
    IUnknown* Identity() { return FirstInterface(); }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // Interfaces beyond the listed ones: answer with an added reference, or
    // E_NOINTERFACE (the default).
    virtual HResult QueryExtraInterface(const Iid&, void**) { return E_NOINTERFACE; }

private:
    template <typename I>
    bool MatchInterface(const Iid& iid, void** object) {
        if (AnswersFor<I>(iid)) {
            *object = static_cast<I*>(this);
            return true;
        }
        return false;
    }
    template <typename First, typename...>
    IUnknown* FirstOf() {
        return static_cast<First*>(this);
    }
    IUnknown* FirstInterface() { return FirstOf<Interfaces...>(); }

    std::atomic<uint32_t> refs_{0};
};

// Makes an object and hands out interface `iid` of it (S_OK), or deletes it
// again when it has no such interface.
template <typename T>
HResult CreateAndQuery(T* object, const Iid& iid, void** out) {
    if (out == nullptr) {
        delete object;
        return E_POINTER;
    }
    object->AddRef();
    const HResult hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

}  // namespace plat::com

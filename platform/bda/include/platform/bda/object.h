// Objects of the broadcast-device layer by class id: the graph, the device
// enumerator, the tuning-space container, tuning spaces, locators and the
// layer's own filters (network providers, demultiplexer, tee). An object
// answers an interface when it derives from it (Query).
#pragma once

#include <memory>

#include "platform/bda/bda_ids.h"

namespace plat::bda {

class Object {
public:
    virtual ~Object() = default;
};

// A new object of the class: S_OK, or an error (an unknown class gives
// REGDB_E_CLASSNOTREG, a refusal of the backend its code) and null.
HResult CreateObject(const Guid& classId, std::shared_ptr<Object>* object);

inline constexpr HResult REGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154u);

// The object's interface T, or null.
template <class T>
std::shared_ptr<T> Query(const std::shared_ptr<Object>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

}  // namespace plat::bda

// Kernel-streaming property sets of a device filter: a driver's own
// commands, set and read by (set id, property id) with a caller's buffer.
#pragma once

#include <cstdint>

#include "platform/bda/bda_ids.h"

namespace plat::bda {

class KsPropertySet {
public:
    virtual ~KsPropertySet() = default;
    virtual HResult Set(const Guid& set, uint32_t id, const void* instance, uint32_t instanceLength,
                        const void* data, uint32_t dataLength) = 0;
    // Fills `data` (up to `dataLength` bytes) and the count written.
    virtual HResult Get(const Guid& set, uint32_t id, const void* instance, uint32_t instanceLength,
                        void* data, uint32_t dataLength, uint32_t* returned) = 0;
};

}  // namespace plat::bda

// The system device enumerator: the devices of a category, each as a moniker
// that reads the device's "FriendlyName" from its property bag and binds the
// device to a new filter object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bda/base_filter.h"

namespace plat::bda {

class DeviceMoniker {
public:
    virtual ~DeviceMoniker() = default;
    // The property bag's value by name ("FriendlyName"); E_FAIL when the bag
    // cannot be read or holds no such value.
    virtual HResult ReadProperty(const std::string& name, std::u16string* value) = 0;
    // A new filter object for the device.
    virtual HResult BindToObject(std::shared_ptr<BaseFilter>* filter) = 0;
};

using DeviceMonikerList = std::vector<std::shared_ptr<DeviceMoniker>>;

class SystemDeviceEnum {
public:
    virtual ~SystemDeviceEnum() = default;
    // S_OK with the category's devices, S_FALSE (empty list) when the
    // category holds none, an error when it cannot be enumerated.
    virtual HResult CreateClassEnumerator(const Guid& category, DeviceMonikerList* devices) = 0;
};

// The process's enumerator (CreateObject(CLSID_SystemDeviceEnum)); null when
// the backend refuses it.
std::shared_ptr<SystemDeviceEnum> CreateSystemDeviceEnum();

}  // namespace plat::bda

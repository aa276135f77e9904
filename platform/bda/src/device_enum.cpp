/*
 * Lists the devices of one category from the current backend and wraps each description in a
 * moniker. The moniker reports the device's friendly name and builds its filter on demand.
 * CreateSystemDeviceEnum goes through the object factory, which maps CLSID_SystemDeviceEnum to
 * MakeDeviceEnum here.
 */
#include "platform/bda/device_enum.h"

#include "platform/bda/device_backend.h"
#include "platform/bda/object.h"

namespace plat::bda {
namespace {

class BackendMoniker final : public DeviceMoniker {
public:
    explicit BackendMoniker(DeviceDescription device) : m_device(std::move(device)) {}

    HResult ReadProperty(const std::string& name, std::u16string* value) override {
        if (value == nullptr) {
            return E_POINTER;
        }
        // FriendlyName is the only property, and a device marked unreadable fails even that one.
        if (!m_device.readable || name != "FriendlyName") {
            return E_FAIL;
        }
        *value = m_device.friendlyName;
        return S_OK;
    }

    HResult BindToObject(std::shared_ptr<BaseFilter>* filter) override {
        if (filter == nullptr) {
            return E_POINTER;
        }
        *filter = m_device.create ? m_device.create() : nullptr;
        return *filter != nullptr ? S_OK : E_FAIL;
    }

private:
    DeviceDescription m_device;
};

class BackendDeviceEnum final : public SystemDeviceEnum, public Object {
public:
    HResult CreateClassEnumerator(const Guid& category, DeviceMonikerList* devices) override {
        if (devices == nullptr) {
            return E_POINTER;
        }
        devices->clear();
        auto backend = CurrentDeviceBackend();
        // A fault configured for the "enumerate" step fails the whole call and leaves the list
        // empty.
        HResult hr = backend->Step("enumerate");
        if (Failed(hr)) {
            return hr;
        }
        std::vector<DeviceDescription> found;
        hr = backend->Devices(category, &found);
        if (Failed(hr)) {
            return hr;
        }
        for (auto& device : found) {
            devices->push_back(std::make_shared<BackendMoniker>(std::move(device)));
        }
        // S_FALSE means the enumeration succeeded but found no devices.
        return devices->empty() ? S_FALSE : S_OK;
    }
};

}  // namespace

std::shared_ptr<SystemDeviceEnum> CreateSystemDeviceEnum() {
    std::shared_ptr<Object> object;
    // CreateObject resets object first, so a failed creation yields a null pointer here and a null
    // result.
    CreateObject(CLSID_SystemDeviceEnum, &object);
    return std::dynamic_pointer_cast<SystemDeviceEnum>(object);
}

namespace detail {
std::shared_ptr<Object> MakeDeviceEnum() {
    return std::make_shared<BackendDeviceEnum>();
}
}  // namespace detail

}  // namespace plat::bda

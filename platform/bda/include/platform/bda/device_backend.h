// The device backend under the broadcast-device layer: what devices each
// category holds and how each is made into a filter. The front (graph,
// enumerator, tuning spaces, providers, tee, demultiplexer) is the same for
// every backend; the simulated one (sim_device.h) is installed by default,
// a Linux DVB one can take its place.
//
// The front also names each step of its work through Step ("create_graph",
// "add_filter", "connect", "run", ...): a real backend lets every step pass,
// the simulated one fails or slows the steps a test asks for.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bda/base_filter.h"
#include "platform/bda/tuning_space.h"

namespace plat::bda {

struct DeviceDescription {
    std::u16string friendlyName;
    // False: the device's property bag cannot be read.
    bool readable = true;
    // Makes a new filter object for the device.
    std::function<std::shared_ptr<BaseFilter>()> create;
};

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    // The devices of a category, in enumeration order; an error when the
    // category cannot be enumerated.
    virtual HResult Devices(const Guid& category, std::vector<DeviceDescription>* devices) = 0;
    // S_OK to let the front's step go on, else the code it fails with.
    virtual HResult Step(std::string_view /*step*/) { return S_OK; }
    // A graph was made.
    virtual void OnGraphCreated() {}
};

// A tuner filter of a backend: what a network provider connected to it
// hands on. `provider` is the provider's class.
class TunerDevice {
public:
    virtual ~TunerDevice() = default;
    virtual HResult ApplyTuneRequest(const Guid& provider, const Locator& locator) = 0;
};

// Installs the process's backend (null: back to the simulated one).
void InstallDeviceBackend(std::shared_ptr<DeviceBackend> backend);
// The process's backend.
std::shared_ptr<DeviceBackend> CurrentDeviceBackend();

}  // namespace plat::bda

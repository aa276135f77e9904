// The simulated backend (sim_device.h is its public control).
#pragma once

#include <memory>

#include "platform/bda/device_backend.h"

namespace plat::bda::sim::detail {

std::shared_ptr<DeviceBackend> TheSimulator();

}  // namespace plat::bda::sim::detail

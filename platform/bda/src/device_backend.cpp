/*
 * Keeps one process-wide device backend behind a mutex. The first lookup that finds none installs
 * the simulator, so callers always receive a non-null backend.
 */
#include "platform/bda/device_backend.h"

#include <mutex>

#include "sim/sim_backend.h"

namespace plat::bda {
namespace {

std::mutex g_mutex;
// Allocated on the heap and never deleted, so it stays usable during static destruction.
std::shared_ptr<DeviceBackend>* g_backend = new std::shared_ptr<DeviceBackend>;

}  // namespace

void InstallDeviceBackend(std::shared_ptr<DeviceBackend> backend) {
    std::lock_guard lock(g_mutex);
    *g_backend = std::move(backend);
}

std::shared_ptr<DeviceBackend> CurrentDeviceBackend() {
    std::lock_guard lock(g_mutex);
    if (*g_backend == nullptr) {
        *g_backend = sim::detail::TheSimulator();
    }
    return *g_backend;
}

}  // namespace plat::bda

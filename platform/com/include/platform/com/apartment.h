// Starting and stopping the component layer on a thread. Starts and stops
// are counted per thread, as the system's code pairs them; a thread keeps
// the apartment kind of its first start until its last stop.
//
// A single-threaded apartment thread owns the objects it creates: calls
// that other threads make to them (events fired from a worker) are queued
// to this thread and run when it reads messages (platform/ui/thread_work.h).
// Objects of the layer (links, activation) are made only on a started thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/error_codes.h"

namespace plat::com {

inline constexpr uint32_t COINIT_MULTITHREADED = 0x0;
inline constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;

enum class Apartment : uint32_t {
    MultiThreaded = COINIT_MULTITHREADED,
    SingleThreaded = COINIT_APARTMENTTHREADED,
};

// Starts the layer on the calling thread: S_OK for the first start, S_FALSE
// for another one of the same kind (counted), RPC_E_CHANGED_MODE (not
// counted) for one of the other kind. Other flag bits are accepted and
// ignored.
HResult CoInitializeEx(uint32_t flags);
// A single-threaded apartment start.
HResult CoInitialize();

// Takes back one counted start of the calling thread; a stop without a start
// is ignored.
void CoUninitialize();

// True while the calling thread has more starts than stops.
bool IsComInitialized();
// The calling thread's apartment, nullopt when it has not started.
std::optional<Apartment> CurrentApartment();

}  // namespace plat::com

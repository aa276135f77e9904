/*
 * Keeps per-thread apartment bookkeeping. The first CoInitializeEx on a thread records the
 * apartment kind, and later calls must ask for the same kind. Each successful call raises the
 * thread's count and each CoUninitialize lowers it. The thread counts as initialized while the
 * count is above zero.
 */
#include "platform/com/apartment.h"

#include "platform/ui/thread_work.h"

namespace plat::com {
namespace {

// Never goes below zero, because CoUninitialize ignores calls at zero.
thread_local int t_starts = 0;
thread_local Apartment t_kind = Apartment::SingleThreaded;

}  // namespace

HResult CoInitializeEx(uint32_t flags) {
    const Apartment kind = (flags & COINIT_APARTMENTTHREADED) != 0 ? Apartment::SingleThreaded
                                                                   : Apartment::MultiThreaded;
    // For example, a second CoInitialize on a single-threaded thread returns S_FALSE and still
    // needs its own CoUninitialize.
    if (t_starts > 0) {
        if (kind != t_kind) {
            return RPC_E_CHANGED_MODE;
        }
        ++t_starts;
        return S_FALSE;
    }
    t_kind = kind;
    t_starts = 1;
    if (kind == Apartment::SingleThreaded) {
        // Calls from other threads are queued to this thread's messages.
        ui::PrepareThreadQueue();
    }
    return S_OK;
}

HResult CoInitialize() {
    return CoInitializeEx(COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    if (t_starts > 0) {
        --t_starts;
    }
}

bool IsComInitialized() {
    return t_starts > 0;
}

std::optional<Apartment> CurrentApartment() {
    if (t_starts == 0) {
        return std::nullopt;
    }
    return t_kind;
}

}  // namespace plat::com

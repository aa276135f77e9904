#include "single_instance.h"

#include "win_main.h"

#if defined(SKYLIFT_HAS_UI)
#include "platform/ui/window.h"
#endif

std::unique_ptr<plat::NamedMutex> TakeUpdaterMutex() {
    auto mutex = std::make_unique<plat::NamedMutex>(kUpdaterMutexName);
    switch (mutex->status()) {
        case plat::NamedMutexStatus::AlreadyExists:
        case plat::NamedMutexStatus::AccessDenied:
            return nullptr;
        case plat::NamedMutexStatus::Created:
        case plat::NamedMutexStatus::Failed:
            // A mutex that cannot be made at all does not stop the run, as a
            // failed creation never did.
            return mutex;
    }
    return mutex;
}

bool BringRunningUpdaterToFront() {
#if defined(SKYLIFT_HAS_UI)
    const plat::ui::Hwnd window = plat::ui::FindWindow(kUpdaterWindowName, kUpdaterWindowName);
    if (!window) {
        return false;
    }
    plat::ui::ShowWindow(window, plat::ui::SW_RESTORE);
    plat::ui::SetForegroundWindow(window);
    return true;
#else
    return false;
#endif
}

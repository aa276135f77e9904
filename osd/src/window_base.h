// CWindowBase: a window of the platform's window system bound to a C++
// object. The object lives at least as long as its window: the window holds
// a reference to it from WM_NCCREATE to WM_NCDESTROY, so messages never
// reach a destroyed object even when its owner has let go of it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace osd {

class CWindowBase : public std::enable_shared_from_this<CWindowBase> {
public:
    CWindowBase() = default;
    virtual ~CWindowBase() = default;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    plat::ui::Hwnd GetHwnd() const { return plat::ui::Hwnd{hwnd_.load()}; }

protected:
    // Creates the window with `options` (class name filled in with the
    // registered class of this build). The object must be owned by a
    // shared_ptr. Returns the window, or kNoWindow.
    plat::ui::Hwnd CreateBaseWindow(plat::ui::CreateWindowOptions options);

    // Answers one message; false leaves it to the default procedure.
    virtual bool ProcessWindowMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                      plat::ui::LParam lParam, plat::ui::LResult& result) = 0;

private:
    static plat::ui::LResult WindowProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                        plat::ui::WParam wParam, plat::ui::LParam lParam);
    static void RegisterBoxClass();

    std::atomic<uint32_t> hwnd_{0};
    std::shared_ptr<CWindowBase> keepAlive_;
};

}  // namespace osd

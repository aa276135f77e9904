/*
 * Ties each platform window to its CWindowBase object. One class is registered per process, and
 * windows are created with the object as their create parameter. The static procedure then finds
 * the object through the window's user data and hands it each message.
 */
#include "window_base.h"

#include <mutex>

#include "build_flavour.h"

namespace osd {

namespace ui = plat::ui;

void CWindowBase::RegisterBoxClass() {
    static std::once_flag once;
    // call_once registers the class only once, however many boxes or threads create windows.
    std::call_once(once, [] {
        ui::WindowClassOptions options;
        options.name = BuildBoxClassName();
        options.procedure = &CWindowBase::WindowProc;
        options.style = ui::CS_DBLCLKS;
        // No background: a layered box's image is only what its paint hands over.
        ui::RegisterClass(options);
    });
}

ui::Hwnd CWindowBase::CreateBaseWindow(ui::CreateWindowOptions options) {
    RegisterBoxClass();
    options.className = BuildBoxClassName();
    options.createParam = this;
    return ui::CreateWindowEx(options);
}

ui::LResult CWindowBase::WindowProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                    ui::LParam lParam) {
    CWindowBase* self = nullptr;
    if (message == ui::WM_NCCREATE) {
        const auto* create = reinterpret_cast<const ui::CreateStruct*>(lParam);
        self = static_cast<CWindowBase*>(create->createParam);
        self->hwnd_.store(hwnd.value);
        // The window takes a strong reference here; shared_from_this needs the object to be owned
        // by a shared_ptr already.
        self->keepAlive_ = self->shared_from_this();
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(self));
    } else {
        self = reinterpret_cast<CWindowBase*>(ui::GetWindowLongPtr(hwnd, ui::GWLP_USERDATA));
    }
    // Messages that arrive before WM_NCCREATE find no user data and go to the default procedure.
    if (self == nullptr) {
        return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    ui::LResult result = 0;
    if (!self->ProcessWindowMessage(message, wParam, lParam, result)) {
        result = ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (message == ui::WM_NCDESTROY) {
        // The user data is cleared before the reference is dropped, so no later message can find a
        // freed object.
        ui::SetWindowLongPtr(hwnd, ui::GWLP_USERDATA, 0);
        self->hwnd_.store(0);
        // May free the object: nothing touches `self` after this.
        std::shared_ptr<CWindowBase> last = std::move(self->keepAlive_);
    }
    return result;
}

}  // namespace osd

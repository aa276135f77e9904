// The library's process-wide state: the initialised flag, the main window
// that owns every box, the callback table and the list of live boxes with
// their stacking numbers.
//
// Handles given to callers are numbers, never addresses: an export looks
// its handle up in the live list, so a closed box is never touched and a
// new box never answers to an old handle.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callback_table.h"
#include "osd/panelkit.h"
#include "platform/ui/types.h"

namespace osd {

class COSDWindow;

class CDialogModule {
public:
    static CDialogModule& Get();

    // True for the first call only.
    bool MarkInitialised() { return !initialised_.exchange(true); }
    bool IsInitialised() const { return initialised_.load(); }

    void SetMainWindow(plat::ui::Hwnd hwnd) { mainWindow_.store(hwnd.value); }
    plat::ui::Hwnd MainWindow() const { return plat::ui::Hwnd{mainWindow_.load()}; }
    // The window class registered for the main window (empty when none was).
    void SetMainWindowClass(std::string name);
    std::string MainWindowClass() const;

    CallbackTable& Callbacks() { return callbacks_; }

    PanelkitHandle NewHandle();
    void AddBox(std::shared_ptr<COSDWindow> box);
    std::shared_ptr<COSDWindow> FindBox(PanelkitHandle handle) const;
    std::shared_ptr<COSDWindow> RemoveBox(PanelkitHandle handle);

    // Gives the box the highest stacking number plus one, read and written
    // under one lock so two boxes shown at once never share a number.
    void RaiseStackNumber(const std::shared_ptr<COSDWindow>& box);
    // The visible box shown last (highest stacking number above 0; the first
    // in list order on a tie), or nullptr.
    std::shared_ptr<COSDWindow> TopMostVisibleBox() const;

    // Empties the module as a process starts with it: not initialised, no
    // main window or class, no callbacks, no boxes, handles counted afresh.
    // Returns the boxes it held: their windows are the caller's to close.
    std::vector<std::shared_ptr<COSDWindow>> ResetForTesting();

private:
    std::atomic<bool> initialised_{false};
    std::atomic<uint32_t> mainWindow_{0};
    CallbackTable callbacks_;

    mutable std::mutex lock_;  // the box list, the stacking numbers and the class name
    std::vector<std::shared_ptr<COSDWindow>> boxes_;
    uintptr_t lastHandle_ = kFirstHandle;
    std::string mainWindowClass_;

    static constexpr uintptr_t kFirstHandle = 0x10000;
};

}  // namespace osd

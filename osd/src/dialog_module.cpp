/*
 * Holds the library's single process-wide module: a heap object that is never deleted, whose mutex
 * guards the box list, the handle counter, the stacking numbers and the class name, while the
 * initialised flag, the main window and the callbacks are atomics read without it. Exports create
 * a box by drawing a number from NewHandle and registering the box with AddBox. Later calls find,
 * raise and remove the box by that number. Handles are compared by value, so a handle removed from
 * the list matches nothing afterwards.
 */
#include "dialog_module.h"

#include <algorithm>
#include <utility>

#include "osd_window.h"

namespace osd {

CDialogModule& CDialogModule::Get() {
    static CDialogModule* module = new CDialogModule();  // lives to the end of the process
    return *module;
}

void CDialogModule::SetMainWindowClass(std::string name) {
    std::lock_guard lock(lock_);
    mainWindowClass_ = std::move(name);
}

std::string CDialogModule::MainWindowClass() const {
    std::lock_guard lock(lock_);
    return mainWindowClass_;
}

std::vector<std::shared_ptr<COSDWindow>> CDialogModule::ResetForTesting() {
    // The atomics are cleared without the lock; only the list, counter and class name below need
    // it.
    callbacks_.setChecked.store(nullptr);
    callbacks_.getChecked.store(nullptr);
    callbacks_.result.store(nullptr);
    mainWindow_.store(0);
    std::vector<std::shared_ptr<COSDWindow>> boxes;
    {
        std::lock_guard lock(lock_);
        // Swapping moves every box out in one step, so the caller can close their windows after
        // the lock is released.
        boxes.swap(boxes_);
        lastHandle_ = kFirstHandle;
        mainWindowClass_.clear();
    }
    initialised_.store(false);
    return boxes;
}

PanelkitHandle CDialogModule::NewHandle() {
    std::lock_guard lock(lock_);
    // Handles step by 0x10 from 0x10000: the first is 0x10010, the second 0x10020. The counter
    // only grows, so a closed box's number is not handed out again.
    lastHandle_ += 0x10;
    return reinterpret_cast<PanelkitHandle>(lastHandle_);
}

void CDialogModule::AddBox(std::shared_ptr<COSDWindow> box) {
    std::lock_guard lock(lock_);
    boxes_.push_back(std::move(box));
}

std::shared_ptr<COSDWindow> CDialogModule::FindBox(PanelkitHandle handle) const {
    // NULL never names a box, so the list is not searched.
    if (handle == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(lock_);
    for (const auto& box : boxes_) {
        if (box->Handle() == handle) {
            return box;
        }
    }
    return nullptr;
}

std::shared_ptr<COSDWindow> CDialogModule::RemoveBox(PanelkitHandle handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(lock_);
    auto found = std::find_if(boxes_.begin(), boxes_.end(),
                              [handle](const auto& box) { return box->Handle() == handle; });
    if (found == boxes_.end()) {
        return nullptr;
    }
    // Moved out before the erase, so the caller still holds the box after it leaves the list.
    std::shared_ptr<COSDWindow> box = std::move(*found);
    boxes_.erase(found);
    return box;
}

void CDialogModule::RaiseStackNumber(const std::shared_ptr<COSDWindow>& box) {
    std::lock_guard lock(lock_);
    // Starting at 0 means the first box shown gets 1. The box's own current number is counted too,
    // so with numbers 1 and 3 in the list it gets 4 even if it already held 3.
    int highest = 0;
    for (const auto& other : boxes_) {
        highest = std::max(highest, other->stackNumber);
    }
    box->stackNumber = highest + 1;
}

std::shared_ptr<COSDWindow> CDialogModule::TopMostVisibleBox() const {
    std::lock_guard lock(lock_);
    std::shared_ptr<COSDWindow> top;
    for (const auto& box : boxes_) {
        // Visibility is checked last, so the window system is only asked about a box that would
        // otherwise become the new top.
        if (box->stackNumber > 0 && (!top || box->stackNumber > top->stackNumber) &&
            box->IsVisible()) {
            top = box;
        }
    }
    return top;
}

}  // namespace osd

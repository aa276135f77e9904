// Controls built on the framework, and the module object of a library of
// them.
//
// `COleControl` is a control of the component layer (platform/com/
// control_base.h) whose window is a CWnd: from its creation by in-place
// activation until it is destroyed, the window is bound to the control, so
// its messages go through the message maps from the most derived class up,
// children made on it are found (GetDlgItem, FromHandlePermanent) and the
// pre-translate walk passes through it. What no map takes goes on to the
// control base (WM_PAINT draws through OnDraw). The control lives as long as
// its references (the component's count); it never deletes itself when its
// window goes.
//
// `COleControlModule` is the one module object of such a library:
// IMPLEMENT_CONTROL_MODULE defines it and runs its start step (InitInstance)
// when the library is loaded and, when that succeeded, its end step
// (ExitInstance) when the library is unloaded. A start step that fails is
// logged; the library stays loaded but its end step does not run.
#pragma once

#include "platform/com/control_base.h"
#include "platform/framework/fw_window.h"

namespace plat::fw {

class COleControl : public com::ControlBase, public CWnd {
    DECLARE_DYNAMIC(COleControl)

public:
    explicit COleControl(const com::ControlOptions& options);

    // Whether the control's state changed since it was made or last marked
    // unchanged; a control marks it when a property is written.
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }

protected:
    ~COleControl() override;

    // Binds the control's window as this CWnd.
    void OnWindowCreating(ui::Hwnd window) override;

private:
    BOOL m_bModified = FALSE;
};

class COleControlModule : public CObject {
public:
    COleControlModule() = default;
    COleControlModule(const COleControlModule&) = delete;
    COleControlModule& operator=(const COleControlModule&) = delete;

    // The start step: TRUE lets the library serve.
    virtual BOOL InitInstance();
    // The end step; its answer is the module's exit code.
    virtual int ExitInstance();
};

namespace module_detail {
// Runs a module's start step on construction and its end step on
// destruction (defined right after the module, so both frame its life).
class ModuleSteps {
public:
    explicit ModuleSteps(COleControlModule& module);
    ~ModuleSteps();
    ModuleSteps(const ModuleSteps&) = delete;
    ModuleSteps& operator=(const ModuleSteps&) = delete;

private:
    COleControlModule& module_;
    bool started_ = false;
};
}  // namespace module_detail

}  // namespace plat::fw

// Defines the library's module object `name` of class `theClass` (at
// namespace scope, once per library).
#define IMPLEMENT_CONTROL_MODULE(theClass, name) \
    theClass name;                               \
    static ::plat::fw::module_detail::ModuleSteps vxt_fw_module_steps_##name(name);

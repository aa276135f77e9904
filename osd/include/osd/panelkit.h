// The on-screen dialog library's exported interface (Panelkit.dll, the
// updater's build, and Panelwatch.dll, the monitor's build).
//
// Skinned message boxes (with or without a check box) and progress boxes,
// owned by one hidden main window, run on the calling program's message loop.
// Texts are UTF-8. Every function that takes a handle does nothing with a
// NULL or closed handle and returns 0.
//
// Threads: the initialisation, PanelkitCreate, PanelkitMessageLoop and
// PanelkitClose belong on the one thread that runs the loop (the main window
// and the boxes' windows are its own), and every callback runs there.
// Everything else may be called from any thread at any time, overlapping any
// call: callbacks are registered atomically, a closed handle is ignored, and
// each box's texts, controls, showing and hiding are kept consistent with
// its painting by the box's own lock.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"
#include "platform/ui/window.h"

#define PANELKIT_API extern "C" __attribute__((visibility("default")))

// One dialog box; NULL means no box.
typedef struct PanelkitBox* PanelkitHandle;
// Receives the id of the control the user activated (IDC_OSD_...).
typedef void (*PanelkitClickCallback)(int controlId);
// Receives the box and OSD_RESULT_OK or OSD_RESULT_CANCEL.
typedef void (*PanelkitResultCallback)(PanelkitHandle box, int result);
// Stored for callers that register one; never called.
typedef void (*PanelkitCheckCallback)(void);

// Box types.
enum : int {
    OSD_BOX_MESSAGE = 0,   // message with OK and Cancel
    OSD_BOX_CHECK = 1,     // message with OK, Cancel and a check box
    OSD_BOX_PROGRESS = 2,  // message with a progress bar and a minimise button
};

// Control ids passed to the click callback.
enum : int {
    IDC_OSD_OK = 4098,
    IDC_OSD_CANCEL = 4099,
    IDC_OSD_CHECK_OFF = 4100,
    IDC_OSD_CHECK_ON = 4101,
    IDC_OSD_PROGRESS = 4102,
    IDC_OSD_MINIMIZE = 4103,
};

// Results passed to the result callback.
enum : int {
    OSD_RESULT_OK = 0,
    OSD_RESULT_CANCEL = 1,
};

// Once per process: loads the strings file (font face), sets the skin folder
// (default "media\" beside the program) and creates the main window named
// windowName ("AutoUpdate" when NULL). 0, or -1 when already initialised or
// when the main window could not be made.
PANELKIT_API int PanelkitInit(const char* stringsPath, const char* resourceFolder,
                              const char* windowName);
PANELKIT_API int PanelkitRegisterCallBackOSDResult(PanelkitResultCallback callback);
PANELKIT_API int PanelkitRegisterCallBackSetChecked(PanelkitCheckCallback callback);
PANELKIT_API int PanelkitRegisterCallBackGetChecked(PanelkitCheckCallback callback);

// Creates a hidden box on the calling thread, which must run the loop.
// NULL for an unknown type or when there is no main window.
PANELKIT_API PanelkitHandle PanelkitCreate(int boxType, PanelkitClickCallback onClick);

// Setters, show and hide may be called from any thread.
PANELKIT_API int PanelkitSetTitle(PanelkitHandle box, const char* text);
PANELKIT_API int PanelkitSetMessage(PanelkitHandle box, const char* text);
PANELKIT_API int PanelkitSetProcess(PanelkitHandle box, int percent);
PANELKIT_API int PanelkitSetOKVisible(PanelkitHandle box, int visible);
PANELKIT_API int PanelkitSetCancelVisible(PanelkitHandle box, int visible);
PANELKIT_API int PanelkitSetCheckBoxVisible(PanelkitHandle box, int visible);
PANELKIT_API int PanelkitSetCheckBox(PanelkitHandle box, int checked);
// Check state of a message box; -1 for a progress box, 0 for no box.
PANELKIT_API int PanelkitGetCheckBox(PanelkitHandle box);
// Restores and activates the main window, then shows the box on top.
// notifyClicks non-zero lets the box's click callback run.
PANELKIT_API int PanelkitShowWindow(PanelkitHandle box, int notifyClicks);
PANELKIT_API int PanelkitHide(PanelkitHandle box);
// Minimises the main window and every box with it.
PANELKIT_API int PanelkitMinimize(void);

// Runs the dialog loop on the calling thread until a quit message (closing
// any box posts one). All callbacks run on this thread.
PANELKIT_API int PanelkitMessageLoop(void);
// Asks the main window to end the loop (only a procedure given to
// PanelkitInit2 that quits on WM_DESTROY ends it).
PANELKIT_API int PanelkitMessageLoopStop(void);
// Hides and destroys the box; call it on the loop thread.
PANELKIT_API int PanelkitClose(PanelkitHandle box);
PANELKIT_API int nsqdebug(void);

// Panelwatch only.
PANELKIT_API int PanelkitInit2(const char* stringsPath, const char* resourceFolder,
                               const char* windowName, plat::ui::WindowProc mainWindowProc);
PANELKIT_API plat::ui::Hwnd GetMainHwnd(void);
PANELKIT_API int PanelkitHideMainW(PanelkitHandle box);

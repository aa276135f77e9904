// Test helpers: the built dialog libraries loaded as a program loads them,
// and skin folders painted for a test.
#pragma once

#include <string>

#include "osd/panelkit.h"
#include "skin_painter.h"

namespace osd_test {

// Every export of the library; the three Panelwatch-only ones are nullptr in
// Panelkit.
struct OsdApi {
    decltype(&PanelkitInit) Init = nullptr;
    decltype(&PanelkitRegisterCallBackOSDResult) RegisterResult = nullptr;
    decltype(&PanelkitRegisterCallBackSetChecked) RegisterSetChecked = nullptr;
    decltype(&PanelkitRegisterCallBackGetChecked) RegisterGetChecked = nullptr;
    decltype(&PanelkitCreate) Create = nullptr;
    decltype(&PanelkitSetTitle) SetTitle = nullptr;
    decltype(&PanelkitSetMessage) SetMessage = nullptr;
    decltype(&PanelkitSetProcess) SetProcess = nullptr;
    decltype(&PanelkitSetOKVisible) SetOKVisible = nullptr;
    decltype(&PanelkitSetCancelVisible) SetCancelVisible = nullptr;
    decltype(&PanelkitSetCheckBoxVisible) SetCheckBoxVisible = nullptr;
    decltype(&PanelkitSetCheckBox) SetCheckBox = nullptr;
    decltype(&PanelkitGetCheckBox) GetCheckBox = nullptr;
    decltype(&PanelkitShowWindow) ShowWindow = nullptr;
    decltype(&PanelkitHide) Hide = nullptr;
    decltype(&PanelkitMinimize) Minimize = nullptr;
    decltype(&PanelkitMessageLoop) MessageLoop = nullptr;
    decltype(&PanelkitMessageLoopStop) MessageLoopStop = nullptr;
    decltype(&PanelkitClose) Close = nullptr;
    decltype(&nsqdebug) NsqDebug = nullptr;
    decltype(&PanelkitInit2) Init2 = nullptr;
    decltype(&::GetMainHwnd) MainHwnd = nullptr;
    decltype(&PanelkitHideMainW) HideMainW = nullptr;
    // The test build's own export (see LoadOsd).
    void (*ResetForTesting)() = nullptr;
};

enum class Build { Panelkit, Panelwatch };

// The deliverable's file.
const char* LibraryPath(Build build);

// Loads the library's test build (the deliverable's objects and exports,
// and a reset) once per process and for good (its windows may outlive any
// test object). Each test case ends by putting the loaded libraries back as
// a process loads them, so the next case starts afresh. Fails the test when
// an export is missing.
const OsdApi& LoadOsd(Build build);

// Paints a skin (flat colours unless the options say otherwise) into a new
// folder under the test's root and returns the folder in Windows form, as
// programs pass it.
std::string PaintTestSkin();
std::string PaintTestSkin(osd_skin::SkinOptions options);

// Writes a strings file under the test's root; returns its Windows-form path.
std::string WriteStringsFile(const std::string& content);

}  // namespace osd_test
